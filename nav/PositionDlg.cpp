#include "nav/PositionDlg.h"

#include "controls/ShadeButton.h"
#include "nav/NavControlIds.h"
#include "nav/NavFields.h"
#include "nav/PositionFormat.h"
#include "nav/PositionRowDelegate.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"

#include "resources/ResourceIds.h"
#include "settings/ConfigFile.h"
#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

DialogTemplate CPositionDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_POSITION,
        .caption = {},
        .size = {293, 168},
        .style = WS_POPUP,
        .controls = {
            dlg::ListView(IDC_POSITION_LIST, {7, 7, 279, 129}, LVS_REPORT),
            dlg::LText(QStringLiteral("Display Format:"), IDC_STATIC, {9, 147, 49, 8}),
            dlg::ComboBox(IDC_POSITION_FORMAT, {62, 145, 103, 67}, CBS_DROPDOWNLIST,
                          {QStringLiteral("Degrees:Minutes:Seconds"),
                           QStringLiteral("Degrees.Minutes (decimal)"), QStringLiteral("Radians")}),
            dlg::PushButton(QStringLiteral("CLEAR ALL"), IDC_POSITION_CLEAR, {174, 141, 112, 20}),
            dlg::DefPushButton(QStringLiteral("OK"), IDC_NAV_HIDDEN, {0, 0, 10, 10})
                .Without(WS_VISIBLE)
                .With(WS_DISABLED),
        }};
}

CPositionDlg::CPositionDlg(CConfigFile& settings, QWidget* parent)
    : CDialog(WindowTemplate(), parent), settings_(settings) {
    Builder().CreateAs<CShadeButton>({IDC_POSITION_CLEAR});
}

CListCtrl* CPositionDlg::List() const {
    return Item<CListCtrl>(IDC_POSITION_LIST);
}

void CPositionDlg::OnInitDialog() {
    if (auto* clear = Item<CShadeButton>(IDC_POSITION_CLEAR))
        clear->SetShade(8, 8, 20, 2, RGB(0, 55, 0));
    if (CListCtrl* list = List()) {
        list->SetBkColor(RGB(0, 25, 0));
        list->SetTextBkColor(RGB(0, 25, 0));
        list->SetTextColor(RGB(0, 245, 55));
        list->InsertColumn(0, QStringLiteral("Time"), 75, Qt::AlignHCenter);
        list->InsertColumn(1, QStringLiteral("Latitude"), 125, Qt::AlignHCenter);
        list->InsertColumn(2, QStringLiteral("Longitude"), 125, Qt::AlignHCenter);
        list->View()->setItemDelegate(new CPositionRowDelegate(list->View()));
        // The list's scroll bar changes its range with every record until the list is full; the
        // classic flat one redraws at a fraction of the cost of the shaded default.
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
            classic->setParent(list);
            list->View()->verticalScrollBar()->setStyle(classic);
        }
    }
    if (auto* format = Item<CComboBox>(IDC_POSITION_FORMAT))
        format->SetCurSel(static_cast<int>(settings_.Record().positionFormat));
}

void CPositionDlg::UpdateNav(const std::uint8_t* timeBlock, const std::uint8_t* navBlock) {
    received_.Record(navBlock, timeBlock);
    CListCtrl* list = List();
    if (list == nullptr)
        return;
    using namespace navfields;
    if (list->GetItemCount() >= kMaxRows)
        list->DeleteAllItems(); // emptied, not trimmed
    const QString time =
        CPositionFormat::Time(Read<std::uint16_t>(timeBlock, kYear), Read<std::uint16_t>(timeBlock, kDay),
                              Read<std::uint8_t>(timeBlock, kHours), Read<std::uint8_t>(timeBlock, kMinutes),
                              Read<float>(timeBlock, kSeconds));
    const int row = list->InsertItem(0, time);
    const auto* format = Item<CComboBox>(IDC_POSITION_FORMAT);
    const int chosen = format != nullptr ? format->GetCurSel() : -1;
    if (chosen < 0)
        return;
    list->SetItemText(
        row, 1,
        CPositionFormat::Coordinate(Read<double>(navBlock, kLatitude), CPositionFormat::Latitude, chosen));
    list->SetItemText(
        row, 2,
        CPositionFormat::Coordinate(Read<double>(navBlock, kLongitude), CPositionFormat::Longitude, chosen));
}

void CPositionDlg::OnCommand(int id) {
    if (id == IDC_POSITION_CLEAR) {
        if (CListCtrl* list = List())
            list->DeleteAllItems();
        return;
    }
    CDialog::OnCommand(id);
}

void CPositionDlg::OnNotify(int id, unsigned code) {
    if (id == IDC_POSITION_FORMAT && code == CBN_SELCHANGE) {
        const int chosen = Item<CComboBox>(IDC_POSITION_FORMAT)->GetCurSel();
        if (chosen >= 0)
            settings_.Record().positionFormat = static_cast<std::uint32_t>(chosen);
    }
}
