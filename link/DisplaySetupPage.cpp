#include "link/DisplaySetupPage.h"

#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "platform/OperatorDialogs.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kSelectAll = 0;

// Scaling channels of the gain normalisers.
constexpr int kChannelSbp = 0;
constexpr int kChannelLf = 1;
constexpr int kChannelHf = 2;

const QString kRequestError = QStringLiteral("Error requesting data");

} // namespace

const std::array<CDisplaySetupPage::Stream, CDisplaySetupPage::kStreamCount> CDisplaySetupPage::kStreams{{
    {"EdgeTech HFSS", "EdgeTech High Frequency Side Scan Data ", "High", 2, 3000},
    {"EdgeTech LFSS", "EdgeTech Low  Frequency Side Scan Data ", "Low", 1, 3000},
    {"EdgeTech SBP", "EdgeTech Sub  Bottom Profiler Data ", "Sub", 0, 3001},
    {"BlueFin Vehicle Data", "Blue Fin Navigation Data ", "Blue", 3, 3100},
}};

DialogTemplate CDisplaySetupPage::PageTemplate() {
    QStringList sensors{QStringLiteral("Select All")};
    for (const Stream& stream : kStreams)
        sensors << QString::fromLatin1(stream.comboText);
    return DialogTemplate{
        .id = IDD_DISPLAY_SETUP,
        .caption = {},
        .size = {327, 190},
        .style = WS_CHILD,
        .controls = {
            dlg::GroupBox("Data Display Setup", IDC_STATIC, {7, 7, 313, 176}),
            dlg::GroupBox("Display Setup", IDC_STATIC, {19, 23, 124, 87}),
            dlg::LText("Available Sensors:", IDC_STATIC, {31, 38, 59, 8}),
            dlg::ComboBox(IDC_SENSORS, {30, 47, 103, 56}, CBS_DROPDOWN, sensors),
            dlg::PushButton("ADD", IDC_ADD, {30, 75, 51, 22}),
            dlg::PushButton("REMOVE", IDC_REMOVE, {82, 75, 51, 22}),
            dlg::LText("Requested Display Data", IDC_STATIC, {20, 113, 78, 8}),
            dlg::ListView(IDC_REQUESTED, {19, 122, 293, 53}, LVS_LIST | LVS_SINGLESEL),
            dlg::DefPushButton("Ok - Disabled", IDOK, {277, 0, 50, 14}).Without(WS_VISIBLE).With(WS_DISABLED),
            dlg::GroupBox("EdgeTech Data Scaling ", IDC_STATIC, {152, 23, 160, 87}),
            dlg::AutoCheckBox("High Frequency SideScan", IDC_SCALE_HF, {207, 43, 99, 10}),
            dlg::AutoCheckBox("Low Frequency SideScan", IDC_SCALE_LF, {207, 65, 97, 10}),
            dlg::AutoCheckBox("Sub-Bottom Profiler", IDC_SCALE_SBP, {207, 87, 76, 10}),
            dlg::PushButton("Reset", IDC_RESET_HF, {163, 41, 38, 14}),
            dlg::PushButton("Reset", IDC_RESET_LF, {163, 63, 38, 14}),
            dlg::PushButton("Reset", IDC_RESET_SBP, {163, 85, 38, 14}),
        }};
}

CDisplaySetupPage::CDisplaySetupPage(IConsole& console, QWidget* parent)
    : CDialog(PageTemplate(), parent), console_(console) {
    Builder().CreateAs<CShadeButton>({IDC_ADD, IDC_REMOVE, IDC_RESET_HF, IDC_RESET_LF, IDC_RESET_SBP});
}

void CDisplaySetupPage::OnInitDialog() {
    const auto shade = [this](int id, COLORREF colour) {
        if (auto* button = Item<CShadeButton>(id))
            button->SetShade(CShadeButton::SHS_METAL, 8, 20, 2, colour);
    };
    shade(IDC_ADD, RGB(55, 255, 55));
    shade(IDC_REMOVE, RGB(255, 55, 55));
    for (int id : {IDC_RESET_HF, IDC_RESET_LF, IDC_RESET_SBP})
        shade(id, RGB(0, 55, 0));

    auto* list = Item<CListCtrl>(IDC_REQUESTED);
    list->SetBkColor(RGB(0, 35, 0));
    list->SetTextColor(RGB(0, 255, 55));
    list->SetTextBkColor(RGB(0, 35, 0));
    Item<CComboBox>(IDC_SENSORS)->SetCurSel(kSelectAll);
}

void CDisplaySetupPage::OnCommand(int id) {
    // IDOK and IDCANCEL are not passed on: only the panel hides its pages.
    switch (id) {
    case IDC_ADD:
        OnAdd();
        break;
    case IDC_REMOVE:
        OnRemove();
        break;
    case IDC_SCALE_HF:
        ToggleScaling(scalingHf_, kChannelHf);
        break;
    case IDC_SCALE_LF:
        ToggleScaling(scalingLf_, kChannelLf);
        break;
    case IDC_SCALE_SBP:
        ToggleScaling(scalingSbp_, kChannelSbp);
        break;
    case IDC_RESET_HF:
        console_.ResetScaling(kChannelHf);
        break;
    case IDC_RESET_LF:
        console_.ResetScaling(kChannelLf);
        break;
    case IDC_RESET_SBP:
        console_.ResetScaling(kChannelSbp);
        break;
    default:
        break;
    }
}

int CDisplaySetupPage::PickedEntry() const {
    // While the console has dropped its subscriptions (disconnected or in playback) the list
    // stays as UnsubscribeAll left it.
    if (!console_.IsConnected() || allDropped_)
        return -1;
    const auto* combo = Item<CComboBox>(IDC_SENSORS);
    const int entry = combo != nullptr ? combo->GetCurSel() : -1;
    return entry > kStreamCount ? -1 : entry;
}

int CDisplaySetupPage::FindListed(int stream) const {
    const auto* list = Item<CListCtrl>(IDC_REQUESTED);
    const QString keyword = QString::fromLatin1(kStreams[static_cast<std::size_t>(stream)].keyword);
    for (int item = 0; item < list->GetItemCount(); ++item)
        if (list->GetItemText(item, 0).contains(keyword))
            return item;
    return -1;
}

void CDisplaySetupPage::ShowRequestError() {
    platform::OperatorDialogs().MessageBox(this, kRequestError, {}, MB_OK);
}

void CDisplaySetupPage::OnAdd() {
    const int entry = PickedEntry();
    if (entry < 0)
        return;
    if (entry == kSelectAll) {
        requested_.fill(true);
        ResubscribeAll();
        return;
    }
    const int stream = entry - 1;
    const auto at = static_cast<std::size_t>(stream);
    // Asked for and not yet answered counts as listed: a second ADD sends nothing.
    if (FindListed(stream) >= 0 || asked_[at])
        return;
    const Stream& s = kStreams[at];
    asked_[at] = true;
    console_.Subscribe(s.device, s.recordType, [this, at](bool added) {
        const bool stillAsked = asked_[at];
        asked_[at] = false;
        if (!added) {
            ShowRequestError();
            return;
        }
        if (!stillAsked)
            return; // every stream was dropped since
        auto* list = Item<CListCtrl>(IDC_REQUESTED);
        list->InsertItem(list->GetItemCount(), QString::fromLatin1(kStreams[at].listText));
        requested_[at] = true;
    });
}

void CDisplaySetupPage::OnRemove() {
    const int entry = PickedEntry();
    if (entry < 0)
        return;
    if (entry == kSelectAll) {
        // The streams stay requested: a reconnect brings them back.
        UnsubscribeAll();
        allDropped_ = false;
        return;
    }
    const int stream = entry - 1;
    const Stream& s = kStreams[static_cast<std::size_t>(stream)];
    console_.Unsubscribe(s.device, s.recordType, [this, stream](bool removed) {
        if (!removed) {
            ShowRequestError();
            return;
        }
        if (const int item = FindListed(stream); item >= 0) {
            Item<CListCtrl>(IDC_REQUESTED)->DeleteItem(item);
            requested_[static_cast<std::size_t>(stream)] = false;
        }
    });
}

void CDisplaySetupPage::UnsubscribeAll() {
    if (auto* list = Item<CListCtrl>(IDC_REQUESTED))
        list->DeleteAllItems();
    asked_.fill(false); // answers still on their way change nothing now
    for (int stream = 0; stream < kStreamCount; ++stream)
        if (requested_[static_cast<std::size_t>(stream)]) {
            const Stream& s = kStreams[static_cast<std::size_t>(stream)];
            console_.Unsubscribe(s.device, s.recordType, {});
        }
    allDropped_ = true;
}

void CDisplaySetupPage::ResubscribeAll() {
    allDropped_ = false;
    auto* combo = Item<CComboBox>(IDC_SENSORS);
    if (combo == nullptr)
        return;
    for (int stream = 0; stream < kStreamCount; ++stream)
        if (requested_[static_cast<std::size_t>(stream)]) {
            combo->SetCurSel(stream + 1);
            OnAdd();
        }
    combo->SetCurSel(kSelectAll);
}

void CDisplaySetupPage::ToggleScaling(bool& flag, int channel) {
    flag = !flag;
    console_.EnableScaling(channel, flag ? 1 : 0);
}
