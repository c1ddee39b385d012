#include "imagery/SbpDisplayDlg.h"

#include "resources/ResourceIds.h"

namespace {

constexpr std::uint32_t kMaxLineBytes = 30'000;
constexpr std::uint32_t kHistoryLines = 50;
// Profiler pings come fast and each costs a rotated blit, so the picture is drawn every fifth.
constexpr std::uint32_t kRedrawInterval = 5;
constexpr int kNewestAtRight = 3;
// Profiler lines are kept at up to 2048 samples: a column is as tall as a screen at most.
constexpr std::uint32_t kKeptSamples = 2048;
constexpr int kChannel = 2;

} // namespace

DialogTemplate CSbpDisplayDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_SBP_DISPLAY,
        .caption = QStringLiteral("SBP Display"),
        .size = {302, 257},
        .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
        .controls = {},
    };
}

const MenuTemplate& CSbpDisplayDlg::Menu() {
    static const MenuTemplate menu{
        IDR_SBP_MENU,
        {
            menu::Popup("Image", {menu::Item("Brightness && Contrast", ID_IMAGE_PROPERTIES)}),
            PalettePopup(),
            ViewPopup(),
        }};
    return menu;
}

CWaterfallWindow::Traits CSbpDisplayDlg::ProfilerTraits() {
    Traits traits;
    traits.menu = &Menu();
    traits.minTrackSize = QSize(225, 500);
    traits.firstStartSize = QSize(360, 600);
    traits.firstStartOffset = QPoint(120, 120);
    traits.maxLineBytes = kMaxLineBytes;
    traits.historyLines = kHistoryLines;
    traits.redrawInterval = kRedrawInterval;
    traits.orientation = kNewestAtRight;
    traits.reloadSettings = false;
    traits.keepPreviews = false;
    traits.channel = kChannel;
    traits.sideScan = false;
    traits.keptSamples = kKeptSamples;
    traits.readoutByDefault = false;
    return traits;
}

CSbpDisplayDlg::CSbpDisplayDlg(CConfigFile& settings, QWidget* parent)
    : CWaterfallWindow(WindowTemplate(), settings, ProfilerTraits(), &VedAruConfig::sbpWaterfall, parent) {}
