#include "imagery/WaterfallWindow.h"

#include "platform/ScreenPlacement.h"
#include "platform/WindowCascade.h"
#include "resources/WindowMessages.h"
#include "settings/ConfigFile.h"
#include "settings/ExtraSettings.h"
#include "settings/UsableValues.h"

#include "imagery/CursorReadout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A stored rectangle wider or taller than this comes from a damaged file, not from a screen.
constexpr std::int64_t kLargestPlacement = 32767;

int PercentOf(std::int32_t stored) {
    return std::clamp<std::int32_t>(stored, 0, 100);
}

// The menu lists Moss before Soil, the tables are the other way round.
constexpr struct {
    int id;
    int palette;
} kPaletteItems[] = {
    {CWaterfallWindow::ID_PALETTE_GREYSCALE, PALETTE_GREYSCALE},
    {CWaterfallWindow::ID_PALETTE_INVERSE_GREY, PALETTE_INVERSE_GREY},
    {CWaterfallWindow::ID_PALETTE_RED, PALETTE_RED},
    {CWaterfallWindow::ID_PALETTE_GREEN, PALETTE_GREEN},
    {CWaterfallWindow::ID_PALETTE_BLUE, PALETTE_BLUE},
    {CWaterfallWindow::ID_PALETTE_RUST, PALETTE_RUST},
    {CWaterfallWindow::ID_PALETTE_MOSS, PALETTE_MOSS},
    {CWaterfallWindow::ID_PALETTE_SOIL, PALETTE_SOIL},
};

QRect FreeScreenArea() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        if (!free.isEmpty())
            return free;
    }
    return QRect(0, 0, 1024, 768);
}

// The dark scheme of the read-outs.
const QColor kStripBackground(0, 35, 0);
const QColor kStripText(0, 245, 55);
const QColor kScaleColour(255, 255, 0);

// A tick step of 1, 2 or 5 x 10^k metres at least minimum metres.
double TickStep(double minimum) {
    if (!(minimum > 0) || !std::isfinite(minimum))
        return 0;
    const double decade = std::pow(10.0, std::floor(std::log10(minimum)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= minimum)
            return m * decade;
    return 10 * decade;
}

} // namespace

CWaterfallWindow::CWaterfallWindow(DialogTemplate dialogTemplate, CConfigFile& settings, Traits traits,
                                   Group group, QWidget* parent)
    : CDialog(std::move(dialogTemplate), parent), settings_(settings), traits_(traits), group_(group),
      properties_(std::make_unique<CDisplayPropsDlg>(this)) {
    // Every pixel of the client area is painted: the picture, black where it has none yet.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CWaterfallWindow::~CWaterfallWindow() {
    SaveAtEnd();
}

bool CWaterfallWindow::Update(const std::uint8_t* data, std::uint32_t length, const geo::LineFacts& facts) {
    if (scrollback_.Push(data, length, facts, image_.Scaling()) == 0)
        return false;
    const bool shown = image_.AddLine(data, length);
    if (!IsLive()) {
        FollowOrHold();
        // Drawn as often as the engine would draw, only while the view moves with new lines.
        if (following_ &&
            scrollback_.NewestSerial() % std::max<std::uint32_t>(image_.RedrawInterval(), 1) == 0) {
            viewDirty_ = true;
            update(PictureArea());
        }
        SyncScrollBar();
    } else if (scrollBar_ != nullptr && scrollBar_->isVisible()) {
        SyncScrollBar();
    }
    return shown;
}

void CWaterfallWindow::ReleaseImage() {
    image_.ReleaseResources();
}

QRect CWaterfallWindow::PictureArea() const {
    return pictureArea_ != nullptr ? pictureArea_->geometry() : QRect();
}

QRect CWaterfallWindow::ReadoutRect() const {
    if (!readout_)
        return {};
    const QRect client = GetClientRect();
    const int height = fontMetrics().height() + 4;
    return QRect(client.left(), client.bottom() + 1 - height, client.width(), height);
}

void CWaterfallWindow::Layout() {
    if (pictureArea_ == nullptr)
        return;
    QRect area = GetClientRect();
    if (readout_)
        area.setBottom(ReadoutRect().top() - 1);
    if (scrollBar_ != nullptr) {
        scrollBar_->setVisible(scrollbackOn_);
        if (scrollbackOn_) {
            if (traits_.sideScan) {
                const int w = scrollBar_->sizeHint().width();
                scrollBar_->setGeometry(area.right() + 1 - w, area.top(), w, area.height());
                area.setRight(area.right() - w);
            } else {
                const int h = scrollBar_->sizeHint().height();
                scrollBar_->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
                area.setBottom(area.bottom() - h);
            }
        }
    }
    pictureArea_->setGeometry(area);
    viewport_.SetArea(area);
    viewDirty_ = true;
}

void CWaterfallWindow::OnInitDialog() {
    if (traits_.menu != nullptr)
        SetMenu(*traits_.menu);
    SetMinTrackSize(traits_.minTrackSize);
    SetDragByClientArea(true);

    pictureArea_ = new QWidget(this);
    pictureArea_->setAttribute(Qt::WA_TransparentForMouseEvents);
    scrollBar_ = new QScrollBar(traits_.sideScan ? Qt::Vertical : Qt::Horizontal, this);
    scrollBar_->setRange(0, 0);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) { ScrollBarMoved(value); });
    setMouseTracking(true);
    readout_ = traits_.readoutByDefault;
    viewport_.SetOrientation(traits_.orientation);
    scrollback_.SetUp(traits_.keptSamples != 0 ? traits_.keptSamples : traits_.maxLineBytes,
                      kScrollbackLines);

    // The profiler window takes the record as the application loaded it; the side-scan windows
    // read the file again.
    if (traits_.reloadSettings)
        settings_.Load();
    const WaterfallSettings stored = settings_.Record().*group_;
    palette_ = usable::Palette(stored.palette);
    brightness_ = PercentOf(stored.brightness);
    contrast_ = PercentOf(stored.contrast);
    Place(stored, traits_.minTrackSize);

    // Resize events of a hidden window wait for its first show; the area is placed now, so the
    // image is made for the size the window will show at.
    Layout();
    image_.Create(this, pictureArea_, traits_.maxLineBytes, traits_.historyLines, traits_.redrawInterval,
                  traits_.orientation);
    builtFor_ = pictureArea_->size();
    image_.Configure(palette_, CWaterfallImage::SCALING_MEAN);
    image_.SetBrightness(static_cast<unsigned>(brightness_), true);
    image_.SetContrast(static_cast<unsigned>(contrast_), true);

    const QRect window = GetWindowRect();
    properties_->SetPosition(QPoint(window.x() + window.width(), window.y()));
    properties_->SetOwner(this);
    properties_->SetValues(brightness_, contrast_);
    properties_->Create(this);
    MarkViewItems();
}

// The stored rectangle, or on a first start (nothing stored) a cascade from the top-left of the
// screen at a comfortable size; never smaller than the minimum tracking size either way.
bool CWaterfallWindow::HasStoredPlace(const WaterfallSettings& stored) {
    const std::int64_t width = std::int64_t{stored.right} - stored.left;
    const std::int64_t height = std::int64_t{stored.bottom} - stored.top;
    return width > 0 && height > 0 && width <= kLargestPlacement && height <= kLargestPlacement;
}

void CWaterfallWindow::Place(const WaterfallSettings& stored, const QSize& minimum) {
    QPoint topLeft;
    QSize size;
    if (HasStoredPlace(stored)) {
        topLeft = QPoint(stored.left, stored.top);
        size = QSize(stored.right - stored.left, stored.bottom - stored.top);
    } else {
        const QRect free = FreeScreenArea();
        size = traits_.firstStartSize.boundedTo(free.size()).expandedTo(minimum);
        topLeft = free.topLeft() + traits_.firstStartOffset;
    }
    // A rectangle off every screen (screens change, files get damaged) comes back onto the
    // primary one.
    MoveWindow(platform::PlacedOnAScreen(topLeft, size.expandedTo(minimum)));
}

void CWaterfallWindow::OnCommand(int id) {
    // No OK or Cancel: only the console shows and hides the window.
    switch (id) {
    case ID_IMAGE_PROPERTIES:
        ToggleProperties();
        return;
    case ID_SCALING_MEAN:
        image_.SetScaling(CWaterfallImage::SCALING_MEAN);
        MarkViewItems();
        return;
    case ID_SCALING_PEAK:
        image_.SetScaling(CWaterfallImage::SCALING_PEAK);
        MarkViewItems();
        return;
    case ID_SCALING_RMS:
        image_.SetScaling(CWaterfallImage::SCALING_RMS);
        MarkViewItems();
        return;
    case ID_VIEW_READOUT:
        SetReadoutShown(!readout_);
        return;
    case ID_VIEW_RANGE_SCALE:
        SetRangeScaleShown(!rangeScale_);
        return;
    case ID_VIEW_SCROLLBACK:
        SetScrollbackOn(!scrollbackOn_);
        return;
    case ID_VIEW_PAUSE:
        SetPaused(!paused_);
        return;
    case ID_VIEW_ZOOM_1:
        SetZoom(1, cursor_);
        return;
    case ID_VIEW_ZOOM_2:
        SetZoom(2, cursor_);
        return;
    case ID_VIEW_ZOOM_4:
        SetZoom(4, cursor_);
        return;
    default:
        break;
    }
    for (const auto& entry : kPaletteItems)
        if (entry.id == id) {
            palette_ = entry.palette;
            image_.SetPalette(palette_);
            MarkViewItems();
            return;
        }
}

void CWaterfallWindow::ToggleProperties() {
    if (!propertiesShown_) {
        // Beside the window where it is now, never over the picture it adjusts.
        const QRect window = GetWindowRect();
        const QScreen* screen = QGuiApplication::screenAt(window.center());
        const QRect free = screen != nullptr ? screen->availableGeometry() : FreeScreenArea();
        properties_->SetWindowPos(
            platform::PlaceBeside(free, window, properties_->GetWindowRect().size()).topLeft());
    }
    properties_->ShowWindow(propertiesShown_ ? SW_HIDE : SW_SHOW);
    propertiesShown_ = !propertiesShown_;
}

void CWaterfallWindow::HideProperties() {
    properties_->ShowWindow(SW_HIDE);
    propertiesShown_ = false;
}

void CWaterfallWindow::ApplyLevels(int brightness, int contrast) {
    image_.SetBrightness(static_cast<unsigned>(brightness), true);
    image_.SetContrast(static_cast<unsigned>(contrast), true);
    brightness_ = brightness;
    contrast_ = contrast;
}

void CWaterfallWindow::OnMessage(unsigned message, WPARAM wParam, LPARAM) {
    const int value = static_cast<int>(std::min<WPARAM>(wParam, 100));
    switch (message) {
    case WM_PROPS_BRIGHTNESS:
        image_.SetBrightness(static_cast<unsigned>(value), true);
        if (traits_.keepPreviews) {
            brightness_ = value;
            update();
        }
        break;
    case WM_PROPS_CONTRAST:
        image_.SetContrast(static_cast<unsigned>(value), true);
        if (traits_.keepPreviews) {
            contrast_ = value;
            update();
        }
        break;
    case WM_PROPS_OK:
        ApplyLevels(properties_->Brightness(), properties_->Contrast());
        HideProperties();
        break;
    case WM_PROPS_CANCEL:
        ApplyLevels(properties_->SavedBrightness(), properties_->SavedContrast());
        HideProperties();
        break;
    default:
        break;
    }
}

void CWaterfallWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A moving mouse repaints only the read-out strip: the picture is left as it is.
    const bool stripOnly = readout_ && ReadoutRect().contains(event->rect());
    if (!stripOnly) {
        const bool live = IsLive();
        // A palette, brightness or contrast change shows at once in a held picture too.
        if (!live && (viewDirty_ || view_.size() != size() || Shades() != viewShades_))
            RenderView();
        StampOverlays(live);
        const QImage* picture = live ? &image_.Frame() : &view_;
        if (!picture->isNull())
            painter.drawImage(QPoint(0, 0), *picture);
        // Before the first picture, after ReleaseImage and while a drag makes the window larger
        // than the last picture, the rest is plain black rather than whatever was there.
        const QRegion bare = QRegion(event->rect()) - QRegion(picture->rect());
        for (const QRect& rect : bare)
            painter.fillRect(rect, Qt::black);
        if (!overlays_.empty() || rangeScale_) {
            painter.save();
            painter.setClipRect(PictureArea());
            for (IWaterfallOverlay* overlay : overlays_)
                overlay->PaintOverlay(painter, *this);
            if (rangeScale_)
                PaintRangeScale(painter);
            painter.restore();
        }
    }
    if (readout_)
        PaintReadout(painter);
}

void CWaterfallWindow::moveEvent(QMoveEvent* event) {
    CDialog::moveEvent(event);
    SetTimer(TIMER_DRAG_END, kDragEndMs);
}

void CWaterfallWindow::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    Layout();
    // Only marked here: rebuilding on every step of a drag would redo the whole picture each time.
    resizePending_ = true;
    SetTimer(TIMER_DRAG_END, kDragEndMs);
}

void CWaterfallWindow::OnTimer(unsigned id) {
    if (id == TIMER_DRAG_END)
        DragEnded();
}

void CWaterfallWindow::DragEnded() {
    KillTimer(TIMER_DRAG_END);
    update();
    const bool resized = resizePending_ && PictureArea().size() != builtFor_;
    resizePending_ = false;
    if (resized) {
        Rebuild();
    } else {
        image_.Redraw();
    }
}

void CWaterfallWindow::OnDestroy() {
    SaveAtEnd();
}

// Once, at DestroyWindow or on deletion, whichever comes first. There is no pause before it:
// nothing else runs on the UI thread meanwhile, so waiting could not change what is saved.
void CWaterfallWindow::SaveAtEnd() {
    if (savedAtEnd_ || !IsCreated())
        return;
    savedAtEnd_ = true;
    KillTimer(TIMER_DRAG_END);
    const QRect window = GetWindowRect();
    const WaterfallSettings group{
        window.x(),  window.y(), window.x() + window.width(), window.y() + window.height(), palette_,
        brightness_, contrast_};
    settings_.Record().*group_ = group;
    settings_.Save();
}

MenuItemTemplate CWaterfallWindow::PalettePopup() {
    return menu::Popup("Palette", {
                                      menu::Item("Greyscale", ID_PALETTE_GREYSCALE),
                                      menu::Item("Inverse Grey", ID_PALETTE_INVERSE_GREY),
                                      menu::Item("Red", ID_PALETTE_RED),
                                      menu::Item("Green", ID_PALETTE_GREEN),
                                      menu::Item("Blue", ID_PALETTE_BLUE),
                                      menu::Item("Rust", ID_PALETTE_RUST),
                                      menu::Item("Moss", ID_PALETTE_MOSS),
                                      menu::Item("Soil", ID_PALETTE_SOIL),
                                  });
}

MenuItemTemplate CWaterfallWindow::ViewPopup() {
    return menu::Popup("View", {
                                   menu::Item("Cursor Read-out", ID_VIEW_READOUT),
                                   menu::Item("Range Scale", ID_VIEW_RANGE_SCALE),
                                   menu::Item("Scrollback", ID_VIEW_SCROLLBACK),
                                   menu::Item("Pause", ID_VIEW_PAUSE),
                                   menu::Separator(),
                                   menu::Item("Zoom 1x", ID_VIEW_ZOOM_1),
                                   menu::Item("Zoom 2x", ID_VIEW_ZOOM_2),
                                   menu::Item("Zoom 4x", ID_VIEW_ZOOM_4),
                               });
}

void CWaterfallWindow::MarkViewItems() {
    CMenu* menu = GetMenu();
    if (menu == nullptr)
        return;
    // The palette and the scaling in use carry the mark of their group.
    for (const auto& entry : kPaletteItems)
        if (entry.palette == palette_)
            menu->CheckMenuRadioItem(ID_PALETTE_GREYSCALE, ID_PALETTE_SOIL, entry.id);
    const int scaling = image_.Scaling();
    menu->CheckMenuRadioItem(ID_SCALING_MEAN, ID_SCALING_RMS,
                             scaling == CWaterfallImage::SCALING_PEAK  ? ID_SCALING_PEAK
                             : scaling == CWaterfallImage::SCALING_RMS ? ID_SCALING_RMS
                                                                       : ID_SCALING_MEAN);
    menu->CheckMenuItem(ID_VIEW_READOUT, readout_);
    menu->CheckMenuItem(ID_VIEW_RANGE_SCALE, rangeScale_);
    menu->CheckMenuItem(ID_VIEW_SCROLLBACK, scrollbackOn_);
    menu->CheckMenuItem(ID_VIEW_PAUSE, paused_);
    const int zoom = viewport_.Zoom();
    menu->CheckMenuRadioItem(ID_VIEW_ZOOM_1, ID_VIEW_ZOOM_4,
                             zoom == 4   ? ID_VIEW_ZOOM_4
                             : zoom == 2 ? ID_VIEW_ZOOM_2
                                         : ID_VIEW_ZOOM_1);
}

// --- Overlays and the view -------------------------------------------------------------------

void CWaterfallWindow::AddOverlay(IWaterfallOverlay* overlay) {
    if (overlay != nullptr && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
    ++overlaysChanged_;
    update();
}

void CWaterfallWindow::RemoveOverlay(IWaterfallOverlay* overlay) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
    ++overlaysChanged_;
    update();
}

void CWaterfallWindow::StampOverlays(bool live) {
    std::uint64_t changes = overlaysChanged_;
    for (const IWaterfallOverlay* overlay : overlays_)
        changes += overlay->StampChanges();
    Stamped& stamped = live ? frameStamped_ : viewStamped_;
    const auto renders = [&] { return live ? image_.Renders() : viewRenders_; };
    if (stamped.render == renders() && stamped.changes == changes)
        return;
    if (stamped.render == renders()) {
        // Marks already drawn into this picture have changed: a clean one first.
        if (live)
            image_.RenderFrame();
        else
            RenderView();
    }
    QImage& picture = live ? image_.Frame() : view_;
    if (!picture.isNull()) {
        const QRect clip = PictureArea() & picture.rect();
        for (IWaterfallOverlay* overlay : overlays_)
            overlay->StampPicture(picture, clip, *this);
    }
    stamped = {renders(), changes};
}

bool CWaterfallWindow::IsLive() const {
    return following_ && !paused_ && viewport_.Zoom() == 1;
}

// The line at the newest edge of what is on screen now. The engine draws every few lines, so its
// picture may be a line or two behind the newest.
std::uint64_t CWaterfallWindow::ShownTop() const {
    if (!IsLive())
        return heldTop_;
    const std::uint64_t undrawn = image_.LinesAdded() - std::min(image_.LinesDrawn(), image_.LinesAdded());
    const std::uint64_t newest = scrollback_.NewestSerial();
    return newest > undrawn ? newest - undrawn : 0;
}

void CWaterfallWindow::FollowOrHold() {
    if (following_ && !paused_)
        heldTop_ = scrollback_.NewestSerial();
    viewport_.SetTop(heldTop_);
}

std::optional<WaterfallPick> CWaterfallWindow::PickOfLine(const CScrollbackHistory::Line& line,
                                                          std::uint32_t index) const {
    if (line.length == 0 || index >= line.length)
        return std::nullopt;
    WaterfallPick pick;
    pick.serial = line.serial;
    pick.facts = line.facts;
    pick.lineIndex = index;
    pick.lineLength = line.length;
    if (traits_.sideScan) {
        // The port side's count splits the line; without facts, its middle does.
        const std::uint32_t port =
            line.facts.samplesPerSide != 0 ? line.facts.samplesPerSide : line.length / 2;
        pick.sample = index < port ? geo::SampleRef{geo::Side::Port, port - 1 - index}
                                   : geo::SampleRef{geo::Side::Starboard, index - port};
    } else {
        pick.sample = geo::SampleRef{geo::Side::Starboard, index};
    }
    pick.slantRange = geo::SlantRangeOfSample(line.facts, pick.sample.fromNadir);
    const double altitude = line.facts.nav ? line.facts.nav->altitude : std::nan("");
    if (traits_.sideScan) {
        pick.groundRange = pick.slantRange > 0 ? geo::GroundRange(pick.slantRange, altitude) : std::nan("");
        pick.position = geo::SeabedPosition(line.facts, pick.sample.side, pick.groundRange, layback_);
    } else {
        pick.groundRange = std::nan("");
        if (line.facts.nav && geo::IsUsablePosition(line.facts.nav->latitude, line.facts.nav->longitude))
            pick.position = geo::GeoPoint{line.facts.nav->latitude, line.facts.nav->longitude};
    }
    return pick;
}

std::optional<WaterfallPick> CWaterfallWindow::PickAt(const QPointF& point) const {
    CWaterfallViewport view = viewport_;
    view.SetTop(ShownTop());
    const std::optional<CWaterfallViewport::Cell> cell = view.At(point);
    if (!cell)
        return std::nullopt;
    const CScrollbackHistory::Line* line = scrollback_.BySerial(cell->serial);
    if (line == nullptr)
        return std::nullopt;
    const double at = std::floor(cell->share * line->length);
    if (!(at >= 0) || at >= line->length)
        return std::nullopt;
    return PickOfLine(*line, static_cast<std::uint32_t>(at));
}

std::optional<WaterfallPick> CWaterfallWindow::PickOf(std::uint64_t serial, std::uint32_t lineIndex) const {
    const CScrollbackHistory::Line* line = scrollback_.BySerial(serial);
    return line != nullptr ? PickOfLine(*line, lineIndex) : std::nullopt;
}

std::optional<QPointF> CWaterfallWindow::PointOf(std::uint64_t serial, double lineIndex) const {
    const CScrollbackHistory::Line* line = scrollback_.BySerial(serial);
    if (line == nullptr || line->length == 0)
        return std::nullopt;
    CWaterfallViewport view = viewport_;
    view.SetTop(ShownTop());
    return view.PointOf(serial, lineIndex / line->length);
}

QImage CWaterfallWindow::Chip(std::uint64_t serial, std::uint32_t lineIndex, int size) const {
    const CScrollbackHistory::Line* centre = scrollback_.BySerial(serial);
    if (centre == nullptr || size <= 0 || lineIndex >= centre->length)
        return {};
    const std::array<QRgb, 256> shade = Shades();
    QImage chip(size, size, QImage::Format_RGB32);
    chip.fill(Qt::black);
    const double share = (lineIndex + 0.5) / centre->length;
    const int half = size / 2;
    for (int row = 0; row < size; ++row) {
        // Row 0 the newest: serial + half - 1 down to serial - half.
        const std::int64_t s = static_cast<std::int64_t>(serial) + half - 1 - row;
        const CScrollbackHistory::Line* line =
            s > 0 ? scrollback_.BySerial(static_cast<std::uint64_t>(s)) : nullptr;
        if (line == nullptr || line->kept == 0)
            continue;
        const auto middle = static_cast<std::int64_t>(share * line->kept);
        auto* out = reinterpret_cast<QRgb*>(chip.scanLine(row));
        for (int col = 0; col < size; ++col) {
            const std::int64_t k = middle - half + col;
            if (k >= 0 && k < line->kept)
                out[col] = shade[line->data[k]];
        }
    }
    return chip;
}

// --- Options ---------------------------------------------------------------------------------

namespace {

std::string OptionKey(int channel, const char* name) {
    static const char* const kWindows[] = {"hf", "lf", "sbp"};
    return std::string("waterfall.") + kWindows[std::clamp(channel, 0, 2)] + "." + name;
}

} // namespace

void CWaterfallWindow::LoadViewOptions(const CExtraSettings& extras) {
    SetReadoutShown(extras.Flag(OptionKey(traits_.channel, "readout"), traits_.readoutByDefault));
    SetRangeScaleShown(extras.Flag(OptionKey(traits_.channel, "rangeScale"), false));
    SetScrollbackOn(extras.Flag(OptionKey(traits_.channel, "scrollback"), true));
}

void CWaterfallWindow::StoreViewOptions(CExtraSettings& extras) const {
    extras.SetFlag(OptionKey(traits_.channel, "readout"), readout_);
    extras.SetFlag(OptionKey(traits_.channel, "rangeScale"), rangeScale_);
    extras.SetFlag(OptionKey(traits_.channel, "scrollback"), scrollbackOn_);
}

void CWaterfallWindow::SetReadoutShown(bool on) {
    if (readout_ == on)
        return;
    readout_ = on;
    Layout();
    Rebuild();
    MarkViewItems();
    update();
}

void CWaterfallWindow::SetRangeScaleShown(bool on) {
    rangeScale_ = on;
    MarkViewItems();
    update();
}

void CWaterfallWindow::SetScrollbackOn(bool on) {
    if (scrollbackOn_ == on)
        return;
    scrollbackOn_ = on;
    if (!on)
        ScrollBackTo(0);
    Layout();
    Rebuild();
    MarkViewItems();
    update();
}

void CWaterfallWindow::SetPaused(bool on) {
    if (on && !paused_)
        heldTop_ = ShownTop(); // before pausing: what is on screen now
    paused_ = on;
    if (!on) {
        // Going on means showing the newest lines again.
        following_ = true;
    }
    FollowOrHold();
    viewDirty_ = true;
    SyncScrollBar();
    MarkViewItems();
    UpdateReadout();
    update();
}

void CWaterfallWindow::SetZoom(int zoom, std::optional<QPointF> about) {
    const QPointF at = about.value_or(QPointF(PictureArea().center()));
    CWaterfallViewport view = viewport_;
    view.SetTop(ShownTop());
    const std::uint64_t newest = scrollback_.NewestSerial();
    const CWaterfallViewport::ZoomAbout z = view.ZoomedAbout(at, zoom, newest);
    viewport_.SetZoom(z.zoom, z.first);
    // The line under the mouse stays under it; a picture whose newest edge is the newest line
    // goes on following it.
    heldTop_ = z.top;
    following_ = !paused_ && z.top >= newest;
    FollowOrHold();
    viewDirty_ = true;
    SyncScrollBar();
    MarkViewItems();
    UpdateReadout();
    update();
}

void CWaterfallWindow::ScrollBackTo(std::uint64_t behind) {
    const std::uint64_t newest = scrollback_.NewestSerial();
    const std::uint64_t oldest = scrollback_.OldestSerial();
    const std::uint64_t most = newest > oldest ? newest - oldest : 0;
    behind = std::min(behind, most);
    following_ = behind == 0 && !paused_;
    heldTop_ = newest - behind;
    FollowOrHold();
    viewDirty_ = true;
    SyncScrollBar();
    UpdateReadout();
    update();
}

void CWaterfallWindow::SyncScrollBar() {
    if (scrollBar_ == nullptr)
        return;
    const std::uint64_t newest = scrollback_.NewestSerial();
    const std::uint64_t oldest = scrollback_.OldestSerial();
    const int most = static_cast<int>(newest > oldest ? newest - oldest : 0);
    const std::uint64_t top = IsLive() ? newest : heldTop_;
    const int behind = static_cast<int>(std::min<std::uint64_t>(newest - std::min(top, newest), most));
    syncingScrollBar_ = true;
    scrollBar_->setRange(0, most);
    scrollBar_->setPageStep(static_cast<int>(std::max<std::uint32_t>(viewport_.VisibleLines(), 1)));
    // Side scan: older lines further down; the profiler: the newest at the right end.
    scrollBar_->setValue(traits_.sideScan ? behind : most - behind);
    syncingScrollBar_ = false;
}

void CWaterfallWindow::ScrollBarMoved(int value) {
    if (syncingScrollBar_ || scrollBar_ == nullptr)
        return;
    const int behind = traits_.sideScan ? value : scrollBar_->maximum() - value;
    ScrollBackTo(static_cast<std::uint64_t>(std::max(behind, 0)));
}

void CWaterfallWindow::Rebuild() {
    image_.Resize();
    builtFor_ = PictureArea().size();
    FillFromScrollback();
    viewDirty_ = true;
}

// The engine rebuilds from its own short history and leaves the older rows empty; with the
// scrollback they come from the long one.
void CWaterfallWindow::FillFromScrollback() {
    if (!scrollbackOn_)
        return;
    const std::uint32_t rows = image_.ImageRows();
    const std::uint32_t own = image_.History().Count();
    const std::uint32_t first = own > 0 ? own - 1 : 0;
    // The engine's rows follow its own lines; the long history may hold lines the engine refused.
    const std::uint64_t undrawn = image_.LinesAdded() < scrollback_.NewestSerial()
                                      ? scrollback_.NewestSerial() - image_.LinesAdded()
                                      : 0;
    if (undrawn != 0)
        return;
    for (std::uint32_t k = first; k < rows; ++k) {
        const CScrollbackHistory::Line* line = scrollback_.Recent(k);
        if (line == nullptr)
            break;
        image_.SetRow(k, line->data, line->kept);
    }
    image_.Redraw();
}

// What each raw value shows as now: through brightness and contrast, then the palette.
std::array<QRgb, 256> CWaterfallWindow::Shades() const {
    const ColorTable& colors = image_.DisplaySurface().Colors();
    std::array<QRgb, 256> shade{};
    for (int v = 0; v < 256; ++v)
        shade[static_cast<std::size_t>(v)] =
            colors[CWaterfallImage::MapValue(v, image_.Brightness(), image_.Contrast())];
    return shade;
}

// The picture from the long history, as the viewport places it.
void CWaterfallWindow::RenderView() {
    viewDirty_ = false;
    ++viewRenders_;
    if (view_.size() != size())
        view_ = QImage(size(), QImage::Format_RGB32);
    view_.fill(Qt::black);
    const QRect area = PictureArea() & view_.rect();
    if (area.isEmpty())
        return;
    viewShades_ = Shades();
    const std::array<QRgb, 256>& shade = viewShades_;
    CWaterfallViewport view = viewport_;
    view.SetTop(heldTop_);
    const int across = view.AcrossPixels();
    const int zoom = view.Zoom();
    std::vector<double> share(static_cast<std::size_t>(across));
    for (int i = 0; i < across; ++i)
        share[static_cast<std::size_t>(i)] = view.First() + (i + 0.5) / (static_cast<double>(across) * zoom);
    const int along = view.AlongPixels();
    for (int a = 0; a < along; ++a) {
        const std::uint64_t behind = static_cast<std::uint64_t>(a / zoom);
        if (behind >= heldTop_)
            break;
        const CScrollbackHistory::Line* line = scrollback_.BySerial(heldTop_ - behind);
        if (line == nullptr || line->kept == 0)
            continue;
        const double kept = line->kept;
        if (traits_.orientation == 3) {
            const int x = area.left() + area.width() - 1 - a;
            for (int i = 0; i < across; ++i) {
                const auto k =
                    std::min<std::uint32_t>(static_cast<std::uint32_t>(share[i] * kept), line->kept - 1);
                reinterpret_cast<QRgb*>(view_.scanLine(area.top() + i))[x] = shade[line->data[k]];
            }
        } else {
            auto* out = reinterpret_cast<QRgb*>(view_.scanLine(area.top() + a)) + area.left();
            for (int i = 0; i < across; ++i) {
                const auto k =
                    std::min<std::uint32_t>(static_cast<std::uint32_t>(share[i] * kept), line->kept - 1);
                out[i] = shade[line->data[k]];
            }
        }
    }
}

void CWaterfallWindow::PaintRangeScale(QPainter& painter) const {
    const std::uint64_t top = ShownTop();
    const CScrollbackHistory::Line* line = scrollback_.BySerial(top);
    if (line == nullptr || line->length == 0)
        return;
    const double perSample = line->facts.SlantPerSample();
    if (!(perSample > 0))
        return;
    CWaterfallViewport view = viewport_;
    view.SetTop(top);
    const QRect area = PictureArea();
    const double pixelsPerMetre = view.AcrossPixels() * view.Zoom() / (line->length * perSample);
    const QFontMetrics metrics = painter.fontMetrics();
    const double step = TickStep((metrics.horizontalAdvance(QStringLiteral("0000 m")) + 8) / pixelsPerMetre);
    if (!(step > 0))
        return;
    painter.setPen(kScaleColour);
    const std::uint32_t port =
        traits_.sideScan ? (line->facts.samplesPerSide != 0 ? line->facts.samplesPerSide : line->length / 2)
                         : 0;
    const double range =
        traits_.sideScan ? std::max(port, line->length - port) * perSample : line->length * perSample;
    const int tick = 6;
    for (double r = traits_.sideScan ? step : 0.0; r <= range + 1e-9; r += step) {
        const QString label = QString::number(r, 'g', 6) + QStringLiteral(" m");
        for (int side = 0; side < (traits_.sideScan ? 2 : 1); ++side) {
            // Sample positions as the picture draws them: nadir at the port side's end.
            const double index =
                traits_.sideScan ? (side == 0 ? port - r / perSample : port + r / perSample) : r / perSample;
            if (index < 0 || index > line->length)
                continue;
            const double across = (index / line->length - view.First()) * view.AcrossPixels() * view.Zoom();
            if (across < 0 || across > view.AcrossPixels())
                continue;
            // A label at an end of the scale is pushed inside the picture: cut in half, "100 m" at
            // the outer edge would read "0 m".
            if (traits_.orientation == 3) {
                const double y = area.top() + across;
                painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + tick, y));
                const double baseline = std::clamp(
                    y + metrics.ascent() / 2.0, area.top() + 0.0 + metrics.ascent(),
                    std::max(area.top() + 0.0 + metrics.ascent(), area.bottom() + 1.0 - metrics.descent()));
                painter.drawText(QPointF(area.left() + tick + 2, baseline), label);
            } else {
                const double x = area.left() + across;
                painter.drawLine(QPointF(x, area.top()), QPointF(x, area.top() + tick));
                const double width = metrics.horizontalAdvance(label);
                const double left = std::clamp(x - width / 2.0, area.left() + 0.0,
                                               std::max(area.left() + 0.0, area.right() + 1.0 - width));
                painter.drawText(QPointF(left, area.top() + tick + metrics.ascent()), label);
            }
        }
    }
}

void CWaterfallWindow::PaintReadout(QPainter& painter) const {
    const QRect strip = ReadoutRect();
    painter.fillRect(strip, kStripBackground);
    painter.setPen(kStripText);
    // The text's layout is made once for each new text, not at every paint.
    if (readoutLayout_.text() != readoutText_)
        readoutLayout_.setText(readoutText_);
    const int ascentGap = (strip.height() - painter.fontMetrics().height()) / 2;
    painter.drawStaticText(strip.left() + 4, strip.top() + ascentGap, readoutLayout_);
}

void CWaterfallWindow::UpdateReadout() {
    if (!readout_)
        return;
    QString text;
    if (cursor_) {
        if (const std::optional<WaterfallPick> pick = PickAt(*cursor_))
            text = traits_.sideScan
                       ? readout::SideScan(*pick, static_cast<int>(settings_.Record().positionFormat))
                       : readout::Profiler(*pick);
    }
    if (text != readoutText_) {
        readoutText_ = text;
        update(ReadoutRect());
    }
}

void CWaterfallWindow::PointAt(const QPointF& point) {
    if (PictureArea().contains(point.toPoint()))
        cursor_ = point;
    else
        cursor_.reset();
    UpdateReadout();
}

// --- The mouse and the keys ------------------------------------------------------------------

bool CWaterfallWindow::Offer(const WaterfallGesture& gesture) {
    // A copy: an overlay may add or remove overlays.
    const std::vector<IWaterfallOverlay*> overlays = overlays_;
    for (IWaterfallOverlay* overlay : overlays)
        if (overlay->OnGesture(gesture, *this))
            return true;
    return false;
}

void CWaterfallWindow::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const bool measuring = event->button() == Qt::RightButton ||
                           (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (measuring && PictureArea().contains(at.toPoint())) {
        measuring_ = true;
        measureFrom_ = at;
        event->accept();
        return;
    }
    Base::mousePressEvent(event);
}

void CWaterfallWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    PointAt(at);
    if (measuring_) {
        Offer(WaterfallGesture{WaterfallGesture::DragMove, at, measureFrom_, 0});
        event->accept();
        return;
    }
    Base::mouseMoveEvent(event);
}

void CWaterfallWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (measuring_ && (event->button() == Qt::RightButton || event->button() == Qt::LeftButton)) {
        measuring_ = false;
        Offer(WaterfallGesture{WaterfallGesture::DragEnd, event->position(), measureFrom_, 0});
        event->accept();
        return;
    }
    Base::mouseReleaseEvent(event);
}

void CWaterfallWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && PictureArea().contains(event->position().toPoint()) &&
        Offer(WaterfallGesture{WaterfallGesture::DoubleClick, event->position(), {}, 0})) {
        event->accept();
        return;
    }
    Base::mouseDoubleClickEvent(event);
}

void CWaterfallWindow::keyPressEvent(QKeyEvent* event) {
    if (cursor_ && event->key() != Qt::Key_Escape &&
        Offer(WaterfallGesture{WaterfallGesture::Key, *cursor_, {}, event->key()})) {
        event->accept();
        return;
    }
    Base::keyPressEvent(event);
}

void CWaterfallWindow::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const int zoom = viewport_.Zoom();
        SetZoom(steps > 0 ? std::min(zoom * 2, 4) : std::max(zoom / 2, 1), event->position());
    } else if (scrollbackOn_) {
        // Towards the operator (down) goes back in time.
        const std::uint64_t newest = scrollback_.NewestSerial();
        const std::uint64_t behind = newest - std::min(IsLive() ? newest : heldTop_, newest);
        const std::int64_t moved = static_cast<std::int64_t>(behind) - std::int64_t{steps} * kWheelLines;
        ScrollBackTo(static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0)));
    }
    event->accept();
}

void CWaterfallWindow::leaveEvent(QEvent* event) {
    cursor_.reset();
    UpdateReadout();
    Base::leaveEvent(event);
}
