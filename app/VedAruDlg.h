#pragma once
// The console: one window that lives for the whole run. It owns the link to the PLC (the remote
// client, the inbox of its two callbacks and the routers that empty it), the display windows, the
// panel of setup pages, the alarm window and the system report, and it holds the console's state:
// connected or not, the PLC logging or not, Collect or Playback mode, playing back or not.
//
// Life: construct it, run it (DoModal, or Create and show), and end it with "QUIT" or EndConsole.
// The window manager's close box does nothing; Escape neither.
//
//     CVedAruDlg console(app.Settings());
//     console.DoModal(); // until QUIT
//
// Every remote operation of IConsole is a guarded forward: while disconnected it sends nothing.

#include "app/DisplayManager.h"
#include "geo/NavHistory.h"
#include "imagery/DataScaler.h"
#include "link/Console.h"
#include "link/StatusRouter.h"
#include "monitor/SystemReport.h"
#include "platform/Dialog.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackIndex.h"
#include "playback/PlaybackPacer.h"
#include "playback/PlaybackPage.h"
#include "playback/XtfReader.h"
#include "playback/ZorvFilePlayer.h"
#include "ruskel/ZorvStatus.h"
#include "settings/ExtraSettings.h"

#include <QByteArray>
#include <QImage>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAlarmDlg;
class CWaterfallWindow;
class CContactDesk;
class CMapDesk;
class CDetectorDesk;
class CColorLabel;
class CConfigFile;
class CDataRecordRouter;
class CLampStatic;
class CLinkInbox;
class CLinkWorker;
class CPanelTab;
class CShadeButton;
class CVeskRemoteClient;
struct VedAruConfig;

class CVedAruDlg : public CDialog,
                   public IConsole,
                   public IPlaybackControl,
                   private IStatusRouting,
                   private IPlaybackHost {
    Q_OBJECT
public:
    // Timers of the console window.
    static constexpr unsigned TIMER_CLOCK = 1;
    static constexpr unsigned TIMER_XTF_PLAYBACK = 2;
    static constexpr unsigned TIMER_ALARM_SOUND = 3;
    static constexpr unsigned TIMER_REPORT_REFRESH = 4;
    static constexpr unsigned TIMER_RECONNECT = 5;
    // After a loss of the link the operator did not ask for, the next connect after this long.
    static constexpr unsigned kReconnectIntervalMs = 3000;
    static constexpr unsigned kClockIntervalMs = 1000;
    static constexpr unsigned kAlarmSoundIntervalMs = 2000;
    static constexpr unsigned kAlarmBlinkMs = 50;

    // The context menu's command that opens the About box.
    static constexpr int IDM_ABOUTBOX = 16;
    // Its "Propose Contacts" choices: the detector off, or on at a low, middle or high sensitivity.
    static constexpr int IDM_DETECT_OFF = 32;
    static constexpr int IDM_DETECT_FEW = 33;
    static constexpr int IDM_DETECT_SOME = 34;
    static constexpr int IDM_DETECT_MANY = 35;

    static constexpr int MODE_COLLECT = 0;
    static constexpr int MODE_PLAYBACK = 1;
    static constexpr int SIZE_FULL = 0;
    static constexpr int SIZE_MEDIUM = 1;
    static constexpr int SIZE_SMALL = 2;

    static const QString kIdleTitle;
    static const QString kRecordingTitle;
    static const QString kPlayingXtfTitle;
    static const QString kPlayingZorvTitle;

    // The settings object outlives the console.
    explicit CVedAruDlg(CConfigFile& settings, QWidget* parent = nullptr);
    ~CVedAruDlg() override;

    // The shutdown, without asking: what "QUIT" does after its question, and what the stop
    // signals do. Runs once; afterwards pending link messages are no longer handled.
    void EndConsole();
    bool IsShuttingDown() const { return shuttingDown_; }

    // --- IConsole ---
    bool ConnectToPlc(const QString& address, unsigned port, Answer answer = {}) override;
    bool DisconnectFromPlc() override;
    bool IsConnected() const override { return connected_; }
    // Trying the PLC again every few seconds after a loss of the link.
    bool IsReconnecting() const { return reconnecting_; }
    // For tests that restart a PLC: the time between two tries.
    void SetReconnectInterval(unsigned ms) { reconnectIntervalMs_ = ms; }
    // Nothing waits on the link's thread: no connect or request under way, no answer on its way.
    bool LinkIdle() const;
    void SetTimeSync(bool on) override;
    void SetReportRefresh(int on, unsigned seconds) override;
    void RefreshReports() override;

    void Subscribe(int device, std::uint32_t recordType, Answer answer) override;
    void Unsubscribe(int device, std::uint32_t recordType, Answer answer) override;
    bool PingEnable(int device, bool on) override;
    bool SetRange(int device, float metres) override;
    bool TxPower(int device, float percent) override;
    bool RxGain(int device, int gain) override;
    bool SetDuration(int device, float milliseconds) override;
    bool SetPulse(int device, const char* pulseFile) override;
    bool GetPulseFiles(int device) override;
    bool Logging(bool on) override;
    bool LoggingSetup(std::uint32_t maxFileSizeMB, std::uint32_t overlapRecords) override;
    bool SetPath(const char* folder) override;
    bool Shutdown(int osToo) override;
    bool Alarm(int code, int action) override;
    bool AutoHealthCheck(bool on, std::uint32_t seconds) override;
    bool ReportAlarms() override;
    bool Report() override;
    bool RunList() override;
    bool Modules() override;
    bool Version() override;
    bool Health() override;

    void EnableScaling(int channel, int state) override;
    void ResetScaling(int channel) override;

    // The lamp beside "Alarm/Status" and the repeating alarm sound, counted: the first raise
    // starts both, the lowering that brings the count back to 0 stops both.
    void RaiseAlarmIndicator() override;
    void LowerAlarmIndicator() override;
    void ResetAlarmIndicator() override;

    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override;
    CConfigFile& Settings() override { return settings_; }
    // The newer windows' and subsystems' settings (VedAruExtras.cfg beside the settings file),
    // loaded with the console and saved when it ends.
    CExtraSettings& Extras() { return extras_; }
    // The contact list, its files and the Contacts window; null before OnInitDialog.
    CContactDesk* Contacts() const { return contacts_.get(); }
    // The Map window and its line sink; null before OnInitDialog.
    CMapDesk* Map() const { return map_.get(); }
    CDetectorDesk* Detector() const { return detector_.get(); }

    // --- Playback (IPlaybackControl), for the playback page ---
    // By the path's extension: ".xtf" to the XTF reader, ".szorv" to the record-file player.
    void OpenPlaybackFile(int fileSetFlag, const QString& path, unsigned interval) override;
    void SetPlaybackInterval(unsigned interval) override;
    void ClosePlaybackFiles() override;
    // The XTF file's timeline, from its index.
    void SeekPlayback(std::size_t ping) override;
    void StepPlayback(int by) override;
    void SetPlaybackRate(double rate) override;
    const CPlaybackIndex& TimelineIndex() const { return timelineIndex_; }
    const CPlaybackEngine& Playback() const { return playback_; }
    const CXtfReader& XtfReader() const { return xtf_; }
    const CZorvFilePlayer& RecordPlayer() const { return player_; }
    // Called at the start of every playback step of either kind, for measuring the pace.
    void SetPlaybackStepObserver(std::function<void()> observer);

    // --- State, for the pages and for tests ---
    bool IsRecording() const { return recording_; }
    int Mode() const { return mode_; }
    bool IsPlaying() const { return playback_.IsPlaying(); }
    bool TimeSync() const { return timeSync_; }
    int AlarmCount() const { return alarmCount_; }
    int WindowSizeState() const { return sizeState_; }
    bool IsDisplayOpen(int index) const;
    bool IsAlarmWindowShown() const { return alarmShown_; }
    // The scalers a scaling channel switches and restarts: 0 the sub-bottom profiler's, 1 the
    // two low-frequency ones, 2 the two high-frequency ones; none for any other channel.
    std::vector<CDataScaler*> ScalersOf(int channel);
    // The lamp control id of the report shown, 0 before the first.
    int CurrentReportLamp() const { return currentReportLamp_; }
    const QString& ClockText() const { return clockText_; }
    const QString& ElapsedText() const { return elapsedText_; }

    CPanelTab* Panel() const { return panel_; }
    CDisplayManager& Displays() { return displays_; }
    // The vehicle's recent fixes, from every navigation record the router passes on.
    const geo::NavHistory& NavHistory() const { return navHistory_; }
    CAlarmDlg* AlarmWindow() const { return alarm_.get(); }
    CSystemReport& SystemReport() { return report_; }
    CShadeButton* Button(int id) const;
    CLampStatic* Lamp(int id) const;

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(unsigned id) override;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnNotify(int id, unsigned code) override;
    void OnSysCommand(int id) override;
    void CheckDetectorChoice();
    // Neither the close box, Escape nor Enter ends the console: only "QUIT".
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct VedAruDlgTestPeer;

    // IStatusRouting (RaiseAlarmIndicator is IConsole's).
    void OnReportMessage(int kind, const char* text) override;
    void OnPulseFileList(int device, const char* text) override;
    void OnAlarmMessage(const char* text, tagEMODE mode, int code, const tagRECORDTIME& time) override;
    void ShowShutdownNotice() override;

    // Start-up steps.
    void PrepareControls();
    void RestoreLayout();

    // Buttons and timers.
    void OnRecord();
    void OnStop();
    void OnQuit();
    void OnMute();
    void OnView();
    void OnModeChange();
    void OnDisplayToggle(int index);
    void OnContactsToggle();
    void OnMapToggle();
    void OnGeneral();
    void OnReportView(int lampId, int view);
    void SelectReport(int lampId, int view);
    void OnShrink();
    void OnGrow();
    void OnClockTick();
    void OnXtfTick();
    void ShowXtfLine(const std::uint8_t* line);
    void ShowXtfRange();
    // The Playback page's slider and text from the index and the last ping read.
    void ShowPlaybackPosition();
    std::uint64_t PlaybackOffset() const;
    CPlaybackPage* PlaybackPage() const;

    // IPlaybackHost: the readers, the XTF timer and the window's titles for the playback engine.
    bool OpenXtf(const std::string& path) override;
    void ReopenXtf() override;
    void CloseXtf() override;
    void ReleaseXtf() override;
    bool OpenZorv(const std::string& path) override;
    void ReopenZorv() override;
    void CloseZorv() override;
    void ReleaseZorv() override;
    void StartZorvTimer(unsigned ms) override;
    void StopZorvTimer() override;
    void StartXtfTimer(unsigned ms) override;
    void StopXtfTimer() override;
    void ShowTitle(PlaybackTitle title) override;
    void Tell(const char* text) override;
    void NotifyPage(unsigned message) override;
    std::int64_t NowSeconds() override;
    void After(unsigned ms, std::function<void()> then) override;

    // Height of the client area that makes the whole window as high as the size marker.
    int MarkerClientHeight(int markerId) const;
    void ApplySizeState(int state);
    // A request to the PLC, queued behind the others on the link's thread; false (nothing sent)
    // while not connected. answer, when given, runs on this thread if the link is still the one
    // it was asked on.
    bool Request(std::function<bool(CVeskRemoteClient&)> call, Answer answer = {});
    void BeginConnect(Answer answer);
    void OnConnected(unsigned generation, bool up, const Answer& answer);
    // Stops the link's thread and the client, in that order's safe form (no callback after it).
    void StopLink();
    // An event of code 15: the PLC asks the console to go, or the link was lost.
    void OnLinkEnded();
    // What a disconnect does to the console's state, once the client is down.
    void Disconnected();
    void StopReconnecting();
    void OnReconnectTick();
    int Ask(const QString& question);
    void Tell(const QString& text);
    void StoreConsoleSettings();
    // The three waterfall windows, none before they are made.
    std::vector<CWaterfallWindow*> Waterfalls() const;

    CConfigFile& settings_;
    VedAruConfig& record_;
    CExtraSettings extras_;

    // The link. The inbox comes first and the client last, so a callback never finds its queues
    // gone: the client stops calling back before the inbox and its lock are destroyed.
    std::unique_ptr<CLinkInbox> inbox_;
    CZorvStatus statusDecoder_;
    CDataScaler hf1_, hf2_, lf1_, lf2_, sbp_;
    CDisplayManager displays_;
    geo::NavHistory navHistory_;
    std::unique_ptr<CDataRecordRouter> router_;
    CStatusRouter statusRouter_;
    CSystemReport report_;
    std::unique_ptr<CAlarmDlg> alarm_;
    std::unique_ptr<CContactDesk> contacts_;
    std::unique_ptr<CMapDesk> map_;
    std::unique_ptr<CDetectorDesk> detector_; // after the contacts: it adds to their list
    std::unique_ptr<CVeskRemoteClient> client_;
    // Declared after the client, so it goes first: its jobs call the client.
    std::unique_ptr<CLinkWorker> worker_;
    // Every connect and every end of a link counts one up: answers of an older link are dropped,
    // and a connect that comes up after its link was given up closes again.
    std::atomic<unsigned> linkGeneration_{0};
    // Counts the operator's ends of a link and every connect: the answers of requests asked
    // before are dropped. A loss does not count: the request it failed still gets its box.
    unsigned answersGeneration_ = 0;

    // The recorded-file readers and the playback state.
    CXtfReader xtf_;
    CZorvFilePlayer player_;
    CPlaybackEngine playback_{*this};
    bool xtfEndPosted_ = false;      // one end notice in flight at a time
    std::int32_t xtfRangeShown_ = 0; // metres in the HF title from the XTF file, 0 none yet
    CPlaybackPacer pacer_;
    // At a real-time rate: the line read but not yet due (the reader's, valid until it reads on).
    const std::uint8_t* pendingXtfLine_ = nullptr;
    std::function<void()> stepObserver_;

    CPanelTab* panel_ = nullptr; // a control of the window
    QImage logo_;
    QByteArray alarmWave_;
    QSize fullSize_;

    // State
    bool connected_ = false;
    bool connecting_ = false;      // a Connect waits on the link's thread
    bool reconnecting_ = false;    // after a loss the operator did not ask for
    bool connectedBefore_ = false; // some connect of this run has succeeded
    bool plcShutDown_ = false;     // the PLC announced its shutdown on this link
    QString plcAddress_;           // where the last connect went, for the retries
    unsigned plcPort_ = 0;
    unsigned reconnectIntervalMs_ = kReconnectIntervalMs;
    bool recording_ = false;
    int mode_ = MODE_COLLECT;
    bool timeSync_ = false;
    std::int64_t currentTime_ = 0; // calendar seconds
    std::array<std::uint8_t, CDisplayManager::kDisplayCount> displayOpen_{};
    int sizeState_ = SIZE_FULL;
    int currentReportLamp_ = 0;
    int alarmCount_ = 0;
    bool alarmShown_ = false;
    // Its worker posts to this window: stopped first when the console ends.
    CPlaybackIndex timelineIndex_;
    bool shuttingDown_ = false;
    QString clockText_;
    QString elapsedText_;
};
