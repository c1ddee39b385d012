#pragma once
// The system report: parses the PLC's report texts (version, logging state, run list, modules,
// health) and shows one of four views in the console's "System Report Display" list. It also tells
// the sonar pages which sonars the PLC runs and hands them the PLC's pulse-file names.
//
// A shell: the parsing and the views come later. For now it is attached like the finished report
// and keeps every call the console and the status message router make, so routing can be checked.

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

    struct Text {
        int key; // the report kind, or the pulse-file list's device
        std::string text;
    };

    // Once, when the console window initialises: its report list, its panel and the window that
    // gets the logging notices. All three outlive the report.
    void Attach(CListCtrl* list, ISonarPageHooks* pages, QObject* console);

    // From the status message router; texts are valid for the call only.
    void OnReportMessage(int kind, const char* text);
    void OnPulseFileList(int device, const char* text);
    // From the console's report buttons.
    void ShowView(int view);
    // When the console disconnects.
    void ClearLists();

    CListCtrl* List() const { return list_; }
    ISonarPageHooks* Pages() const { return pages_; }
    QObject* ConsoleWindow() const { return console_; }
    int AttachCount() const { return attachCount_; }
    const std::vector<Text>& Reports() const { return reports_; }
    const std::vector<Text>& PulseFileLists() const { return pulseFileLists_; }
    const std::vector<int>& ViewsShown() const { return views_; }
    int ClearCount() const { return clearCount_; }

private:
    CListCtrl* list_ = nullptr;
    ISonarPageHooks* pages_ = nullptr;
    QPointer<QObject> console_;
    int attachCount_ = 0;
    std::vector<Text> reports_;
    std::vector<Text> pulseFileLists_;
    std::vector<int> views_;
    int clearCount_ = 0;
};
