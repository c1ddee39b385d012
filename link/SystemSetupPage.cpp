#include "link/SystemSetupPage.h"

#include "controls/ColorRef.h"
#include "controls/LampStatic.h"
#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "platform/IpAddressCtrl.h"
#include "platform/OperatorDialogs.h"
#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"
#include "settings/ConfigFile.h"
#include "settings/UsableValues.h"

#include <QLineEdit>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001; // 127.0.0.1
constexpr std::uint32_t kMinRefreshSeconds = 10;

const QString kConnectTimeSyncQuestion = QStringLiteral(
    "Enabling Time-Sync while PLC and Ostra run on same machine could lead to corrupt system time.  "
    "Disable Time Sync?");
const QString kTimeSyncQuestion = QStringLiteral("Enabling Time-Sync while PLC and Ostra run on same machine "
                                                 "could lead to corrupt system time.  Continue?");
const QString kEmptyFolderMessage = QStringLiteral("Can't have empty storage Directory");
const QString kZeroFileSizeMessage = QStringLiteral("Can't have Zero length file");
const QString kShutdownQuestion = QStringLiteral("    Shutdown the Operating System?");

QString DottedText(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// The folder as the record holds it: at most 259 bytes, cut only between whole characters.
std::string CutRecordFolder(const QString& folder) {
    QString cut = folder.left(static_cast<qsizetype>(CConfigFile::kRecordFolderMax));
    std::string bytes = cut.toStdString();
    while (bytes.size() > CConfigFile::kRecordFolderMax) {
        cut.chop(1);
        bytes = cut.toStdString();
    }
    return bytes;
}

void ShadeButton(CDialog& page, int id, COLORREF colour) {
    if (auto* button = page.Item<CShadeButton>(id))
        button->SetShade(CShadeButton::SHS_METAL, 8, 40, 2, colour);
}

} // namespace

DialogTemplate CSystemSetupPage::PageTemplate() {
    return DialogTemplate{
        .id = IDD_SYSTEM_SETUP,
        .caption = {},
        .size = {327, 186},
        .style = WS_CHILD,
        .controls = {
            dlg::GroupBox("TCP/IP", IDC_STATIC, {15, 14, 141, 100}),
            dlg::LText("IP Address", IDC_STATIC, {38, 29, 50, 8}),
            dlg::Static({}, IDC_LINK_LAMP, {26, 40, 11, 11}, SS_LEFT),
            dlg::IpAddress(IDC_PLC_ADDRESS, {38, 39, 100, 15}),
            dlg::LText("Port", IDC_STATIC, {38, 58, 30, 8}),
            dlg::EditText(IDC_PLC_PORT, {38, 67, 51, 14}, ES_NUMBER),
            dlg::PushButton("Connect", IDC_CONNECT, {38, 86, 50, 22}),
            dlg::PushButton("Disconnect", IDC_DISCONNECT, {88, 86, 50, 22}),

            dlg::GroupBox("Options", IDC_STATIC, {13, 119, 144, 54}),
            dlg::AutoCheckBox("Sync System time with PLC", IDC_TIME_SYNC, {26, 130, 120, 10}),
            dlg::AutoCheckBox("Auto Sync to PLC on connect", IDC_AUTO_SYNC, {26, 144, 120, 10}),
            dlg::AutoCheckBox("Sync Interval: ", IDC_REPORT_REFRESH, {26, 157, 58, 10}),
            dlg::EditText(IDC_REFRESH_SECONDS, {86, 156, 23, 12}, ES_NUMBER).Limit(3),
            dlg::LText("Seconds", IDC_STATIC, {112, 158, 30, 8}),

            dlg::GroupBox("Logging Options", IDC_STATIC, {167, 13, 143, 114}),
            dlg::LText("Maximum File Size:", IDC_STATIC, {177, 33, 64, 8}),
            dlg::EditText(IDC_MAX_FILE_SIZE, {245, 30, 31, 14}, ES_NUMBER),
            dlg::LText("MB", IDC_STATIC, {280, 33, 12, 8}),
            dlg::LText("Max logging overlap:", IDC_STATIC, {177, 55, 66, 8}),
            dlg::EditText(IDC_LOGGING_OVERLAP, {245, 52, 31, 14}, ES_NUMBER),
            dlg::LText("Records", IDC_STATIC, {280, 55, 26, 8}),
            dlg::LText("Record Folder (remote) ...", IDC_STATIC, {177, 71, 100, 8}),
            dlg::EditText(IDC_RECORD_FOLDER, {177, 81, 124, 14}),
            dlg::PushButton("Update", IDC_UPDATE_LOGGING, {208, 103, 63, 16}),

            dlg::GroupBox("PLC Control", IDC_STATIC, {168, 132, 142, 41}),
            dlg::PushButton("Shutdown", IDC_SHUTDOWN, {208, 147, 63, 19}),

            dlg::DefPushButton("Ok - Disabled", IDOK, {277, 0, 50, 14}).Without(WS_VISIBLE).With(WS_DISABLED),
        }};
}

CSystemSetupPage::CSystemSetupPage(IConsole& console, QWidget* parent)
    : CDialog(PageTemplate(), parent), console_(console), settings_(console.Settings()) {
    Builder().CreateAs<CShadeButton>({IDC_CONNECT, IDC_DISCONNECT, IDC_UPDATE_LOGGING, IDC_SHUTDOWN});
    Builder().CreateAs<CLampStatic>(IDC_LINK_LAMP);
}

CSystemSetupPage::~CSystemSetupPage() {
    // A page deleted without DestroyWindow still stores its values; the controls are still there,
    // as the base class removes them only after this.
    SaveAtEnd();
}

CLampStatic* CSystemSetupPage::LinkLamp() const {
    return Item<CLampStatic>(IDC_LINK_LAMP);
}

void CSystemSetupPage::OnInitDialog() {
    settings_.Load();
    const VedAruConfig& record = settings_.Record();
    // What a damaged file holds that no box or the PLC can take counts as the default.
    plcAddress_ = record.plcAddress;
    plcPort_ = usable::PlcPort(record.plcPort);
    timeSync_ = usable::Flag(record.timeSync);
    autoSync_ = usable::Flag(record.autoSyncOnConnect);
    refreshOn_ = usable::Flag(record.reportRefreshOn);
    refreshSeconds_ = usable::RefreshSeconds(record.reportRefreshSeconds);
    maxFileSizeMB_ = usable::MaxFileSizeMB(record.maxFileSizeMB);
    loggingOverlap_ = usable::LoggingOverlap(record.loggingOverlap);
    recordFolder_ = QString::fromStdString(usable::RecordFolder(record));

    Item<CIpAddressCtrl>(IDC_PLC_ADDRESS)->SetAddress(plcAddress_);
    // "%d" of the stored words, as the settings file has always been shown.
    SetDlgItemInt(IDC_PLC_PORT, static_cast<int>(plcPort_));
    SetDlgItemInt(IDC_REFRESH_SECONDS, static_cast<int>(refreshSeconds_));
    SetDlgItemInt(IDC_LOGGING_OVERLAP, static_cast<int>(loggingOverlap_));
    SetDlgItemInt(IDC_MAX_FILE_SIZE, static_cast<int>(maxFileSizeMB_));
    SetDlgItemText(IDC_RECORD_FOLDER, recordFolder_);
    // Only the box switches the console's time sync on, never the stored value.
    CheckDlgButton(IDC_TIME_SYNC, timeSync_ != 0);
    CheckDlgButton(IDC_AUTO_SYNC, autoSync_ != 0);
    CheckDlgButton(IDC_REPORT_REFRESH, refreshOn_ != 0);

    LinkLamp()->SetLamp(CLampStatic::RED, CLampStatic::LIT);
    ShadeButton(*this, IDC_CONNECT, RGB(55, 255, 55));
    ShadeButton(*this, IDC_DISCONNECT, RGB(255, 55, 55));
    ShadeButton(*this, IDC_SHUTDOWN, RGB(155, 0, 0));
    ShadeButton(*this, IDC_UPDATE_LOGGING, RGB(85, 85, 125));
    Item<QLineEdit>(IDC_REFRESH_SECONDS)->setMaxLength(3);
    EnableItem(IDC_REFRESH_SECONDS, refreshOn_ == 0);
}

void CSystemSetupPage::OnCommand(int id) {
    // IDOK and IDCANCEL are not passed on: only the panel hides its pages.
    switch (id) {
    case IDC_CONNECT:
        OnConnect();
        break;
    case IDC_DISCONNECT:
        OnDisconnect();
        break;
    case IDC_TIME_SYNC:
        OnTimeSync();
        break;
    case IDC_AUTO_SYNC:
        OnAutoSync();
        break;
    case IDC_REPORT_REFRESH:
        OnReportRefresh();
        break;
    case IDC_UPDATE_LOGGING:
        OnUpdateLogging();
        break;
    case IDC_SHUTDOWN:
        OnShutdown();
        break;
    default:
        break;
    }
}

void CSystemSetupPage::OnMessage(unsigned message, WPARAM, LPARAM) {
    switch (message) {
    case WM_PLC_LOGGING_ON:
        // The PLC writes into that folder now; it changes only between recordings.
        EnableItem(IDC_RECORD_FOLDER, false);
        break;
    case WM_PLC_LOGGING_OFF:
        EnableItem(IDC_RECORD_FOLDER, true);
        break;
    case WM_PLC_DISCONNECT:
        OnDisconnect();
        break;
    case WM_PLC_RETRYING:
        // Yellow and blinking while the console tries the PLC again every few seconds.
        if (CLampStatic* lamp = LinkLamp()) {
            lamp->SetLamp(CLampStatic::YELLOW, CLampStatic::LIT);
            lamp->StartBlink(kRetryBlinkMs);
        }
        break;
    case WM_PLC_RECONNECTED:
        ShowLinkUp();
        break;
    case WM_PLC_LINK_DOWN:
        ShowLinkDown();
        break;
    default:
        break;
    }
}

void CSystemSetupPage::OnTimer(unsigned id) {
    if (id == TIMER_SHUTDOWN_WAIT) {
        KillTimer(TIMER_SHUTDOWN_WAIT);
        OnDisconnect();
    }
}

void CSystemSetupPage::OnDestroy() {
    SaveAtEnd();
}

std::uint32_t CSystemSetupPage::ReadAddress() const {
    std::uint32_t address = 0;
    if (const auto* control = Item<CIpAddressCtrl>(IDC_PLC_ADDRESS))
        control->GetAddress(address);
    return address;
}

void CSystemSetupPage::OnConnect() {
    plcAddress_ = ReadAddress();
    // The PLC on this very machine would set the clock from its own records, and the console
    // then set it again from them: ask before connecting that way.
    if (IsDlgButtonChecked(IDC_TIME_SYNC) && plcAddress_ == kLoopback &&
        platform::OperatorDialogs().MessageBox(this, kConnectTimeSyncQuestion, {}, MB_YESNO) == IDYES) {
        timeSync_ = 0;
        console_.SetTimeSync(false);
        CheckDlgButton(IDC_TIME_SYNC, false);
        return;
    }
    plcPort_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_PLC_PORT, nullptr, false));
    // The answer comes once the PLC has answered the hello (or not); the page goes on meanwhile.
    console_.ConnectToPlc(DottedText(plcAddress_), plcPort_, [this](bool connected) {
        if (!connected) {
            if (CLampStatic* lamp = LinkLamp())
                lamp->Flash();
            return;
        }
        ShowLinkUp();
        Save();
    });
}

void CSystemSetupPage::ShowLinkUp() {
    if (CLampStatic* lamp = LinkLamp()) {
        lamp->StopBlink();
        lamp->SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
    }
    console_.SetReportRefresh(static_cast<int>(refreshOn_), refreshSeconds_);
}

void CSystemSetupPage::ShowLinkDown() {
    if (CLampStatic* lamp = LinkLamp()) {
        lamp->StopBlink();
        lamp->SetLamp(CLampStatic::RED, CLampStatic::LIT);
    }
}

void CSystemSetupPage::OnDisconnect() {
    if (console_.DisconnectFromPlc())
        ShowLinkDown();
}

void CSystemSetupPage::OnTimeSync() {
    plcAddress_ = ReadAddress();
    if (IsDlgButtonChecked(IDC_TIME_SYNC) && console_.IsConnected() && plcAddress_ == kLoopback &&
        platform::OperatorDialogs().MessageBox(this, kTimeSyncQuestion, {}, MB_YESNO) != IDYES) {
        CheckDlgButton(IDC_TIME_SYNC, false);
        return;
    }
    timeSync_ = timeSync_ != 0 ? 0 : 1;
    console_.SetTimeSync(timeSync_ != 0);
}

void CSystemSetupPage::OnAutoSync() {
    autoSync_ = autoSync_ != 0 ? 0 : 1;
    // The console reads it at the next connect; the file is written with the next save.
    settings_.Record().autoSyncOnConnect = autoSync_;
}

void CSystemSetupPage::OnReportRefresh() {
    refreshOn_ = refreshOn_ != 0 ? 0 : 1;
    EnableItem(IDC_REFRESH_SECONDS, refreshOn_ == 0);
    if (refreshOn_ != 0) {
        if (GetDlgItemText(IDC_REFRESH_SECONDS).isEmpty())
            SetDlgItemInt(IDC_REFRESH_SECONDS, static_cast<int>(kMinRefreshSeconds));
        refreshSeconds_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_REFRESH_SECONDS, nullptr, false));
        // Each refresh asks for four reports; faster than this floods the link.
        if (refreshSeconds_ < kMinRefreshSeconds) {
            refreshSeconds_ = kMinRefreshSeconds;
            SetDlgItemInt(IDC_REFRESH_SECONDS, static_cast<int>(refreshSeconds_));
        }
    }
    console_.SetReportRefresh(static_cast<int>(refreshOn_), refreshSeconds_);
}

void CSystemSetupPage::OnUpdateLogging() {
    maxFileSizeMB_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_MAX_FILE_SIZE, nullptr, false));
    loggingOverlap_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_LOGGING_OVERLAP, nullptr, false));
    recordFolder_ = GetDlgItemText(IDC_RECORD_FOLDER);
    if (recordFolder_.isEmpty()) {
        platform::OperatorDialogs().MessageBox(this, kEmptyFolderMessage, {}, MB_OK);
        return;
    }
    if (maxFileSizeMB_ == 0) {
        platform::OperatorDialogs().MessageBox(this, kZeroFileSizeMessage, {}, MB_OK);
        return;
    }
    console_.LoggingSetup(maxFileSizeMB_, loggingOverlap_);
    const std::string folder = recordFolder_.toStdString();
    console_.SetPath(folder.c_str());
}

void CSystemSetupPage::OnShutdown() {
    const int answer = platform::OperatorDialogs().MessageBox(this, kShutdownQuestion, {}, MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return;
    console_.Shutdown(answer == IDYES ? 1 : 0);
    // The request goes out before the link does; a timer, so the page stays responsive.
    SetTimer(TIMER_SHUTDOWN_WAIT, kShutdownWaitMs);
}

void CSystemSetupPage::Save() {
    if (!IsCreated())
        return;
    VedAruConfig& record = settings_.Record();
    plcAddress_ = ReadAddress();
    record.plcAddress = plcAddress_;
    record.plcPort = static_cast<std::uint32_t>(GetDlgItemInt(IDC_PLC_PORT, nullptr, false));
    record.timeSync = timeSync_;
    record.autoSyncOnConnect = autoSync_;
    record.reportRefreshOn = refreshOn_;
    record.reportRefreshSeconds =
        static_cast<std::uint32_t>(GetDlgItemInt(IDC_REFRESH_SECONDS, nullptr, false));
    maxFileSizeMB_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_MAX_FILE_SIZE, nullptr, false));
    loggingOverlap_ = static_cast<std::uint32_t>(GetDlgItemInt(IDC_LOGGING_OVERLAP, nullptr, false));
    record.maxFileSizeMB = maxFileSizeMB_;
    record.loggingOverlap = loggingOverlap_;
    settings_.SetRecordFolder(CutRecordFolder(GetDlgItemText(IDC_RECORD_FOLDER)));
    settings_.Save();
}

void CSystemSetupPage::SaveAtEnd() {
    if (savedAtEnd_ || !IsCreated())
        return;
    savedAtEnd_ = true;
    Save();
}
