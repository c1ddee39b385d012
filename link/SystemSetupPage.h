#pragma once
// The "Setup" page of the console's panel: the PLC's address and port with Connect and
// Disconnect, the time and report options, the PLC's logging options and its shutdown. Its values
// live in the settings record (plcAddress to recordFolder); it acts through the console.
//
//     auto* page = new CSystemSetupPage(console, panel);
//     page->Create();                          // loads the settings file, fills the page
//     PostMessage(page, WM_PLC_DISCONNECT);    // disconnects as its button does
//     delete page;                             // saves once (or DestroyWindow(), then delete)

#include "platform/Dialog.h"

#include <cstdint>

class CConfigFile;
class CLampStatic;
class IConsole;

class CSystemSetupPage : public CDialog {
    Q_OBJECT
public:
    // Control ids of template IDD_SYSTEM_SETUP.
    static constexpr int IDC_PLC_ADDRESS = 1003;
    static constexpr int IDC_PLC_PORT = 1004;
    static constexpr int IDC_CONNECT = 1005;
    static constexpr int IDC_DISCONNECT = 1006;
    static constexpr int IDC_LINK_LAMP = 1007;
    static constexpr int IDC_TIME_SYNC = 1008;
    static constexpr int IDC_AUTO_SYNC = 1009;
    static constexpr int IDC_REPORT_REFRESH = 1010;
    static constexpr int IDC_REFRESH_SECONDS = 1011;
    static constexpr int IDC_MAX_FILE_SIZE = 1012;
    static constexpr int IDC_LOGGING_OVERLAP = 1013;
    static constexpr int IDC_RECORD_FOLDER = 1014;
    static constexpr int IDC_UPDATE_LOGGING = 1015;
    static constexpr int IDC_SHUTDOWN = 1016;

    // The wait between the shutdown request and the disconnect, so the request leaves first.
    static constexpr unsigned TIMER_SHUTDOWN_WAIT = 1;
    static constexpr unsigned kShutdownWaitMs = 200;
    static constexpr unsigned kRetryBlinkMs = 500;

    static DialogTemplate PageTemplate();

    // The console outlives the page; the settings object is taken from it here, as the page
    // still saves into it when it ends.
    explicit CSystemSetupPage(IConsole& console, QWidget* parent = nullptr);
    ~CSystemSetupPage() override;

    // Copies the page into the settings record (plcAddress to recordFolder) and writes the
    // settings file. Runs by itself after a successful connect and once when the page ends
    // (DestroyWindow or delete, whichever comes first).
    void Save();

    CLampStatic* LinkLamp() const;

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(unsigned id) override;
    void OnDestroy() override;

private:
    std::uint32_t ReadAddress() const;
    void OnConnect();
    void OnDisconnect();
    void ShowLinkUp();   // green; the report refresh as the page holds it
    void ShowLinkDown(); // red
    void OnTimeSync();
    void OnAutoSync();
    void OnReportRefresh();
    void OnUpdateLogging();
    void OnShutdown();
    void SaveAtEnd();

    IConsole& console_;
    CConfigFile& settings_;

    std::uint32_t plcAddress_ = 0;
    std::uint32_t plcPort_ = 0;
    std::uint32_t timeSync_ = 0;
    std::uint32_t autoSync_ = 0;
    std::uint32_t refreshOn_ = 0;
    std::uint32_t refreshSeconds_ = 0;
    std::uint32_t maxFileSizeMB_ = 0;
    std::uint32_t loggingOverlap_ = 0;
    QString recordFolder_;
    bool savedAtEnd_ = false;
};
