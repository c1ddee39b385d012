#pragma once
// The system report: parses the PLC's report texts (version, logging state, run list, modules,
// health) and shows one of four views in the console's "System Report Display" list. It also tells
// the sonar pages which sonars the PLC runs (after the first run list of a console run) and hands
// them the PLC's pulse-file names. Everything runs on the UI thread.

#include "monitor/ReportParser.h"

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

class CListCtrl;
class QObject;

// The console panel's two hooks to the sonar pages, by sonar device: 0 sub-bottom profiler,
// 1 low-frequency side scan, 2 high-frequency side scan.
class ISonarPageHooks {
public:
    virtual ~ISonarPageHooks() = default;
    virtual void SetPageDevice(int sonar, int device) = 0;
    virtual void RelayPulseFile(int sonar, const QString& name) = 0;
};

class CSystemReport {
public:
    // The views, by the numbers the console's report buttons ask for.
    static constexpr int VIEW_NONE = 0;
    static constexpr int VIEW_GENERAL = 1;
    static constexpr int VIEW_MODULES = 3;
    static constexpr int VIEW_RUNLIST = 4;
    static constexpr int VIEW_HEALTH = 7;

    // Report kinds, as the status message router numbers them.
    static constexpr int KIND_VERSION = 1;
    static constexpr int KIND_MODULES = 3;
    static constexpr int KIND_RUNLIST = 4;
    static constexpr int KIND_LOGGING = 5;
    static constexpr int KIND_HEALTH = 7;

    static constexpr int kSonarDevices = 3;

    // Once, when the console window initialises: its report list, its panel and the window that
    // gets the logging notices. All three outlive the report. The view becomes none.
    void Attach(CListCtrl* list, ISonarPageHooks* pages, QObject* console);

    // From the status message router; texts are valid for the call only.
    void OnReportMessage(int kind, const char* text);
    void OnPulseFileList(int device, const char* text);
    // From the console's report buttons: deletes the rows and builds the view (its columns only
    // when it differs from the one shown).
    void ShowView(int view);
    // When the console disconnects: the module list, the run list and the pulse-file lists go;
    // the version and logging values stay.
    void ClearLists();

    int CurrentView() const { return view_; }
    const std::string& VersionString() const { return version_; }
    const LoggingState& Logging() const { return logging_; }
    const std::vector<ModuleEntry>& ModuleList() const { return modules_; }
    const std::vector<RunListEntry>& RunList() const { return runList_; }
    bool PagesTold() const { return pagesTold_; }

    // The rows' texts of a view, column by column, as ShowView puts them into the list.
    std::vector<std::vector<QString>> ViewRows(int view) const;

    // For the console's checks of its wiring.
    CListCtrl* List() const { return list_; }
    ISonarPageHooks* Pages() const { return pages_; }
    QObject* ConsoleWindow() const { return console_; }
    int AttachCount() const { return attachCount_; }
    int ClearCount() const { return clearCount_; }
    // The kinds of the report texts handed in, in order, and the views asked for by ShowView.
    const std::vector<int>& KindsReceived() const { return kinds_; }
    const std::vector<int>& ViewsShown() const { return views_; }

private:
    void Build(int view);
    void Rebuild(int view); // only when that view is the one shown
    void PostLoggingNotice();

    CListCtrl* list_ = nullptr;
    ISonarPageHooks* pages_ = nullptr;
    QPointer<QObject> console_;
    int view_ = VIEW_NONE;
    std::string version_ = "No Version Loaded";
    LoggingState logging_{0, "-", 0.0f};
    std::vector<ModuleEntry> modules_;
    std::vector<RunListEntry> runList_;
    std::vector<std::string> pulseFiles_[kSonarDevices];
    bool pagesTold_ = false;

    int attachCount_ = 0;
    int clearCount_ = 0;
    std::vector<int> kinds_;
    std::vector<int> views_;
};
