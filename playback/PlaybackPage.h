#pragma once
// The "Playback" page of the console's panel, shown only in Playback mode: what to play (one
// file, or a set of files played one after another in case-insensitive order of their paths) and
// how fast. It shows the current file's folder, name and size and how many files of the set are
// left, hands each file to the console's playback engine and moves to the next file of the set
// whenever the console reports that a file has ended.
//
//     auto* page = new CPlaybackPage(console, panel);
//     page->SetPlaybackControl(&console, &console);  // the engine, and the window for its notices
//     page->Create();

#include "platform/Dialog.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class IConsole;

// The console's playback operations the page uses.
class IPlaybackControl {
public:
    virtual ~IPlaybackControl() = default;
    virtual void OpenPlaybackFile(int fileSetFlag, const QString& path, unsigned interval) = 0;
    virtual void SetPlaybackInterval(unsigned interval) = 0;
    virtual void ClosePlaybackFiles() = 0;
    // The timeline: go to ping `ping` (from 0) of the open file's index, playing or stopped;
    // one ping forward (1) or back (-1) while stopped; a real-time rate (0 for the speed list).
    virtual void SeekPlayback(std::size_t ping) = 0;
    virtual void StepPlayback(int by) = 0;
    virtual void SetPlaybackRate(double rate) = 0;
};

class CPlaybackPage : public CDialog {
    Q_OBJECT
public:
    static constexpr int IDC_CURRENT_PATH = 1101;
    static constexpr int IDC_FILE_SIZE = 1102;
    static constexpr int IDC_FILE_NAME = 1103;
    static constexpr int IDC_FILE_COUNT = 1104;
    static constexpr int IDC_SPEED = 1105;
    static constexpr int IDC_OPEN_FILE = 1106;
    static constexpr int IDC_OPEN_MULTIPLE = 1107;
    static constexpr int IDC_POSITION = 1108;
    static constexpr int IDC_POSITION_TEXT = 1109;
    static constexpr int IDC_STEP_BACK = 1110;
    static constexpr int IDC_STEP_FORWARD = 1111;
    static constexpr int IDC_RATE = 1112;
    static constexpr int IDC_NOTICE = 1113;

    // The real-time rates of the rate list after its first entry, "Speed List" (the fixed
    // periods); while one is chosen, playback steps every 10 ms and shows what is due.
    static constexpr double kRates[] = {1, 2, 5, 10};
    static constexpr unsigned kRealTimeInterval = 10;
    static const QString kEndOfFile;
    static const QString kEndOfSet;

    static constexpr int kMaxSetFiles = 50;
    static constexpr int kSpeedMedium = 2;
    static const QString kFilter;
    static const QString kNoFiles;

    static DialogTemplate PageTemplate();
    // Milliseconds between playback steps for a position of the speed list ("Fastest" 10 to
    // "Slowest" 100); "Medium" for anything else.
    static unsigned IntervalOf(int speed);

    // The console outlives the page.
    explicit CPlaybackPage(IConsole& console, QWidget* parent = nullptr);

    // Where the page's files go and where WM_PLAYBACK_SET_FINISHED is posted (the console).
    void SetPlaybackControl(IPlaybackControl* control, QObject* consoleWindow);

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

    // The operator's actions, as the buttons run them.
    void OnOpenFile();
    void OnOpenMultipleFiles();

    // The speed list's period, or kRealTimeInterval while a real-time rate is chosen.
    unsigned SelectedInterval() const;
    // 0 for the speed list, else the chosen rate.
    double SelectedRate() const;

    // The timeline, as the console reports it: the share of the file indexed so far; the
    // current ping (from 0) of total with its record time (UTC ms); a notice ("" clears it).
    void ShowIndexing(std::uint64_t done, std::uint64_t total);
    void ShowPosition(std::size_t ping, std::size_t total, std::int64_t timeMs, bool records = false);
    void ShowNotice(const QString& text);
    QString PositionText() const;
    QString NoticeText() const;
    int SliderPosition() const;
    int SliderMaximum() const;
    // A drag of the slider let go at position, as the slider reports it.
    void OnSliderReleased(int position);
    const QStringList& FileSet() const { return files_; }
    bool FileSetActive() const { return setActive_; }
    int NextIndex() const { return next_; }
    // The value labels' texts.
    QString CurrentPathText() const;
    QString FileSizeLabelText() const;
    QString FileNameText() const;
    QString FileCountText() const;

    const std::vector<unsigned>& Messages() const { return messages_; }
    IConsole& Console() const { return console_; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnNotify(int id, unsigned code) override;
    // Escape and Enter hide nothing: only the panel shows and hides its pages.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // Where the open dialogs start: the settings' record folder when it exists here, else "".
    QString StartFolder() const;
    // Fills the three file texts from path; false when the file cannot be opened for reading.
    bool ShowFile(const QString& path, const QString& countText);
    void PlayNext();

    IConsole& console_;
    IPlaybackControl* control_ = nullptr;
    QObject* consoleWindow_ = nullptr;
    QStringList files_;
    bool setActive_ = false;
    int next_ = 0;
    std::vector<unsigned> messages_;
};
