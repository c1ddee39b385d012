#pragma once
// The display launcher: the eight display windows, made once at start-up (hidden), shown and hidden
// by the console's display toggles, placed from and into the settings record, and destroyed once
// at shutdown. It is also where the data record router's output goes (IDisplayRouting).
//
// Windows by index, the order of the toggles and of displayOpen in the settings record:
//   0 high-frequency side scan  1 low-frequency side scan  2 sub-bottom profiler
//   3 attitudes  4 depth  5 heading  6 position list  7 data table

#include "link/DisplayRouting.h"

#include <QRect>
#include <array>
#include <memory>
#include <vector>

class CAttitudeSeriesDlg;
class CConfigFile;
class CDataTableDlg;
class CDepthSeriesDlg;
class CDialog;
class CHeadingDlg;
class CPositionDlg;
class CSbpDisplayDlg;
class CTimeSeriesGraph;
class CWaterfallDlg;

class CDisplayManager : public IDisplayRouting {
public:
    static constexpr int kDisplayCount = 8;
    static constexpr int DISPLAY_SSS_HF = 0;
    static constexpr int DISPLAY_SSS_LF = 1;
    static constexpr int DISPLAY_SBP = 2;
    static constexpr int DISPLAY_ATTITUDES = 3;
    static constexpr int DISPLAY_DEPTH = 4;
    static constexpr int DISPLAY_HEADING = 5;
    static constexpr int DISPLAY_POSITION = 6;
    static constexpr int DISPLAY_DATA_TABLE = 7;

    // The settings object outlives the manager.
    explicit CDisplayManager(CConfigFile& settings);
    ~CDisplayManager() override;
    CDisplayManager(const CDisplayManager&) = delete;
    CDisplayManager& operator=(const CDisplayManager&) = delete;

    // Makes the eight windows (all or none), gives the sonar windows their kinds, creates each
    // from its template, sets the titles and restores the positions. False when they exist
    // already or one could not be made.
    bool CreateDisplays();
    // The two strip charts of the attitude window, owned by the application so their histories
    // outlive the window; given before CreateDisplays. Without them the manager uses its own.
    void UseAttitudeCharts(CTimeSeriesGraph* first, CTimeSeriesGraph* second);
    bool IsCreated() const { return windows_[0] != nullptr; }
    // False for an index out of range or before CreateDisplays.
    bool ShowDisplay(int index);
    bool HideDisplay(int index);
    // Loads the settings file and moves the five navigation windows to their stored top-left
    // corners, keeping their sizes (the sonar windows place themselves).
    void RestorePositions();
    // The windows without a stored place (a side-scan or profiler window with no rectangle, a
    // navigation window at its default corner, as a new settings file has them) go into a
    // cascade beside the console's frame on the primary screen; stored places win.
    // Other windows without a place of their own (the contacts, the map) join the cascade after
    // these, in the order given.
    void CascadeUnplaced(const QRect& console, const std::vector<CDialog*>& others = {});
    // The top-left corners of the five navigation windows into the settings record.
    void StorePositions();
    // StorePositions, then each window in index order ends (the sonar windows release their
    // images first) and is deleted.
    void CloseDisplays();

    CDialog* Display(int index) const;
    CWaterfallDlg* HighFrequency() const { return hf_; }
    CWaterfallDlg* LowFrequency() const { return lf_; }
    CSbpDisplayDlg* SubBottom() const { return sbp_; }
    CAttitudeSeriesDlg* Attitudes() const { return attitudes_; }
    CDepthSeriesDlg* Depth() const { return depth_; }
    CHeadingDlg* Heading() const { return heading_; }
    CPositionDlg* Positions() const { return positions_; }
    CDataTableDlg* DataTable() const { return table_; }

    // IDisplayRouting: channel 0 the high-frequency window, 1 the low-frequency one, 2 the
    // sub-bottom profiler's; navigation to attitudes, depth, position list (with the time block),
    // heading and data table, in this order.
    // Each sonar line goes to its window, then to every sink added, in that order.
    bool RouteSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                        const geo::LineFacts& facts) override;
    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override;
    void RouteNavigation(const std::uint8_t* payload, const std::uint8_t* timeBlock,
                         const std::uint8_t* navBlock) override;

    // Whether the lines routed from now on are played back (true) or live. Where the two meet in
    // a waterfall one separator line goes in first, at most 32 dashes of the lowest and highest
    // value across, so that no brightness, contrast or palette can make it read as seabed.
    void SetLinesPlayed(bool played) { linesPlayed_ = played; }
    bool LinesPlayed() const { return linesPlayed_; }
    static std::vector<std::uint8_t> SeparatorLine(std::uint32_t count);
    // Sinks of every sonar line with its facts, borrowed; each at most once.
    void AddSonarLineSink(ISonarLineSink* sink);
    void RemoveSonarLineSink(ISonarLineSink* sink);

private:
    void Forget();
    void ShowSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                       const geo::LineFacts& facts);

    bool linesPlayed_ = false;
    // Per sonar channel: whether its window has shown a line, and whether the last was played.
    std::array<bool, 3> shownLine_{};
    std::array<bool, 3> lastPlayed_{};

    CConfigFile& settings_;
    std::array<std::unique_ptr<CDialog>, kDisplayCount> windows_;
    CWaterfallDlg* hf_ = nullptr;
    CWaterfallDlg* lf_ = nullptr;
    CSbpDisplayDlg* sbp_ = nullptr;
    std::unique_ptr<CTimeSeriesGraph> ownCharts_[2];
    CTimeSeriesGraph* charts_[2] = {nullptr, nullptr};
    CAttitudeSeriesDlg* attitudes_ = nullptr;
    CDepthSeriesDlg* depth_ = nullptr;
    CHeadingDlg* heading_ = nullptr;
    CPositionDlg* positions_ = nullptr;
    CDataTableDlg* table_ = nullptr;
    std::vector<ISonarLineSink*> sinks_;
};
