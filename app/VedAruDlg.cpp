#include "app/VedAruDlg.h"

#include "app/AboutDlg.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "contacts/ContactDesk.h"
#include "contacts/ContactIds.h"
#include "controls/ColorLabel.h"
#include "controls/ColorRef.h"
#include "controls/LampStatic.h"
#include "controls/ShadeButton.h"
#include "detect/DetectorDesk.h"
#include "geo/Geodesy.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "link/DataRecordRouter.h"
#include "link/LinkInbox.h"
#include "link/LinkWorker.h"
#include "link/SystemSetupPage.h"
#include "map/MapDesk.h"
#include "map/MapIds.h"
#include "monitor/AlarmDlg.h"
#include "platform/AlarmSound.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "platform/OperatorDialogs.h"
#include "platform/ScreenPlacement.h"
#include "platform/SystemClock.h"
#include "playback/PlaybackPage.h"
#include "remotevesk/VeskRemoteClient.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"
#include "resources/WindowMessages.h"
#include "ruskel/RecordTime.h"
#include "settings/ConfigFile.h"
#include "settings/Layback.h"
#include "settings/UsableValues.h"
#include "userdirs/UserDirs.h"

#include <QDateTime>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <qdrawutil.h>

const QString CVedAruDlg::kIdleTitle = QStringLiteral("Vesk Data Visualization Utility - SYSTEM IDLE");
const QString CVedAruDlg::kRecordingTitle =
    QStringLiteral("Vesk Data Visualization Utility - SYSTEM RECORDING");
const QString CVedAruDlg::kPlayingXtfTitle = QStringLiteral("Playing XTF File...");
const QString CVedAruDlg::kPlayingZorvTitle = QStringLiteral("Playing ZORV File...");

namespace {

const QString kAlreadyConnected = QStringLiteral("You're Already Connected.");
const QString kFailedToDisconnect = QStringLiteral("Failed to Disconnect!");
const QString kReallyStopLogging = QStringLiteral("Really stop logging?");
const QString kReallyQuit = QStringLiteral("    Are you absolutely sure you want to quit?");
const QString kSystemIdle = QStringLiteral("SYSTEM IDLE");

// One turn of a link message: at most this many entries and, after the first, this much time;
// then the event loop runs timers, input and painting before the next turn.
constexpr int kLinkEntriesPerTurn = 30;
constexpr auto kLinkTurnBudget = std::chrono::milliseconds(10);

// The alarm list's entry while the console tries the PLC again: an event of the kind that carries
// its text as it stands.
constexpr int kRetryingCode = 1;

// The logo's light grey shows the window's face through it.
constexpr QRgb kLogoTransparent = qRgb(192, 192, 192);

// The report buttons' lamps and the views they show.
constexpr int kViewGeneral = CSystemReport::VIEW_GENERAL;

// The display toggles' two looks.
void ShadeToggle(CShadeButton* button, bool open) {
    if (button == nullptr)
        return;
    if (open)
        button->SetShade(CShadeButton::SHS_HARDBUMP, 8, 20, 14, RGB(0, 80, 244));
    else
        button->SetShade(CShadeButton::SHS_HARDBUMP, 8, 20, 4, RGB(55, 55, 255));
}

QImage TransparentLogo() {
    QImage logo = LoadBitmapResource(IDB_LOGO).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == (kLogoTransparent & 0x00FFFFFFu))
                row[x] = 0;
    }
    return logo;
}

// An XTF ping carries its own navigation: its facts come from its header, not the history.
// The detector's sensitivity for the context menu's Few, Some and Many.
constexpr double kDetectorSensitivity[3] = {0.25, 0.5, 0.75};

geo::LineFacts XtfLineFacts(const CXtfReader& xtf) {
    geo::LineFacts facts;
    const std::int64_t ms = xtf.LastPing().timeMs;
    facts.time = ms != 0 ? static_cast<double>(ms) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
    facts.samplesPerSide = xtf.LineLength() / 2;
    facts.range = std::max(0.0, static_cast<double>(xtf.LastSlantRange()));
    const XtfPingNav& nav = xtf.LastNav();
    if (nav.latLong && geo::IsUsablePosition(nav.latitude, nav.longitude) && std::isfinite(nav.heading) &&
        std::isfinite(nav.altitude)) {
        facts.nav = geo::NavFix{facts.time,   nav.latitude, nav.longitude, geo::NormalizeAzimuth(nav.heading),
                                nav.altitude, nav.depth};
    }
    return facts;
}

} // namespace

CVedAruDlg::CVedAruDlg(CConfigFile& settings, QWidget* parent)
    : CDialog(ConsoleTemplate(), parent), settings_(settings), record_(settings.Record()),
      extras_(settings.Place()), inbox_(std::make_unique<CLinkInbox>(this)), displays_(settings),
      router_(std::make_unique<CDataRecordRouter>(displays_, RouterScalers{hf1_, hf2_, lf1_, lf2_, sbp_})),
      statusRouter_(statusDecoder_, *this), client_(std::make_unique<CVeskRemoteClient>()),
      worker_(std::make_unique<CLinkWorker>([this](std::function<void()> answer) {
          // From the link's thread; the worker is stopped before this window goes.
          QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
      })) {
    Builder().CreateAs<CShadeButton>({IDC_RECORD,   IDC_STOP,    IDC_VIEW,     IDC_MUTE,       IDC_SHRINK,
                                      IDC_GROW,     IDC_GENERAL, IDC_RUNLIST,  IDC_MODULES,    IDC_HEALTH,
                                      IDC_REFRESH,  IDC_SSS_HF,  IDC_SSS_LF,   IDC_SBP,        IDC_ATTITUDES,
                                      IDC_DEPTH,    IDC_HEADING, IDC_POSITION, IDC_DATA_TABLE, IDC_QUIT,
                                      IDC_CONTACTS, IDC_MAP});
    Builder().CreateAs<CLampStatic>(
        {IDC_ALARM_LAMP, IDC_LAMP_GENERAL, IDC_LAMP_RUNLIST, IDC_LAMP_MODULES, IDC_LAMP_HEALTH});
    Builder().CreateAs<CColorLabel>({IDC_CLOCK, IDC_ELAPSED});
    Builder().SetFactory(IDC_PANEL, [this](const ControlTemplate&, QWidget* host) -> QWidget* {
        return new CPanelTab(*this, host);
    });
    alarmWave_ = LoadWaveResource(IDR_ALARM_WAVE);
    elapsedText_ = kSystemIdle;
    extras_.Load();
    router_->SetNavHistory(&navHistory_);
}

CVedAruDlg::~CVedAruDlg() {
    // Without a shutdown (a console that never ran, or a test), still in the safe order: the link
    // stops calling back, then the windows and pages end while the console is whole.
    shuttingDown_ = true;
    timelineIndex_.Cancel();
    StopLink();
    displays_.CloseDisplays();
    if (panel_ != nullptr)
        panel_->DestroyPages();
    alarm_.reset();
    if (map_ != nullptr)
        displays_.RemoveSonarLineSink(map_.get());
    map_.reset();
    if (detector_ != nullptr)
        displays_.RemoveSonarLineSink(detector_.get());
    detector_.reset();
    contacts_.reset();
    DestroyWindow();
}

// --- Start-up ----------------------------------------------------------------------------------

void CVedAruDlg::OnInitDialog() {
    // 1. The About item where a right click on a blank spot finds it (the window manager owns the
    //    title bar's menu); the close box goes, so that only "QUIT" ends the console.
    GetSystemMenu().AppendMenu(menu::Separator());
    GetSystemMenu().AppendMenu(
        menu::Item(QStringLiteral("&About Vesk Data Visualization Utility..."), IDM_ABOUTBOX));
    EnableCloseButton(false);
    setWindowIcon(LoadIconSet(IDR_MAINFRAME));
    SetDragByClientArea(true);

    // 2. The settings record is record_, taken at construction.
    // 3. Logo, labels, panel and pages, window rectangles, lamps and buttons.
    PrepareControls();

    // 4. The system report works in the console's list.
    report_.Attach(Item<CListCtrl>(IDC_REPORT_LIST), panel_, this);
    OnGeneral();

    // 5. The display windows, hidden; the readers' end notices come to this window.
    displays_.CreateDisplays();
    for (CWaterfallWindow* waterfall : Waterfalls())
        waterfall->LoadViewOptions(extras_);
    player_.SetNoticeWindow(this);
    if (panel_ != nullptr && panel_->PlaybackPage() != nullptr)
        panel_->PlaybackPage()->SetPlaybackControl(this, this);

    // 6. The alarm window, hidden.
    alarm_ = std::make_unique<CAlarmDlg>(*this, this);
    // Its code 15 comes to the console, which tells a request of the PLC from a loss of the link.
    alarm_->SetDisconnectTarget(this);
    alarm_->Create();

    // 6a. The contact list read back from its folder, its window hidden at its place; the key E
    //     drops an event from any window.
    contacts_ = std::make_unique<CContactDesk>(
        extras_, CContactDesk::FolderFor(usable::RecordFolder(record_), extras_, userdirs::DataHome()), this);
    const bool contactsWereOpen = contacts_->Start();
    contacts_->Window()->SetPositionFormatSource(
        [this] { return static_cast<int>(usable::PositionFormat(record_.positionFormat)); });
    contacts_->InstallEventKey();
    contacts_->SetPresentFix([this]() -> std::optional<geo::NavFix> {
        const geo::NavFix* newest = navHistory_.Newest();
        return newest != nullptr ? std::optional<geo::NavFix>(*newest) : std::nullopt;
    });
    displays_.AddSonarLineSink(contacts_.get());
    for (CWaterfallWindow* sideScan : {static_cast<CWaterfallWindow*>(displays_.HighFrequency()),
                                       static_cast<CWaterfallWindow*>(displays_.LowFrequency())})
        if (sideScan != nullptr) {
            sideScan->AddOverlay(&contacts_->Marks());
            sideScan->SetLayback(LaybackOf(extras_));
        }

    // 6b. The map, hidden at its place, fed every high-frequency line and the navigation; it shows
    //     the contacts with their numbers.
    map_ = std::make_unique<CMapDesk>(extras_, navHistory_, this);
    const bool mapWasOpen = map_->Start();
    displays_.AddSonarLineSink(map_.get());
    const auto showContacts = [this](CContactList::Change, int) {
        std::vector<MapContact> marks;
        for (const Contact& c : contacts_->List().Entries())
            if (c.position)
                marks.push_back({c.number, *c.position});
        map_->Window()->SetContacts(std::move(marks));
    };
    contacts_->List().AddListener(showContacts);
    showContacts(CContactList::Change::Reset, 0);
    // 6c. The detector, when its setting has it on, proposes contacts from every side-scan line.
    detector_ = std::make_unique<CDetectorDesk>(extras_, contacts_->List(), this);
    displays_.AddSonarLineSink(detector_.get());
    GetSystemMenu().AppendMenu(menu::Popup(QStringLiteral("&Propose Contacts"),
                                           {menu::Item(QStringLiteral("&Off"), IDM_DETECT_OFF),
                                            menu::Item(QStringLiteral("&Few, the surest"), IDM_DETECT_FEW),
                                            menu::Item(QStringLiteral("&Some"), IDM_DETECT_SOME),
                                            menu::Item(QStringLiteral("&Many"), IDM_DETECT_MANY)}));
    CheckDetectorChoice();

    // 7.
    SetTimer(TIMER_CLOCK, kClockIntervalMs);
    // 8.
    SetWindowText(kIdleTitle);
    // 9.
    RestoreLayout();
    if (contactsWereOpen)
        OnContactsToggle();
    if (mapWasOpen)
        OnMapToggle();
    // 10.
    alarmCount_ = 0;
}

void CVedAruDlg::PrepareControls() {
    logo_ = TransparentLogo();

    if (auto* clock = Item<CColorLabel>(IDC_CLOCK)) {
        clock->SetBkColor(RGB(0, 35, 0));
        clock->SetTextColor(RGB(0, 255, 55));
    }
    if (auto* elapsed = Item<CColorLabel>(IDC_ELAPSED)) {
        elapsed->SetBkColor(RGB(0, 35, 0));
        elapsed->SetTextColor(RGB(255, 0, 0));
        elapsed->SetWindowText(kSystemIdle);
    }
    ShowItem(IDC_ELAPSED, false);
    if (auto* modeBox = Item<CComboBox>(IDC_MODE))
        modeBox->SetCurSel(mode_);

    panel_ = Item<CPanelTab>(IDC_PANEL);
    if (panel_ != nullptr) {
        panel_->InsertTabs(mode_ == MODE_PLAYBACK);
        panel_->CreatePages();
    }

    fullSize_ = size();

    if (CLampStatic* alarmLamp = Lamp(IDC_ALARM_LAMP))
        alarmLamp->SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
    for (int id : {IDC_LAMP_GENERAL, IDC_LAMP_RUNLIST, IDC_LAMP_MODULES, IDC_LAMP_HEALTH})
        if (CLampStatic* lamp = Lamp(id))
            lamp->SetLamp(CLampStatic::YELLOW, CLampStatic::DARK);

    const auto shade = [this](int id, int style, int colouring, COLORREF colour) {
        if (CShadeButton* button = Button(id))
            button->SetShade(style, 8, 40, colouring, colour);
    };
    constexpr int metal = CShadeButton::SHS_METAL;
    constexpr int hardBump = CShadeButton::SHS_HARDBUMP;
    shade(IDC_SHRINK, metal, 38, RGB(55, 55, 55));
    shade(IDC_GROW, metal, 38, RGB(55, 55, 55));
    if (CShadeButton* shrink = Button(IDC_SHRINK))
        shrink->SetIcon(IDI_ARROW_UP, CShadeButton::ICON_CENTER);
    if (CShadeButton* grow = Button(IDC_GROW))
        grow->SetIcon(IDI_ARROW_DOWN, CShadeButton::ICON_CENTER);
    shade(IDC_VIEW, metal, 4, RGB(55, 55, 255));
    shade(IDC_MUTE, metal, 4, RGB(255, 55, 55));
    shade(IDC_QUIT, hardBump, 2, RGB(55, 55, 255));
    for (int id : kDisplayToggleIds)
        shade(id, hardBump, 4, RGB(55, 55, 255));
    shade(IDC_CONTACTS, hardBump, 4, RGB(55, 55, 255));
    shade(IDC_MAP, hardBump, 4, RGB(55, 55, 255));
    for (int id : {IDC_GENERAL, IDC_RUNLIST, IDC_MODULES, IDC_HEALTH, IDC_REFRESH})
        shade(id, metal, 2, RGB(55, 55, 255));
    shade(IDC_RECORD, metal, 2, RGB(55, 255, 55));
    shade(IDC_STOP, metal, 2, RGB(255, 0, 0));
    SetDlgItemText(IDC_RECORD, mode_ == MODE_PLAYBACK ? QStringLiteral("Play") : QStringLiteral("Record"));
}

void CVedAruDlg::RestoreLayout() {
    const std::uint32_t savedSize = record_.consoleSize;
    if (savedSize == SIZE_MEDIUM) {
        OnShrink();
    } else if (savedSize == SIZE_SMALL) {
        OnShrink();
        OnShrink();
    }
    // A corner off every screen (screens change, files get damaged) comes back onto the primary one.
    SetWindowPos(
        platform::PlacedOnAScreen(QPoint(record_.consoleLeft, record_.consoleTop), GetWindowRect().size())
            .topLeft());
    std::vector<CDialog*> unplaced;
    if (!extras_.Place(CContactsDlg::kPlaceKey) && contacts_ != nullptr)
        unplaced.push_back(contacts_->Window());
    if (!extras_.Place(CMapDlg::kPlaceKey) && map_ != nullptr)
        unplaced.push_back(map_->Window());
    displays_.CascadeUnplaced(GetWindowRect(), unplaced);
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i) {
        const std::uint32_t open = record_.displayOpen[i];
        if (open == 1)
            OnDisplayToggle(i);
    }
}

// --- Shutdown ----------------------------------------------------------------------------------

void CVedAruDlg::EndConsole() {
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    // 1. Recorded files: nothing plays from here on; both readers closed, their buffers freed,
    //    the index's worker stopped.
    timelineIndex_.Cancel();
    playback_.Shutdown();
    // 2. The router's work buffers (the copy buffer belongs to the inbox, which must outlive the
    //    client's callbacks, so it goes with the inbox when the window is destroyed).
    router_.reset();
    // 3.
    if (alarm_ != nullptr) {
        alarm_->DestroyWindow();
        alarm_.reset();
    }
    // 4.
    StoreConsoleSettings();
    settings_.Save();
    if (contacts_ != nullptr) {
        contacts_->StoreSettings();
        contacts_->Flush();
    }
    if (map_ != nullptr)
        map_->StoreSettings();
    for (const CWaterfallWindow* waterfall : Waterfalls())
        waterfall->StoreViewOptions(extras_);
    extras_.Save();
    // 5. Positions into the record; the sonar windows save the record as they end.
    displays_.CloseDisplays();
    // 6.
    if (panel_ != nullptr)
        panel_->DestroyPages();
    // 7. A modal run ends and then destroys the window; a modeless console is destroyed here.
    //    Either way step 8 follows in OnDestroy.
    const bool modal = IsRunningModal();
    EndDialog(IDOK);
    if (!modal)
        DestroyWindow();
}

void CVedAruDlg::OnDestroy() {
    KillTimer(TIMER_CLOCK);
    KillTimer(TIMER_ALARM_SOUND);
    KillTimer(TIMER_REPORT_REFRESH);
    KillTimer(TIMER_RECONNECT);
    // No callback can run after this, so the inbox and its lock may go.
    StopLink();
}

void CVedAruDlg::StopLink() {
    ++linkGeneration_;
    ++answersGeneration_;
    if (worker_ != nullptr)
        worker_->Drop();
    if (client_ != nullptr)
        client_->Disconnect(); // ends the wait of the job running, at once
    worker_.reset();           // joins the link's thread
    client_.reset();
    connected_ = false;
    connecting_ = false;
    reconnecting_ = false;
}

void CVedAruDlg::StoreConsoleSettings() {
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i)
        record_.displayOpen[i] = displayOpen_[i];
    const QPoint topLeft = GetWindowRect().topLeft();
    record_.consoleLeft = topLeft.x();
    record_.consoleTop = topLeft.y();
    record_.consoleSize = static_cast<std::uint32_t>(sizeState_);
}

// --- The link ----------------------------------------------------------------------------------

bool CVedAruDlg::ConnectToPlc(const QString& address, unsigned port, Answer answer) {
    if (connected_) {
        Tell(kAlreadyConnected);
        return false;
    }
    if (connecting_ || client_ == nullptr || worker_ == nullptr)
        return false;
    StopReconnecting(); // the operator's connect takes the place of the retries
    plcAddress_ = address;
    plcPort_ = port;
    BeginConnect(std::move(answer));
    return true;
}

void CVedAruDlg::BeginConnect(Answer answer) {
    connecting_ = true;
    ++answersGeneration_;
    const unsigned generation = ++linkGeneration_;
    CVeskRemoteClient* client = client_.get();
    CLinkInbox* inbox = inbox_.get();
    const std::atomic<unsigned>* current = &linkGeneration_;
    worker_->Run(
        [client, inbox, current, generation, dotted = plcAddress_.toLatin1(),
         port = plcPort_]() -> std::optional<bool> {
            if (current->load() != generation)
                return std::nullopt; // given up before it began
            const bool up = client->Connect(&CLinkInbox::StatusCallback, inbox, &CLinkInbox::RecordCallback,
                                            inbox, dotted.constData(), port);
            if (up && current->load() != generation) {
                client->Disconnect(); // given up while it connected
                return std::nullopt;
            }
            return up;
        },
        [this, generation, answer = std::move(answer)](bool up) { OnConnected(generation, up, answer); });
}

void CVedAruDlg::OnConnected(unsigned generation, bool up, const Answer& answer) {
    if (generation != linkGeneration_.load() || shuttingDown_)
        return;
    connecting_ = false;
    if (!up) {
        // A retry that failed waits for the next tick; an operator's connect flashes the lamp.
        if (!reconnecting_ && answer)
            answer(false);
        return;
    }
    connected_ = true;
    plcShutDown_ = false;
    const bool again = connectedBefore_;
    connectedBefore_ = true;
    const bool retried = reconnecting_;
    StopReconnecting();
    if (panel_ != nullptr)
        panel_->ResumeDisplaySetup();
    // Packed fields: read by value; what a damaged file holds counts as the default.
    const std::uint32_t queryAll = usable::Flag(record_.queryAllOnConnect);
    const std::uint32_t autoSync = usable::Flag(record_.autoSyncOnConnect);
    const std::uint32_t autoHealth = usable::Flag(record_.autoHealthCheck);
    const std::uint32_t healthSeconds = usable::HealthCheckSeconds(record_.healthCheckInterval);
    if (queryAll != 0)
        ReportAlarms();
    if (autoSync != 0) {
        RunList();
        Modules();
        Version();
        Report();
        Health();
    }
    if (autoHealth != 0)
        AutoHealthCheck(true, healthSeconds);
    // A PLC that restarted runs at its own defaults: what the operator sent before goes again.
    if (again && panel_ != nullptr)
        panel_->ResendSonarSettings();
    if (retried && panel_ != nullptr)
        panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_RECONNECTED);
    if (answer)
        answer(true);
}

bool CVedAruDlg::DisconnectFromPlc() {
    if (!connected_ && !connecting_ && !reconnecting_)
        return false;
    const bool wasConnected = connected_;
    ++linkGeneration_;
    ++answersGeneration_;
    worker_->Drop();
    StopReconnecting();
    connecting_ = false;
    if (client_ == nullptr || !client_->Disconnect()) {
        Tell(kFailedToDisconnect);
        return false;
    }
    if (wasConnected)
        Disconnected();
    return true;
}

void CVedAruDlg::Disconnected() {
    connected_ = false;
    connecting_ = false;
    plcShutDown_ = false;
    if (panel_ != nullptr)
        panel_->SuspendDisplaySetup();
    report_.ClearLists();
    OnGeneral();
    SetWindowText(kIdleTitle);
}

void CVedAruDlg::OnLinkEnded() {
    if (!connected_ || shuttingDown_)
        return;
    if (!plcShutDown_ && client_ != nullptr && client_->LinkUp()) {
        // The link still stands: the PLC asks the console to go, as the Disconnect button does.
        if (panel_ != nullptr)
            panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_DISCONNECT);
        return;
    }
    // The link has ended under the console, whatever box is open: the state, the lamp and the
    // lists follow it now, and the requested streams stay requested for the next connect.
    ++linkGeneration_;
    worker_->Drop();
    client_->Disconnect(); // tidies up what the lost link left; no waiting
    const bool announced = plcShutDown_;
    Disconnected();
    // A loss the operator did not ask for (nor the PLC announce): try again every few seconds.
    if (!announced && mode_ == MODE_COLLECT) {
        reconnecting_ = true;
        SetTimer(TIMER_RECONNECT, reconnectIntervalMs_);
        if (panel_ != nullptr)
            panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_RETRYING);
        // Beside the loss itself, the alarm list says what the console does about it.
        if (alarm_ != nullptr) {
            const std::int64_t ms = platform::ToEpochMs(platform::SystemClock().GetSystemTime()).value_or(0);
            const tagRECORDTIME now =
                ruskel::MakeRecordTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
            const QByteArray text = QStringLiteral("Connecting to the PLC again every %1 s")
                                        .arg(reconnectIntervalMs_ / 1000.0)
                                        .toUtf8();
            alarm_->OnAlarmMessage(text.constData(), EMODE_STANDING, kRetryingCode, now);
        }
    } else if (panel_ != nullptr) {
        panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_LINK_DOWN);
    }
}

void CVedAruDlg::StopReconnecting() {
    KillTimer(TIMER_RECONNECT);
    reconnecting_ = false;
}

void CVedAruDlg::OnReconnectTick() {
    if (!reconnecting_ || connected_ || connecting_ || mode_ != MODE_COLLECT || shuttingDown_)
        return;
    BeginConnect({});
}

bool CVedAruDlg::LinkIdle() const {
    return !connecting_ && (worker_ == nullptr || worker_->Idle());
}

bool CVedAruDlg::Request(std::function<bool(CVeskRemoteClient&)> call, Answer answer) {
    if (!connected_ || client_ == nullptr || worker_ == nullptr)
        return false;
    CVeskRemoteClient* client = client_.get();
    CLinkWorker::Answer back;
    if (answer)
        back = [this, generation = answersGeneration_, answer = std::move(answer)](bool accepted) {
            if (generation == answersGeneration_ && !shuttingDown_)
                answer(accepted);
        };
    worker_->Run(
        [client, call = std::move(call)]() -> std::optional<bool> {
            // After a loss nothing is sent: the loss itself is what the operator is told.
            if (!client->LinkUp())
                return std::nullopt;
            return call(*client);
        },
        std::move(back));
    return true;
}

void CVedAruDlg::SetTimeSync(bool on) {
    timeSync_ = on;
    if (router_ != nullptr)
        router_->SetTimeSync(on);
}

void CVedAruDlg::SetReportRefresh(int on, unsigned seconds) {
    KillTimer(TIMER_REPORT_REFRESH);
    // A period of 0 would tick without pause; the setup page never asks for less than 10 s.
    if (on == 1 && seconds > 0)
        SetTimer(TIMER_REPORT_REFRESH, seconds * 1000);
}

// The version too, last: without it the General view says "No Version Loaded" until the next
// connect, and its answer coming last tells that the others are in.
void CVedAruDlg::RefreshReports() {
    Report();
    RunList();
    Modules();
    Health();
    Version();
}

void CVedAruDlg::Subscribe(int device, std::uint32_t recordType, Answer answer) {
    if (!connected_) {
        if (answer)
            answer(true);
        return;
    }
    Request([=](CVeskRemoteClient& c) { return c.Subscribe(device, recordType); }, std::move(answer));
}

void CVedAruDlg::Unsubscribe(int device, std::uint32_t recordType, Answer answer) {
    if (!connected_) {
        if (answer)
            answer(true);
        return;
    }
    Request([=](CVeskRemoteClient& c) { return c.Unsubscribe(device, recordType); }, std::move(answer));
}

bool CVedAruDlg::PingEnable(int device, bool on) {
    return Request([=](CVeskRemoteClient& c) { return c.PingEnable(device, on); });
}

bool CVedAruDlg::SetRange(int device, float metres) {
    return Request([=](CVeskRemoteClient& c) { return c.SetRange(device, metres); });
}

bool CVedAruDlg::TxPower(int device, float percent) {
    return Request([=](CVeskRemoteClient& c) { return c.TxPower(device, percent); });
}

bool CVedAruDlg::RxGain(int device, int gain) {
    return Request([=](CVeskRemoteClient& c) { return c.RxGain(device, gain); });
}

bool CVedAruDlg::SetDuration(int device, float milliseconds) {
    return Request([=](CVeskRemoteClient& c) { return c.SetDuration(device, milliseconds); });
}

bool CVedAruDlg::SetPulse(int device, const char* pulseFile) {
    if (pulseFile == nullptr)
        return false;
    return Request([device, file = std::string(pulseFile)](CVeskRemoteClient& c) {
        return c.SetPulse(device, file.c_str());
    });
}

bool CVedAruDlg::GetPulseFiles(int device) {
    return Request([=](CVeskRemoteClient& c) { return c.GetPulseFiles(device); });
}

bool CVedAruDlg::Logging(bool on) {
    return Request([=](CVeskRemoteClient& c) { return c.Logging(on); });
}

bool CVedAruDlg::LoggingSetup(std::uint32_t maxFileSizeMB, std::uint32_t overlapRecords) {
    return Request([=](CVeskRemoteClient& c) { return c.LoggingSetup(maxFileSizeMB, overlapRecords); });
}

bool CVedAruDlg::SetPath(const char* folder) {
    if (folder == nullptr)
        return false;
    return Request([path = std::string(folder)](CVeskRemoteClient& c) { return c.SetPath(path.c_str()); });
}

bool CVedAruDlg::Shutdown(int osToo) {
    return Request([=](CVeskRemoteClient& c) { return c.Shutdown(osToo); });
}

bool CVedAruDlg::Alarm(int code, int action) {
    return Request([=](CVeskRemoteClient& c) { return c.Alarm(code, static_cast<tagEALARMACTION>(action)); });
}

bool CVedAruDlg::AutoHealthCheck(bool on, std::uint32_t seconds) {
    return Request([=](CVeskRemoteClient& c) { return c.AutoHealthCheck(on, seconds * 1000); });
}

bool CVedAruDlg::ReportAlarms() {
    return Request([](CVeskRemoteClient& c) { return c.ReportAlarms(); });
}

bool CVedAruDlg::Report() {
    return Request([](CVeskRemoteClient& c) { return c.Report(); });
}

bool CVedAruDlg::RunList() {
    return Request([](CVeskRemoteClient& c) { return c.RunList(); });
}

bool CVedAruDlg::Modules() {
    return Request([](CVeskRemoteClient& c) { return c.Modules(); });
}

bool CVedAruDlg::Version() {
    return Request([](CVeskRemoteClient& c) { return c.Version(); });
}

bool CVedAruDlg::Health() {
    return Request([](CVeskRemoteClient& c) { return c.Health(); });
}

std::vector<CDataScaler*> CVedAruDlg::ScalersOf(int channel) {
    switch (channel) {
    case 0:
        return {&sbp_};
    case 1:
        return {&lf1_, &lf2_};
    case 2:
        return {&hf1_, &hf2_};
    default:
        return {};
    }
}

void CVedAruDlg::EnableScaling(int channel, int state) {
    for (CDataScaler* scaler : ScalersOf(channel))
        scaler->Enable(state == 1);
}

void CVedAruDlg::ResetScaling(int channel) {
    for (CDataScaler* scaler : ScalersOf(channel))
        scaler->Reset();
}

void CVedAruDlg::SetSonarCaption(int channel, const SonarCaptionInfo& info) {
    displays_.SetSonarCaption(channel, info);
}

// --- Status messages ---------------------------------------------------------------------------

void CVedAruDlg::OnReportMessage(int kind, const char* text) {
    report_.OnReportMessage(kind, text);
}

void CVedAruDlg::OnPulseFileList(int device, const char* text) {
    report_.OnPulseFileList(device, text);
}

void CVedAruDlg::OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) {
    if (alarm_ != nullptr)
        alarm_->OnAlarmMessage(text, mode, code, time);
}

void CVedAruDlg::ShowShutdownNotice() {
    // The link ends right after the notice: that end is announced, no loss to retry. The box
    // opens after this turn of the router, so the messages behind it (the end of the link among
    // them) are handled while it is open.
    plcShutDown_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!shuttingDown_)
            ShowPlcShutdownNotice(this, panel_ != nullptr ? panel_->SetupPage() : nullptr);
    });
}

// --- The alarm indicator -----------------------------------------------------------------------

void CVedAruDlg::RaiseAlarmIndicator() {
    if (alarmCount_ == 0) {
        SetTimer(TIMER_ALARM_SOUND, kAlarmSoundIntervalMs);
        if (CLampStatic* lamp = Lamp(IDC_ALARM_LAMP)) {
            lamp->SetLamp(CLampStatic::RED, CLampStatic::LIT);
            lamp->StartBlink(kAlarmBlinkMs);
        }
    }
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    ++alarmCount_;
}

void CVedAruDlg::LowerAlarmIndicator() {
    if (alarmCount_ <= 0)
        return;
    if (--alarmCount_ == 0) {
        if (CLampStatic* lamp = Lamp(IDC_ALARM_LAMP)) {
            lamp->StopBlink();
            lamp->SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
        }
        KillTimer(TIMER_ALARM_SOUND);
    }
}

void CVedAruDlg::ResetAlarmIndicator() {
    if (alarmCount_ == 0)
        return;
    if (CLampStatic* lamp = Lamp(IDC_ALARM_LAMP)) {
        lamp->StopBlink();
        lamp->SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
    }
    KillTimer(TIMER_ALARM_SOUND);
}

// --- Messages and timers -----------------------------------------------------------------------

void CVedAruDlg::OnMessage(unsigned message, WPARAM, LPARAM) {
    switch (message) {
    case WM_LINK_RECORD:
        inbox_->Turn(CLinkInbox::Lane::Records, kLinkEntriesPerTurn, kLinkTurnBudget, [this] {
            if (shuttingDown_ || router_ == nullptr)
                return false;
            router_->OnLinkRecord(*inbox_);
            return true;
        });
        break;
    case WM_LINK_STATUS:
        inbox_->Turn(CLinkInbox::Lane::Statuses, kLinkEntriesPerTurn, kLinkTurnBudget, [this] {
            if (shuttingDown_)
                return false;
            statusRouter_.OnLinkStatus(*inbox_);
            return true;
        });
        break;
    case WM_PLAYBACK_DONE:
        xtfEndPosted_ = false;
        if (!shuttingDown_) {
            playback_.OnPlaybackDone();
            if (!playback_.FileSetActive() && PlaybackPage() != nullptr)
                PlaybackPage()->ShowNotice(CPlaybackPage::kEndOfFile);
        }
        break;
    case WM_PLAYBACK_SET_FINISHED:
        playback_.OnSetFinished();
        if (PlaybackPage() != nullptr)
            PlaybackPage()->ShowNotice(CPlaybackPage::kEndOfSet);
        break;
    case WM_PLAYBACK_INDEXED:
        if (!shuttingDown_ && timelineIndex_.Adopt())
            ShowPlaybackPosition();
        break;
    case WM_PLC_DISCONNECT:
        OnLinkEnded();
        break;
    case WM_PLC_LOGGING_ON:
        if (!IsPlaying()) {
            SetWindowText(kRecordingTitle);
            if (panel_ != nullptr)
                panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_LOGGING_ON);
            recording_ = true;
        }
        break;
    case WM_PLC_LOGGING_OFF:
        if (!IsPlaying()) {
            SetWindowText(kIdleTitle);
            if (panel_ != nullptr)
                panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_LOGGING_OFF);
            recording_ = false;
        }
        break;
    default:
        break;
    }
}

void CVedAruDlg::OnTimer(unsigned id) {
    switch (id) {
    case TIMER_CLOCK:
        OnClockTick();
        break;
    case TIMER_ALARM_SOUND:
        platform::AlarmSound().PlayAsync(alarmWave_);
        break;
    case TIMER_REPORT_REFRESH:
        RefreshReports();
        break;
    case TIMER_XTF_PLAYBACK:
        OnXtfTick();
        break;
    case TIMER_RECONNECT:
        OnReconnectTick();
        break;
    default:
        break;
    }
}

void CVedAruDlg::OnClockTick() {
    // The indexing's progress; a record file's position too (an XTF file's goes with its ticks).
    if (timelineIndex_.Running() || playback_.ZorvFileOpen())
        ShowPlaybackPosition();
    const std::int64_t ms = platform::ToEpochMs(platform::SystemClock().GetSystemTime()).value_or(0);
    currentTime_ = ms / 1000;
    const QTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().time();
    clockText_ = QString::asprintf("%d:%02d:%02d", local.hour(), local.minute(), local.second());
    if (IsPlaying()) {
        // A clock set back during playback shows 0 rather than a negative time.
        const std::int64_t elapsed = std::max<std::int64_t>(0, currentTime_ - playback_.StartTime());
        elapsedText_ = QString::asprintf("%d:%02d:%02d", static_cast<int>(elapsed / 3600 % 24),
                                         static_cast<int>(elapsed / 60 % 60), static_cast<int>(elapsed % 60));
    }
    SetDlgItemText(IDC_CLOCK, clockText_);
    SetDlgItemText(IDC_ELAPSED, elapsedText_);
}

// --- Buttons -----------------------------------------------------------------------------------

void CVedAruDlg::OnCommand(int id) {
    switch (id) {
    case IDC_RECORD:
        OnRecord();
        return;
    case IDC_STOP:
        OnStop();
        return;
    case IDC_QUIT:
        OnQuit();
        return;
    case IDC_MUTE:
        OnMute();
        return;
    case IDC_VIEW:
        OnView();
        return;
    case IDC_SHRINK:
        OnShrink();
        return;
    case IDC_GROW:
        OnGrow();
        return;
    case IDC_GENERAL:
        OnGeneral();
        return;
    case IDC_RUNLIST:
        OnReportView(IDC_LAMP_RUNLIST, CSystemReport::VIEW_RUNLIST);
        return;
    case IDC_MODULES:
        OnReportView(IDC_LAMP_MODULES, CSystemReport::VIEW_MODULES);
        return;
    case IDC_HEALTH:
        OnReportView(IDC_LAMP_HEALTH, CSystemReport::VIEW_HEALTH);
        return;
    case IDC_REFRESH:
        RefreshReports();
        return;
    case IDC_CONTACTS:
        OnContactsToggle();
        return;
    case IDC_MAP:
        OnMapToggle();
        return;
    default:
        break;
    }
    for (int i = 0; i < CDisplayManager::kDisplayCount; ++i)
        if (id == kDisplayToggleIds[i]) {
            OnDisplayToggle(i);
            return;
        }
    CDialog::OnCommand(id);
}

void CVedAruDlg::OnNotify(int id, unsigned code) {
    if (id == IDC_MODE && code == CBN_SELCHANGE)
        OnModeChange();
}

void CVedAruDlg::OnSysCommand(int id) {
    if (id == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    }
    if (id >= IDM_DETECT_OFF && id <= IDM_DETECT_MANY && detector_ != nullptr) {
        detector_->SetEnabled(id != IDM_DETECT_OFF);
        if (id != IDM_DETECT_OFF)
            detector_->SetSensitivity(kDetectorSensitivity[id - IDM_DETECT_FEW]);
        CheckDetectorChoice();
    }
}

void CVedAruDlg::CheckDetectorChoice() {
    if (detector_ == nullptr)
        return;
    int choice = IDM_DETECT_OFF;
    if (detector_->Enabled()) {
        // The nearest of the three; a sensitivity set in the file may lie between them.
        choice = IDM_DETECT_FEW;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(detector_->Sensitivity() - kDetectorSensitivity[k]) <
                std::fabs(detector_->Sensitivity() - kDetectorSensitivity[choice - IDM_DETECT_FEW]))
                choice = IDM_DETECT_FEW + k;
    }
    GetSystemMenu().CheckMenuRadioItem(IDM_DETECT_OFF, IDM_DETECT_MANY, choice);
}

void CVedAruDlg::OnRecord() {
    if (mode_ == MODE_COLLECT) {
        if (connected_ && !recording_) {
            Logging(true);
            Report();
            SetWindowText(kRecordingTitle);
            recording_ = true;
        }
        return;
    }
    playback_.Play();
}

void CVedAruDlg::OnStop() {
    if (mode_ == MODE_PLAYBACK) {
        playback_.Stop();
        return;
    }
    if (!connected_)
        return;
    if (Ask(kReallyStopLogging) != IDYES)
        return;
    Logging(false);
    recording_ = false;
    SetWindowText(kIdleTitle);
    Report();
}

void CVedAruDlg::OnQuit() {
    if (Ask(kReallyQuit) == IDYES)
        EndConsole();
}

void CVedAruDlg::OnMute() {
    KillTimer(TIMER_ALARM_SOUND);
}

void CVedAruDlg::OnView() {
    if (alarm_ == nullptr)
        return;
    CShadeButton* view = Button(IDC_VIEW);
    if (!alarmShown_) {
        alarm_->ShowWindow(SW_SHOW);
        alarm_->repaint();
        if (view != nullptr)
            view->SetShade(CShadeButton::SHS_METAL, 8, 20, 14, RGB(0, 80, 244));
    } else {
        alarm_->ShowWindow(SW_HIDE);
        if (view != nullptr)
            view->SetShade(CShadeButton::SHS_METAL, 8, 20, 4, RGB(55, 55, 255));
    }
    alarmShown_ = !alarmShown_;
}

void CVedAruDlg::OnModeChange() {
    auto* modeBox = Item<CComboBox>(IDC_MODE);
    const int chosen = modeBox != nullptr ? modeBox->GetCurSel() : -1;
    if (chosen < 0 || chosen == mode_)
        return;
    mode_ = chosen;
    displays_.SetLinesPlayed(mode_ == MODE_PLAYBACK);
    if (mode_ == MODE_COLLECT) {
        if (IsPlaying())
            playback_.StopPlayback();
        ShowItem(IDC_ELAPSED, false);
        if (panel_ != nullptr)
            panel_->RemovePlaybackTab();
        SetDlgItemText(IDC_RECORD, QStringLiteral("Record"));
        if (panel_ != nullptr)
            panel_->ResumeDisplaySetup();
    } else {
        ShowItem(IDC_ELAPSED, true);
        if (panel_ != nullptr)
            panel_->AddPlaybackTab();
        SetDlgItemText(IDC_RECORD, QStringLiteral("Play"));
        if (panel_ != nullptr)
            panel_->SuspendDisplaySetup();
        // No more retries once the operator leaves data collection.
        if (reconnecting_) {
            DisconnectFromPlc();
            if (panel_ != nullptr)
                panel_->NotifyPage(CPanelTab::PAGE_SETUP, WM_PLC_LINK_DOWN);
        }
    }
    RefreshReports();
}

void CVedAruDlg::OnDisplayToggle(int index) {
    if (index < 0 || index >= CDisplayManager::kDisplayCount)
        return;
    const bool open = displayOpen_[index] != 0;
    if (open)
        displays_.HideDisplay(index);
    else
        displays_.ShowDisplay(index);
    ShadeToggle(Button(kDisplayToggleIds[index]), !open);
    displayOpen_[index] = open ? 0 : 1;
}

void CVedAruDlg::OnContactsToggle() {
    if (contacts_ == nullptr)
        return;
    const bool open = !contacts_->IsWindowShown();
    contacts_->ShowWindow(open);
    ShadeToggle(Button(IDC_CONTACTS), open);
}

void CVedAruDlg::OnMapToggle() {
    if (map_ == nullptr)
        return;
    const bool open = !map_->IsWindowShown();
    map_->ShowWindow(open);
    ShadeToggle(Button(IDC_MAP), open);
}

void CVedAruDlg::OnGeneral() {
    if (currentReportLamp_ == IDC_LAMP_GENERAL)
        Report();
    else
        SelectReport(IDC_LAMP_GENERAL, kViewGeneral);
}

void CVedAruDlg::OnReportView(int lampId, int view) {
    if (connected_ && currentReportLamp_ != lampId)
        SelectReport(lampId, view);
}

void CVedAruDlg::SelectReport(int lampId, int view) {
    if (CLampStatic* lamp = Lamp(lampId))
        lamp->SetLamp(CLampStatic::YELLOW, CLampStatic::LIT);
    if (CLampStatic* previous = Lamp(currentReportLamp_))
        previous->SetLamp(CLampStatic::YELLOW, CLampStatic::DARK);
    report_.ShowView(view);
    currentReportLamp_ = lampId;
}

// --- Window size and painting ------------------------------------------------------------------

int CVedAruDlg::MarkerClientHeight(int markerId) const {
    // The marker gives the height of the whole window, caption and frame included. A frame that
    // is not known yet (or reported thinner than any caption) counts as the style's title bar.
    const int frame = std::max(frameGeometry().height() - geometry().height(),
                               style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return std::max(1, GetItemRect(markerId).height() - frame);
}

void CVedAruDlg::ApplySizeState(int state) {
    sizeState_ = state;
    int height = fullSize_.height();
    if (state == SIZE_MEDIUM)
        height = MarkerClientHeight(IDC_MARKER_MEDIUM);
    else if (state == SIZE_SMALL)
        height = MarkerClientHeight(IDC_MARKER_SMALL);
    SetWindowSize(QSize(fullSize_.width(), height));
    update();
}

void CVedAruDlg::OnShrink() {
    if (sizeState_ < SIZE_SMALL)
        ApplySizeState(sizeState_ + 1);
}

void CVedAruDlg::OnGrow() {
    if (sizeState_ > SIZE_FULL)
        ApplySizeState(sizeState_ - 1);
}

void CVedAruDlg::paintEvent(QPaintEvent* event) {
    CDialog::paintEvent(event);
    QPainter painter(this);
    // The sunken edge of the client area.
    qDrawWinPanel(&painter, rect(), palette(), true);
    if (sizeState_ == SIZE_FULL && !logo_.isNull()) {
        const QRect client = GetClientRect();
        painter.drawImage(QPoint(client.x() + client.width() - 100, client.y() + client.height() - 50),
                          logo_);
    }
}

// --- Helpers -----------------------------------------------------------------------------------

bool CVedAruDlg::IsDisplayOpen(int index) const {
    return index >= 0 && index < CDisplayManager::kDisplayCount && displayOpen_[index] != 0;
}

CShadeButton* CVedAruDlg::Button(int id) const {
    return Item<CShadeButton>(id);
}

CLampStatic* CVedAruDlg::Lamp(int id) const {
    return id != 0 ? Item<CLampStatic>(id) : nullptr;
}

int CVedAruDlg::Ask(const QString& question) {
    return platform::OperatorDialogs().MessageBox(this, question, {}, MB_YESNO);
}

void CVedAruDlg::Tell(const QString& text) {
    platform::OperatorDialogs().MessageBox(this, text, {}, MB_OK);
}

std::vector<CWaterfallWindow*> CVedAruDlg::Waterfalls() const {
    std::vector<CWaterfallWindow*> windows;
    if (displays_.IsCreated())
        windows = {displays_.HighFrequency(), displays_.LowFrequency(), displays_.SubBottom()};
    return windows;
}

// --- Playback ----------------------------------------------------------------------------------

void CVedAruDlg::OpenPlaybackFile(int fileSetFlag, const QString& path, unsigned interval) {
    playback_.OpenPlaybackFile(fileSetFlag, path.toStdString(), interval);
}

void CVedAruDlg::SetPlaybackInterval(unsigned interval) {
    playback_.SetPlaybackInterval(interval);
}

void CVedAruDlg::ClosePlaybackFiles() {
    playback_.ClosePlaybackFiles();
}

void CVedAruDlg::SetPlaybackStepObserver(std::function<void()> observer) {
    stepObserver_ = observer;
    player_.SetStepObserver(std::move(observer));
}

void CVedAruDlg::OnXtfTick() {
    if (stepObserver_)
        stepObserver_();
    if (!playback_.IsPlaying() || shuttingDown_)
        return;
    if (!pacer_.RealTime()) {
        // One packet a tick. The line's length is known once the ping is read: it comes from
        // the ping itself.
        if (const std::uint8_t* line = xtf_.ReadNextPing())
            ShowXtfLine(line);
        ShowPlaybackPosition();
        return;
    }
    // At a real-time rate: every ping whose record time has come, a bounded number a tick.
    constexpr int kMostPacketsPerTick = 256;
    const std::int64_t now = platform::ToEpochMs(platform::SystemClock().GetSystemTime()).value_or(0);
    for (int n = 0; n < kMostPacketsPerTick && !xtfEndPosted_; ++n) {
        if (pendingXtfLine_ == nullptr)
            pendingXtfLine_ = xtf_.ReadNextPing();
        if (pendingXtfLine_ == nullptr)
            continue; // another kind of packet, or the end (its notice is posted)
        if (!pacer_.Due(now, xtf_.LastPing().timeMs))
            break;
        ShowXtfLine(pendingXtfLine_);
        pendingXtfLine_ = nullptr;
    }
    ShowPlaybackPosition();
}

void CVedAruDlg::ShowXtfLine(const std::uint8_t* line) {
    displays_.RouteSonarLine(kSonarChannelHighFrequency, line, xtf_.LineLength(), XtfLineFacts(xtf_));
    ShowXtfRange();
}

CPlaybackPage* CVedAruDlg::PlaybackPage() const {
    return panel_ != nullptr ? panel_->PlaybackPage() : nullptr;
}

// Where the open file plays: the start of the ping or record shown last, 0 before the first.
std::uint64_t CVedAruDlg::PlaybackOffset() const {
    return playback_.XtfFileOpen() ? xtf_.LastPing().offset : player_.LastRecordOffset();
}

void CVedAruDlg::ShowPlaybackPosition() {
    CPlaybackPage* page = PlaybackPage();
    if (page == nullptr || !(playback_.XtfFileOpen() || playback_.ZorvFileOpen()))
        return;
    if (!timelineIndex_.Ready()) {
        page->ShowIndexing(timelineIndex_.BytesDone(), timelineIndex_.FileBytes());
        return;
    }
    const std::size_t total = timelineIndex_.Count();
    // Before the first ping read (an offset of 0), the first ping.
    const std::size_t ping = timelineIndex_.Find(PlaybackOffset());
    page->ShowPosition(ping, total, total > 0 ? timelineIndex_.At(ping).timeMs : 0, playback_.ZorvFileOpen());
}

void CVedAruDlg::SeekPlayback(std::size_t ping) {
    if (!(playback_.XtfFileOpen() || playback_.ZorvFileOpen()) || !timelineIndex_.Ready() ||
        ping >= timelineIndex_.Count())
        return;
    pacer_.Restart();
    if (playback_.ZorvFileOpen()) {
        player_.Seek(timelineIndex_.At(ping).offset);
        // Stopped, the record sought is shown at once; Play goes on after it.
        if (!playback_.IsPlaying())
            player_.StepOne();
        ShowPlaybackPosition();
        return;
    }
    xtf_.Seek(timelineIndex_.At(ping).offset);
    pendingXtfLine_ = nullptr;
    // Stopped, the ping sought is shown at once; Play goes on after it.
    if (!playback_.IsPlaying())
        if (const std::uint8_t* line = xtf_.ReadNextPing())
            ShowXtfLine(line);
    ShowPlaybackPosition();
}

void CVedAruDlg::StepPlayback(int by) {
    if (playback_.IsPlaying() || !timelineIndex_.Ready() || timelineIndex_.Count() == 0)
        return;
    // From the ping or record shown last; before any, a step forward shows the first.
    const bool shown = PlaybackOffset() != 0;
    const auto here = static_cast<std::int64_t>(timelineIndex_.Find(PlaybackOffset()));
    const std::int64_t target = std::clamp<std::int64_t>(
        shown ? here + by : 0, 0, static_cast<std::int64_t>(timelineIndex_.Count()) - 1);
    SeekPlayback(static_cast<std::size_t>(target));
}

void CVedAruDlg::SetPlaybackRate(double rate) {
    pacer_.SetRate(rate);
    pendingXtfLine_ = nullptr;
}

void CVedAruDlg::ShowXtfRange() {
    // The file's own range in the window title, not the last live one; set again only when it
    // changes, as a live range is.
    const auto range = static_cast<std::int32_t>(std::lround(xtf_.LastSlantRange()));
    if (range <= 0 || range == xtfRangeShown_)
        return;
    xtfRangeShown_ = range;
    SonarCaptionInfo info;
    info.range = range;
    displays_.SetSonarCaption(kSonarChannelHighFrequency, info);
}

namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool CVedAruDlg::OpenXtf(const std::string& path) {
    if (detector_ != nullptr)
        detector_->Restart(); // a file is a survey of its own
    xtfEndPosted_ = false;
    xtfRangeShown_ = 0;
    if (contacts_ != nullptr)
        contacts_->SetRecording(FileNameOf(path));
    pendingXtfLine_ = nullptr;
    const bool opened = xtf_.Open(path, [this] {
        if (!xtfEndPosted_) {
            xtfEndPosted_ = true;
            PostMessage(this, WM_PLAYBACK_DONE);
        }
    });
    if (opened)
        timelineIndex_.Start(path, [this] { PostMessage(this, WM_PLAYBACK_INDEXED); });
    else
        timelineIndex_.Cancel();
    if (PlaybackPage() != nullptr)
        PlaybackPage()->ShowNotice({});
    return opened;
}

void CVedAruDlg::ReopenXtf() {
    pendingXtfLine_ = nullptr;
    xtf_.Reopen();
}

void CVedAruDlg::CloseXtf() {
    if (detector_ != nullptr)
        detector_->Restart(); // the file's end: what the detector holds is proposed
    pendingXtfLine_ = nullptr;
    timelineIndex_.Cancel();
    xtf_.Close();
}

void CVedAruDlg::ReleaseXtf() {
    pendingXtfLine_ = nullptr;
    timelineIndex_.Cancel();
    xtf_.ReleaseBuffers();
    if (contacts_ != nullptr)
        contacts_->SetRecording({});
}

bool CVedAruDlg::OpenZorv(const std::string& path) {
    if (detector_ != nullptr)
        detector_->Restart(); // a file is a survey of its own
    // The same callback and queue as the live link's records.
    player_.Setup(inbox_.get(), &CLinkInbox::RecordCallback);
    player_.SetPacing(
        &pacer_, [] { return platform::ToEpochMs(platform::SystemClock().GetSystemTime()).value_or(0); });
    if (contacts_ != nullptr)
        contacts_->SetRecording(FileNameOf(path));
    const bool opened = player_.Open(path);
    if (opened)
        timelineIndex_.Start(path, [this] { PostMessage(this, WM_PLAYBACK_INDEXED); });
    else
        timelineIndex_.Cancel();
    return opened;
}

void CVedAruDlg::ReopenZorv() {
    player_.Reopen();
}

void CVedAruDlg::CloseZorv() {
    if (detector_ != nullptr)
        detector_->Restart(); // the file's end: what the detector holds is proposed
    timelineIndex_.Cancel();
    player_.Close();
}

void CVedAruDlg::ReleaseZorv() {
    timelineIndex_.Cancel();
    player_.Release();
    if (contacts_ != nullptr)
        contacts_->SetRecording({});
}

void CVedAruDlg::StartZorvTimer(unsigned ms) {
    pacer_.Restart();
    player_.StartTimer(ms);
}

void CVedAruDlg::StopZorvTimer() {
    player_.StopTimer();
}

void CVedAruDlg::StartXtfTimer(unsigned ms) {
    pacer_.Restart();
    SetTimer(TIMER_XTF_PLAYBACK, ms);
}

void CVedAruDlg::StopXtfTimer() {
    KillTimer(TIMER_XTF_PLAYBACK);
}

void CVedAruDlg::ShowTitle(PlaybackTitle title) {
    switch (title) {
    case PlaybackTitle::PlayingXtf:
        if (PlaybackPage() != nullptr)
            PlaybackPage()->ShowNotice({});
        SetWindowText(kPlayingXtfTitle);
        break;
    case PlaybackTitle::PlayingZorv:
        if (PlaybackPage() != nullptr)
            PlaybackPage()->ShowNotice({});
        SetWindowText(kPlayingZorvTitle);
        break;
    case PlaybackTitle::Idle:
        // Only over a playing title: an XTF stop finishes 200 ms late, and a title set meanwhile
        // (the recording title after a switch to Collect) stays.
        if (GetWindowText() == kPlayingXtfTitle || GetWindowText() == kPlayingZorvTitle)
            SetWindowText(kIdleTitle);
        break;
    }
}

void CVedAruDlg::Tell(const char* text) {
    Tell(QString::fromLatin1(text));
}

void CVedAruDlg::NotifyPage(unsigned message) {
    if (panel_ != nullptr)
        panel_->NotifyPage(CPanelTab::PAGE_PLAYBACK, message);
}

std::int64_t CVedAruDlg::NowSeconds() {
    return platform::ToEpochMs(platform::SystemClock().GetSystemTime()).value_or(0) / 1000;
}

void CVedAruDlg::After(unsigned ms, std::function<void()> then) {
    // Bound to the window: dropped with it.
    QTimer::singleShot(static_cast<int>(ms), this, std::move(then));
}
