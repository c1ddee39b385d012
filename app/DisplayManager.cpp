#include "app/DisplayManager.h"

#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "nav/TimeSeriesGraph.h"
#include "platform/ScreenPlacement.h"
#include "platform/WindowCascade.h"
#include "settings/ConfigFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <new>
#include <vector>

CDisplayManager::CDisplayManager(CConfigFile& settings) : settings_(settings) {}

CDisplayManager::~CDisplayManager() {
    CloseDisplays();
}

void CDisplayManager::UseAttitudeCharts(CTimeSeriesGraph* first, CTimeSeriesGraph* second) {
    if (!IsCreated()) {
        charts_[0] = first;
        charts_[1] = second;
    }
}

bool CDisplayManager::CreateDisplays() {
    if (IsCreated())
        return false;
    std::array<std::unique_ptr<CDialog>, kDisplayCount> windows;
    CWaterfallDlg* hf = nullptr;
    CWaterfallDlg* lf = nullptr;
    CSbpDisplayDlg* sbp = nullptr;
    try {
        // Every window has the desktop for its parent (the heading window none at all, which on
        // this platform is the same).
        auto hfWindow = std::make_unique<CWaterfallDlg>(settings_);
        auto lfWindow = std::make_unique<CWaterfallDlg>(settings_);
        auto sbpWindow = std::make_unique<CSbpDisplayDlg>(settings_);
        for (int c = 0; c < 2; ++c)
            if (charts_[c] == nullptr) {
                ownCharts_[c] = std::make_unique<CTimeSeriesGraph>();
                charts_[c] = ownCharts_[c].get();
            }
        hf = hfWindow.get();
        lf = lfWindow.get();
        sbp = sbpWindow.get();
        windows = {std::move(hfWindow),
                   std::move(lfWindow),
                   std::move(sbpWindow),
                   std::make_unique<CAttitudeSeriesDlg>(settings_, *charts_[0], *charts_[1]),
                   std::make_unique<CDepthSeriesDlg>(settings_),
                   std::make_unique<CHeadingDlg>(),
                   std::make_unique<CPositionDlg>(settings_),
                   std::make_unique<CDataTableDlg>()};
    } catch (const std::bad_alloc&) {
        return false; // the ones made so far go with the locals
    }
    windows_ = std::move(windows);
    hf_ = hf;
    lf_ = lf;
    sbp_ = sbp;
    attitudes_ = static_cast<CAttitudeSeriesDlg*>(windows_[DISPLAY_ATTITUDES].get());
    depth_ = static_cast<CDepthSeriesDlg*>(windows_[DISPLAY_DEPTH].get());
    heading_ = static_cast<CHeadingDlg*>(windows_[DISPLAY_HEADING].get());
    positions_ = static_cast<CPositionDlg*>(windows_[DISPLAY_POSITION].get());
    table_ = static_cast<CDataTableDlg*>(windows_[DISPLAY_DATA_TABLE].get());

    // The side-scan kinds go in before the windows are built: they pick the settings group (the
    // profiler window has a group of its own).
    hf_->SetKind(0);
    lf_->SetKind(1);
    for (const std::unique_ptr<CDialog>& window : windows_)
        window->Create();
    hf_->SetWindowText(QStringLiteral("High Frequency Side Scan Display"));
    lf_->SetWindowText(QStringLiteral("Low Frequency Side Scan Display"));
    sbp_->SetWindowText(QStringLiteral("Sub Bottom Profiler Display"));
    attitudes_->SetWindowText(QStringLiteral("Attitude Time Series Display"));
    RestorePositions();
    return true;
}

bool CDisplayManager::ShowDisplay(int index) {
    CDialog* window = Display(index);
    if (window == nullptr)
        return false;
    window->ShowWindow(SW_SHOW);
    return true;
}

bool CDisplayManager::HideDisplay(int index) {
    CDialog* window = Display(index);
    if (window == nullptr)
        return false;
    window->ShowWindow(SW_HIDE);
    return true;
}

void CDisplayManager::RestorePositions() {
    if (!IsCreated())
        return;
    settings_.Load();
    const VedAruConfig& r = settings_.Record();
    // Packed fields: read by value. A corner off every screen comes back onto the primary one.
    const auto place = [](CDialog* window, std::int32_t left, std::int32_t top) {
        window->SetWindowPos(
            platform::PlacedOnAScreen(QPoint(left, top), window->GetWindowRect().size()).topLeft());
    };
    place(attitudes_, r.attitudeLeft, r.attitudeTop);
    place(depth_, r.depthLeft, r.depthTop);
    place(heading_, r.headingLeft, r.headingTop);
    place(positions_, r.positionLeft, r.positionTop);
    place(table_, r.tableLeft, r.tableTop);
}

void CDisplayManager::CascadeUnplaced(const QRect& console, const std::vector<CDialog*>& others) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!IsCreated() || screen == nullptr)
        return;
    // Packed fields: read by value.
    const VedAruConfig r = settings_.Record();
    const VedAruConfig defaults = CConfigFile::DefaultRecord();
    const auto atDefault = [](std::int32_t left, std::int32_t top, std::int32_t defaultLeft,
                              std::int32_t defaultTop) { return left == defaultLeft && top == defaultTop; };
    const bool unplaced[kDisplayCount] = {
        !CWaterfallWindow::HasStoredPlace(r.hfWaterfall),
        !CWaterfallWindow::HasStoredPlace(r.lfWaterfall),
        !CWaterfallWindow::HasStoredPlace(r.sbpWaterfall),
        atDefault(r.attitudeLeft, r.attitudeTop, defaults.attitudeLeft, defaults.attitudeTop),
        atDefault(r.depthLeft, r.depthTop, defaults.depthLeft, defaults.depthTop),
        atDefault(r.headingLeft, r.headingTop, defaults.headingLeft, defaults.headingTop),
        atDefault(r.positionLeft, r.positionTop, defaults.positionLeft, defaults.positionTop),
        atDefault(r.tableLeft, r.tableTop, defaults.tableLeft, defaults.tableTop),
    };
    std::vector<CDialog*> cascade;
    for (int i = 0; i < kDisplayCount; ++i)
        if (unplaced[i])
            cascade.push_back(windows_[i].get());
    for (CDialog* other : others)
        if (other != nullptr)
            cascade.push_back(other);
    std::vector<QSize> sizes;
    for (const CDialog* window : cascade) {
        QSize size = window->GetWindowRect().size();
        // Before its first showing a window has no frame yet: leave room for the title bar.
        if (window->frameGeometry().size() == window->size())
            size += QSize(0, platform::kCascadeStep);
        sizes.push_back(size);
    }
    const QRect free =
        screen->availableGeometry().isEmpty() ? screen->geometry() : screen->availableGeometry();
    const std::vector<QRect> frames = platform::CascadeBeside(free, console, sizes);
    for (std::size_t k = 0; k < frames.size() && k < cascade.size(); ++k)
        cascade[k]->SetWindowPos(frames[k].topLeft());
}

void CDisplayManager::StorePositions() {
    if (!IsCreated())
        return;
    VedAruConfig& r = settings_.Record();
    const QPoint attitudes = attitudes_->GetWindowRect().topLeft();
    const QPoint depth = depth_->GetWindowRect().topLeft();
    const QPoint heading = heading_->GetWindowRect().topLeft();
    const QPoint positions = positions_->GetWindowRect().topLeft();
    const QPoint table = table_->GetWindowRect().topLeft();
    r.attitudeLeft = attitudes.x();
    r.attitudeTop = attitudes.y();
    r.depthLeft = depth.x();
    r.depthTop = depth.y();
    r.headingLeft = heading.x();
    r.headingTop = heading.y();
    r.positionLeft = positions.x();
    r.positionTop = positions.y();
    r.tableLeft = table.x();
    r.tableTop = table.y();
}

void CDisplayManager::CloseDisplays() {
    if (!IsCreated())
        return;
    StorePositions();
    for (int i = 0; i < kDisplayCount; ++i) {
        if (i == DISPLAY_SSS_HF)
            hf_->ReleaseImage();
        else if (i == DISPLAY_SSS_LF)
            lf_->ReleaseImage();
        else if (i == DISPLAY_SBP)
            sbp_->ReleaseImage();
        windows_[i]->DestroyWindow();
        windows_[i].reset();
    }
    Forget();
}

CDialog* CDisplayManager::Display(int index) const {
    return index >= 0 && index < kDisplayCount ? windows_[index].get() : nullptr;
}

std::vector<std::uint8_t> CDisplayManager::SeparatorLine(std::uint32_t count) {
    std::vector<std::uint8_t> line(count);
    const std::uint32_t dash = std::max<std::uint32_t>(1, count / 32);
    for (std::uint32_t i = 0; i < count; ++i)
        line[i] = (i / dash) % 2 == 0 ? 255 : 0;
    return line;
}

bool CDisplayManager::RouteSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                                     const geo::LineFacts& facts) {
    if (IsCreated()) {
        if (channel >= 0 && channel < static_cast<int>(shownLine_.size()) && count > 0) {
            const auto c = static_cast<std::size_t>(channel);
            if (shownLine_[c] && lastPlayed_[c] != linesPlayed_) {
                lastPlayed_[c] = linesPlayed_;
                // The separator is no ping: it carries no facts, and no sink sees it.
                const std::vector<std::uint8_t> separator = SeparatorLine(count);
                ShowSonarLine(channel, separator.data(), count, geo::LineFacts{});
            }
            shownLine_[c] = true;
            lastPlayed_[c] = linesPlayed_;
        }
        ShowSonarLine(channel, bytes, count, facts);
    }
    for (ISonarLineSink* sink : sinks_)
        sink->OnSonarLine(channel, bytes, count, facts);
    return true;
}

void CDisplayManager::ShowSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                                    const geo::LineFacts& facts) {
    switch (channel) {
    case kSonarChannelHighFrequency:
        hf_->Update(bytes, count, facts);
        break;
    case kSonarChannelLowFrequency:
        lf_->Update(bytes, count, facts);
        break;
    case kSonarChannelSubBottom:
        sbp_->Update(bytes, count, facts);
        break;
    default:
        break;
    }
}

void CDisplayManager::AddSonarLineSink(ISonarLineSink* sink) {
    if (sink != nullptr && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end())
        sinks_.push_back(sink);
}

void CDisplayManager::RemoveSonarLineSink(ISonarLineSink* sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void CDisplayManager::SetSonarCaption(int channel, const SonarCaptionInfo& info) {
    const QString caption = FormatSonarCaption(channel, info);
    if (caption.isNull())
        return;
    if (CDialog* window = Display(channel))
        window->SetWindowText(caption);
}

void CDisplayManager::RouteNavigation(const std::uint8_t*, const std::uint8_t* timeBlock,
                                      const std::uint8_t* navBlock) {
    if (!IsCreated())
        return;
    attitudes_->UpdateNav(navBlock);
    depth_->UpdateNav(navBlock);
    positions_->UpdateNav(timeBlock, navBlock);
    heading_->UpdateNav(navBlock);
    table_->UpdateNav(navBlock);
}

void CDisplayManager::Forget() {
    shownLine_ = {};
    hf_ = lf_ = nullptr;
    sbp_ = nullptr;
    attitudes_ = nullptr;
    depth_ = nullptr;
    heading_ = nullptr;
    positions_ = nullptr;
    table_ = nullptr;
}
