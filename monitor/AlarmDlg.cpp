#include "monitor/AlarmDlg.h"

#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "monitor/AlarmMessageParser.h"
#include "platform/ListCtrl.h"
#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

struct ButtonShade {
    int id;
    int colouring;
    COLORREF colour;
};

constexpr ButtonShade kShades[] = {
    {CAlarmDlg::IDC_QUERY_ALL, 5, RGB(25, 25, 25)},  {CAlarmDlg::IDC_ACKNOWLEDGE, 5, RGB(25, 85, 25)},
    {CAlarmDlg::IDC_DISABLE, 5, RGB(85, 25, 25)},    {CAlarmDlg::IDC_ENABLE, 5, RGB(25, 85, 25)},
    {CAlarmDlg::IDC_CLEANUP, 5, RGB(85, 25, 25)},    {CAlarmDlg::IDC_SHOW_HISTORY, 5, RGB(85, 25, 25)},
    {CAlarmDlg::IDC_OPTIONS, 8, RGB(125, 125, 125)},
};

struct Column {
    const char* title;
    int width;
};
constexpr Column kColumns[] = {{"Type", 70},      {"Status", 45}, {"Time Tag", 75},
                               {"Sensor ID", 60}, {"Info", 180},  {"Cause", 60}};

constexpr COLORREF kListBack = RGB(0, 35, 0);
constexpr COLORREF kListText = RGB(0, 255, 55);

QIcon Square(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

DialogTemplate CAlarmDlg::WindowTemplate() {
    // A caption without a close box: only the console's "View" button hides the window.
    return DialogTemplate{.id = IDD_ALARM_DISPLAY,
                          .caption = QStringLiteral("Alarm/Status/Info Display"),
                          .size = {343, 123},
                          .style = WS_POPUP | WS_CAPTION,
                          .controls = {
                              dlg::ListView(IDC_ALARM_LIST, {7, 7, 329, 87}, LVS_REPORT),
                              dlg::PushButton("Query All", IDC_QUERY_ALL, {8, 96, 46, 22}),
                              dlg::PushButton("Acknowledge", IDC_ACKNOWLEDGE, {54, 96, 52, 22}),
                              dlg::PushButton("Disable", IDC_DISABLE, {106, 96, 46, 22}),
                              dlg::PushButton("Enable", IDC_ENABLE, {152, 96, 45, 22}),
                              dlg::PushButton("Cleanup", IDC_CLEANUP, {197, 96, 40, 22}),
                              dlg::PushButton("Show History", IDC_SHOW_HISTORY, {237, 96, 52, 22}),
                              dlg::PushButton("Options", IDC_OPTIONS, {290, 96, 45, 22}),
                          }};
}

CAlarmDlg::CAlarmDlg(IConsole& console, QWidget* parent)
    : CDialog(WindowTemplate(), parent), console_(console),
      model_(std::make_unique<CAlarmListModel>(history_)), options_(console, this) {
    for (const ButtonShade& shade : kShades)
        Builder().CreateAs<CShadeButton>(shade.id);
}

CAlarmDlg::~CAlarmDlg() {
    // The view goes with the controls; it must not outlive the model it shows, nor the reverse.
    if (CListCtrl* list = List())
        list->View()->setModel(list->Model());
}

CListCtrl* CAlarmDlg::List() const {
    return Item<CListCtrl>(IDC_ALARM_LIST);
}

void CAlarmDlg::OnInitDialog() {
    for (const ButtonShade& shade : kShades)
        if (auto* button = Item<CShadeButton>(shade.id))
            button->SetShade(CShadeButton::SHS_METAL, 8, 20, shade.colouring, shade.colour);

    CListCtrl* list = List();
    if (list == nullptr)
        return;
    // Icons in type order: STATUS, ALARM, WARNING.
    list->SetImageList({Square(QColor(0, 128, 0)), Square(QColor(255, 0, 0)), Square(QColor(255, 255, 0))});
    // The rows come from the history's model; the control keeps the columns' widths and alignment.
    list->View()->setModel(model_.get());
    int index = 0;
    for (const Column& column : kColumns)
        list->InsertColumn(index++, QString::fromLatin1(column.title), column.width, Qt::AlignHCenter);
    list->SetBkColor(kListBack);
    list->SetTextBkColor(kListBack);
    list->SetTextColor(kListText);

    // New entries go in at the top. A list scrolled down stays on the rows the operator is
    // reading; at the top it shows the newest. The selection keeps to its entries as it is.
    QAbstractItemView* view = list->View();
    connect(model_.get(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this, view] {
        topRow_ = view->verticalScrollBar()->value() > 0 ? QPersistentModelIndex(view->indexAt(QPoint(1, 1)))
                                                         : QPersistentModelIndex();
    });
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, [this, view] {
        if (topRow_.isValid())
            view->scrollTo(topRow_, QAbstractItemView::PositionAtTop);
        topRow_ = QPersistentModelIndex();
    });
}

void CAlarmDlg::OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) {
    lastTime_ = time;
    lastCode_ = code;
    const std::string_view message = text != nullptr ? std::string_view(text) : std::string_view();
    AlarmMessageParser::Effects effects;
    AlarmEntry entry = AlarmMessageParser::Parse(message, lastCode_, lastTime_, &effects);
    if (effects.resetIndicator)
        console_.ResetAlarmIndicator();
    if (effects.disconnect)
        PostMessage(disconnectTarget_, WM_PLC_DISCONNECT);

    if (mode == EMODE_CLEARED && code != 0) {
        history_.ClearMatching(entry, *this);
        RefreshRows();
    } else {
        model_->Add(std::move(entry));
    }
}

void CAlarmDlg::RefreshRows() {
    if (CListCtrl* list = List())
        list->ClearSelection();
    model_->RowsChanged();
}

void CAlarmDlg::OnCommand(int id) {
    switch (id) {
    case IDC_QUERY_ALL:
        console_.ReportAlarms();
        return;
    case IDC_ACKNOWLEDGE:
    case IDC_DISABLE:
    case IDC_ENABLE:
        OnRowCommand(id);
        return;
    case IDC_CLEANUP:
        model_->Rebuild([this] { history_.Cleanup(); });
        return;
    case IDC_SHOW_HISTORY:
        model_->Rebuild([this] { history_.ShowHistory(); });
        return;
    case IDC_OPTIONS:
        OnOptions();
        return;
    default:
        CDialog::OnCommand(id);
    }
}

void CAlarmDlg::OnRowCommand(int id) {
    CListCtrl* list = List();
    if (list == nullptr)
        return;
    const std::vector<int> rows = list->GetSelectedItems();
    if (rows.empty())
        return;
    if (id == IDC_ACKNOWLEDGE)
        history_.Acknowledge(rows, *this);
    else if (id == IDC_DISABLE)
        history_.Disable(rows, *this);
    else
        history_.Enable(rows, *this);
    RefreshRows();
}

void CAlarmDlg::OnOptions() {
    if (options_.DoModal() != IDOK)
        return;
    // The dialog has sent the setting already; a health check switched an odd number of times
    // since the start is sent once more, as it now stands.
    if (options_.ToggleMark() != 0)
        console_.AutoHealthCheck(options_.AutoHealthCheckOn(), options_.Interval());
}

void CAlarmDlg::LowerAlarmIndicator() {
    console_.LowerAlarmIndicator();
}

void CAlarmDlg::SendAlarm(int code, int action) {
    console_.Alarm(code, action);
}
