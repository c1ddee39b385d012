#include "imagery/WaterfallWindow.h"

#include "platform/ScreenPlacement.h"
#include "platform/WindowCascade.h"
#include "resources/WindowMessages.h"
#include "settings/ConfigFile.h"
#include "settings/UsableValues.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>

namespace {

// A stored rectangle wider or taller than this comes from a damaged file, not from a screen.
constexpr std::int64_t kLargestPlacement = 32767;

int PercentOf(std::int32_t stored) {
    return std::clamp<std::int32_t>(stored, 0, 100);
}

QRect FreeScreenArea() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        if (!free.isEmpty())
            return free;
    }
    return QRect(0, 0, 1024, 768);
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

bool CWaterfallWindow::Update(const std::uint8_t* data, std::uint32_t length) {
    return image_.AddLine(data, length);
}

void CWaterfallWindow::ReleaseImage() {
    image_.ReleaseResources();
}

QRect CWaterfallWindow::PictureArea() const {
    return pictureArea_ != nullptr ? pictureArea_->geometry() : QRect();
}

void CWaterfallWindow::OnInitDialog() {
    if (traits_.menu != nullptr)
        SetMenu(*traits_.menu);
    SetMinTrackSize(traits_.minTrackSize);
    SetDragByClientArea(true);

    pictureArea_ = new QWidget(this);
    pictureArea_->setAttribute(Qt::WA_TransparentForMouseEvents);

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
    pictureArea_->setGeometry(GetClientRect());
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
        return;
    case ID_SCALING_PEAK:
        image_.SetScaling(CWaterfallImage::SCALING_PEAK);
        return;
    case ID_SCALING_RMS:
        image_.SetScaling(CWaterfallImage::SCALING_RMS);
        return;
    default:
        break;
    }
    // The menu lists Moss before Soil, the tables are the other way round.
    static constexpr struct {
        int id;
        int palette;
    } kPalettes[] = {
        {ID_PALETTE_GREYSCALE, PALETTE_GREYSCALE},
        {ID_PALETTE_INVERSE_GREY, PALETTE_INVERSE_GREY},
        {ID_PALETTE_RED, PALETTE_RED},
        {ID_PALETTE_GREEN, PALETTE_GREEN},
        {ID_PALETTE_BLUE, PALETTE_BLUE},
        {ID_PALETTE_RUST, PALETTE_RUST},
        {ID_PALETTE_MOSS, PALETTE_MOSS},
        {ID_PALETTE_SOIL, PALETTE_SOIL},
    };
    for (const auto& entry : kPalettes)
        if (entry.id == id) {
            palette_ = entry.palette;
            image_.SetPalette(palette_);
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
    image_.Paint(painter);
    // Before the first picture, after ReleaseImage and while a drag makes the window larger
    // than the last picture, the rest is plain black rather than whatever was there.
    const QRegion bare = QRegion(event->rect()) - QRegion(image_.Frame().rect());
    for (const QRect& rect : bare)
        painter.fillRect(rect, Qt::black);
}

void CWaterfallWindow::moveEvent(QMoveEvent* event) {
    CDialog::moveEvent(event);
    SetTimer(TIMER_DRAG_END, kDragEndMs);
}

void CWaterfallWindow::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    if (pictureArea_ != nullptr)
        pictureArea_->setGeometry(GetClientRect());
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
        image_.Resize();
        builtFor_ = PictureArea().size();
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
