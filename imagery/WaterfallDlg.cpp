#include "imagery/WaterfallDlg.h"

#include "resources/ResourceIds.h"

namespace {

// A history slot takes a side-scan line of up to 64 KiB; a resize rebuilds from the last 100.
constexpr std::uint32_t kMaxLineBytes = 65'536;
constexpr std::uint32_t kHistoryLines = 100;
constexpr std::uint32_t kRedrawInterval = 2;
constexpr int kNewestAtTop = 0;
// The long history keeps a line at up to 4096 samples: wider than a screen, so a 4x zoom of a
// window as wide as a screen still shows a sample or more per pixel, and three windows' ten
// minutes at 30 lines a second stay within 300 MB.
constexpr std::uint32_t kKeptSamples = 4096;

} // namespace

DialogTemplate CWaterfallDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_WATERFALL,
        .caption = QStringLiteral("Waterfall Display"),
        .size = {302, 257},
        .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
        .controls = {},
    };
}

const MenuTemplate& CWaterfallDlg::Menu() {
    static const MenuTemplate menu{
        IDR_WATERFALL_MENU,
        {
            menu::Popup("Image", {menu::Item("Brightness && Contrast...", ID_IMAGE_PROPERTIES)}),
            PalettePopup(),
            menu::Popup("Scaling",
                        {
                            menu::Item("Mean", ID_SCALING_MEAN),
                            menu::Item("Peak", ID_SCALING_PEAK),
                            menu::Item("RMS", ID_SCALING_RMS),
                        }),
            ViewPopup(),
        }};
    return menu;
}

CWaterfallWindow::Traits CWaterfallDlg::TraitsOf(int kind) {
    Traits traits;
    traits.menu = &Menu();
    traits.minTrackSize = QSize(500, 225);
    traits.firstStartSize = QSize(640, 480);
    // The two side-scan windows cascade, so a first start does not stack one on the other.
    traits.firstStartOffset = kind == KIND_LOW_FREQUENCY ? QPoint(80, 80) : QPoint(40, 40);
    traits.maxLineBytes = kMaxLineBytes;
    traits.historyLines = kHistoryLines;
    traits.redrawInterval = kRedrawInterval;
    traits.orientation = kNewestAtTop;
    traits.reloadSettings = true;
    traits.keepPreviews = true;
    traits.channel = kind == KIND_LOW_FREQUENCY ? 1 : 0;
    traits.sideScan = true;
    traits.keptSamples = kKeptSamples;
    traits.readoutByDefault = true;
    return traits;
}

CWaterfallDlg::CWaterfallDlg(CConfigFile& settings, QWidget* parent)
    : CWaterfallWindow(WindowTemplate(), settings, TraitsOf(KIND_HIGH_FREQUENCY), &VedAruConfig::hfWaterfall,
                       parent) {}

void CWaterfallDlg::SetKind(int kind) {
    if (IsCreated())
        return;
    kind_ = kind;
    SetTraits(TraitsOf(kind));
    SetGroup(kind == KIND_LOW_FREQUENCY ? &VedAruConfig::lfWaterfall : &VedAruConfig::hfWaterfall);
}
