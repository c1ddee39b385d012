#pragma once
// What the side-scan and the sub-bottom profiler waterfall windows share: a free-floating window
// whose client area is one CWaterfallImage, a menu of palettes (and, for side scan, scalings), a
// brightness and contrast dialog of its own, and a placement, palette, brightness and contrast
// kept in one group of the settings record. CWaterfallDlg and CSbpDisplayDlg fill in the
// differences through Traits.
//
// The end of a move or a resize drag has no event of its own in Qt: every move and resize event
// restarts a short single-shot timer, and when it runs out the drag counts as ended. A resize
// then rebuilds the picture from the line history, a plain move only redraws it.
//
// Beyond that picture (the "View" menu):
// - every line is also kept, with its facts and serial, in a long history (CScrollbackHistory:
//   more than ten minutes at the highest line rate), which the read-out, the marks of overlays
//   and the chips read;
// - "Cursor Read-out": a strip at the foot with what lies under the mouse (on by default for side
//   scan, off for the profiler);
// - "Range Scale": ticks and labels of slant range along the top edge (side scan) or of depth
//   along the left edge (profiler); off by default;
// - "Scrollback": a scroll bar (and the wheel) through the long history, which also refills the
//   whole picture after a resize; on by default. Off, a resize rebuilds only from the engine's
//   own short history, as the window always did;
// - "Pause" freezes the picture while lines go on into the history; zoom 1x, 2x, 4x about the
//   mouse (Ctrl + wheel, or the menu about the last place the mouse was on the picture).
// While the picture follows the newest line unzoomed it is the engine's; otherwise the window
// draws it from the long history itself.
//
// Overlays (IWaterfallOverlay) are painted over the picture and offered the gestures described
// in WaterfallOverlay.h: a left double-click, a key over the picture, and a measuring drag made
// with the right button (or the left with Shift held; a plain left drag still moves the window).

#include "imagery/DisplayPropsDlg.h"
#include "imagery/ScrollbackHistory.h"
#include "imagery/WaterfallImage.h"
#include "imagery/WaterfallOverlay.h"
#include "imagery/WaterfallViewport.h"
#include "platform/Dialog.h"
#include "settings/VedAruConfig.h"

#include <QRgb>
#include <QSize>
#include <QStaticText>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CConfigFile;
class CExtraSettings;
class QScrollBar;

class CWaterfallWindow : public CDialog, public IWaterfallView {
    Q_OBJECT
public:
    // Menu commands.
    static constexpr int ID_IMAGE_PROPERTIES = 32771;
    static constexpr int ID_PALETTE_GREYSCALE = 32772;
    static constexpr int ID_PALETTE_INVERSE_GREY = 32773;
    static constexpr int ID_PALETTE_RED = 32774;
    static constexpr int ID_PALETTE_GREEN = 32775;
    static constexpr int ID_PALETTE_BLUE = 32776;
    static constexpr int ID_PALETTE_RUST = 32777;
    static constexpr int ID_PALETTE_MOSS = 32778;
    static constexpr int ID_PALETTE_SOIL = 32779;
    static constexpr int ID_SCALING_MEAN = 32780;
    static constexpr int ID_SCALING_PEAK = 32781;
    static constexpr int ID_SCALING_RMS = 32782;
    static constexpr int ID_VIEW_READOUT = 32783;
    static constexpr int ID_VIEW_RANGE_SCALE = 32784;
    static constexpr int ID_VIEW_SCROLLBACK = 32785;
    static constexpr int ID_VIEW_PAUSE = 32786;
    static constexpr int ID_VIEW_ZOOM_1 = 32787;
    static constexpr int ID_VIEW_ZOOM_2 = 32788;
    static constexpr int ID_VIEW_ZOOM_4 = 32789;

    // Lines the long history keeps: over eleven minutes at 30 lines a second.
    static constexpr std::uint32_t kScrollbackLines = 20'000;
    // Lines the wheel moves per step (one notch).
    static constexpr std::uint32_t kWheelLines = 20;

    // The end-of-drag timer and how long the window must be left alone for a drag to count as
    // ended: longer than the gap between the events of a slow drag, short enough not to notice.
    // The "Palette" pop-up both windows' menus share, in the menu's order (Moss before Soil).
    static MenuItemTemplate PalettePopup();
    // The "View" pop-up both windows' menus share.
    static MenuItemTemplate ViewPopup();

    static constexpr unsigned TIMER_DRAG_END = 1;
    static constexpr unsigned kDragEndMs = 150;

    ~CWaterfallWindow() override;

    // One line for the picture, with the facts it came with; false when the image refuses it (the
    // line is then dropped from the picture, but kept in the long history all the same).
    bool Update(const std::uint8_t* data, std::uint32_t length, const geo::LineFacts& facts = {});
    // Frees the picture; called just before the window is destroyed.
    void ReleaseImage();

    const CWaterfallImage& Image() const { return image_; }
    CDisplayPropsDlg& Properties() const { return *properties_; }
    int Palette() const { return palette_; }
    int Brightness() const { return brightness_; }
    int Contrast() const { return contrast_; }
    bool IsPropertiesShown() const { return propertiesShown_; }
    bool IsResizePending() const { return resizePending_; }
    // The client area below the menu bar, where the picture is drawn (less the read-out strip
    // and the scroll bar when shown).
    QRect PictureArea() const;
    // Metres behind the vehicle the side scan looks from (settings/Layback.h); 0 until set.
    void SetLayback(double metres) { layback_ = metres; }
    double Layback() const { return layback_; }
    // Whether a settings group holds a window rectangle (a new file holds none).
    static bool HasStoredPlace(const WaterfallSettings& stored);
    const CScrollbackHistory& Scrollback() const { return scrollback_; }
    const CWaterfallViewport& Viewport() const { return viewport_; }

    // Overlays, borrowed: painted in the order added, offered gestures in the same order.
    void AddOverlay(IWaterfallOverlay* overlay);
    void RemoveOverlay(IWaterfallOverlay* overlay);

    // The read-out, range scale and scrollback choices, kept in the newer windows' settings file
    // as "waterfall.<hf|lf|sbp>.readout", ".rangeScale" and ".scrollback".
    void LoadViewOptions(const CExtraSettings& extras);
    void StoreViewOptions(CExtraSettings& extras) const;

    // The "View" options.
    void SetReadoutShown(bool on);
    void SetRangeScaleShown(bool on);
    void SetScrollbackOn(bool on);
    void SetPaused(bool on);
    // 1, 2 or 4 about point (the picture's centre when none is given).
    void SetZoom(int zoom, std::optional<QPointF> about = std::nullopt);
    // Scrolls to show `behind` lines older than the newest at the newest edge (0: the newest).
    void ScrollBackTo(std::uint64_t behind);
    bool IsReadoutShown() const { return readout_; }
    bool IsRangeScaleShown() const { return rangeScale_; }
    bool IsScrollbackOn() const { return scrollbackOn_; }
    bool IsPaused() const { return paused_; }
    int Zoom() const { return viewport_.Zoom(); }
    // Following the newest line unzoomed: the engine's picture is shown.
    bool IsLive() const;
    // The read-out strip's text now; empty while the mouse is not on the picture.
    const QString& ReadoutText() const { return readoutText_; }
    QRect ReadoutRect() const;
    QScrollBar* ScrollBar() const { return scrollBar_; }
    // The read-out for a window point, as the mouse there would show it.
    void PointAt(const QPointF& point);

    // IWaterfallView.
    int SonarChannel() const override { return traits_.channel; }
    QRect PictureRect() const override { return PictureArea(); }
    std::optional<WaterfallPick> PickAt(const QPointF& point) const override;
    std::optional<WaterfallPick> PickOf(std::uint64_t serial, std::uint32_t lineIndex) const override;
    std::optional<QPointF> PointOf(std::uint64_t serial, double lineIndex) const override;
    QImage Chip(std::uint64_t serial, std::uint32_t lineIndex, int size = 128) const override;
    void RequestRepaint() override { update(); }

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Traits {
        const MenuTemplate* menu = nullptr;
        QSize minTrackSize;
        QSize firstStartSize;
        QPoint firstStartOffset; // from the top-left of the screen's free area
        std::uint32_t maxLineBytes = 0;
        std::uint32_t historyLines = 0;
        std::uint32_t redrawInterval = 0;
        int orientation = 0;
        bool reloadSettings = true;    // read the settings file at set-up, or use the record in memory
        bool keepPreviews = false;     // a previewed value is stored at once, not only on OK
        int channel = 0;               // the sonar channel the window shows
        bool sideScan = true;          // two sides about nadir, or one range (the profiler)
        std::uint32_t keptSamples = 0; // samples of a line the long history keeps
        bool readoutByDefault = true;
    };
    // Which group of the record is this window's: a member pointer, so the group of the packed
    // record is only ever copied whole, never bound to a reference.
    using Group = WaterfallSettings VedAruConfig::*;

    CWaterfallWindow(DialogTemplate dialogTemplate, CConfigFile& settings, Traits traits, Group group,
                     QWidget* parent);

    // Before Create.
    void SetTraits(const Traits& traits) { traits_ = traits; }
    void SetGroup(Group group) { group_ = group; }

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(unsigned id) override;
    void OnDestroy() override;
    // Enter and the window manager's close request change nothing: only the console shows and
    // hides the window, and it keeps track of which ones are open.
    void OnOK() override {}
    void OnCancel() override {}

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    using Base = CDialog;
    void Place(const WaterfallSettings& stored, const QSize& minimum);
    void ToggleProperties();
    void ApplyLevels(int brightness, int contrast);
    void HideProperties();
    void DragEnded();
    void SaveAtEnd();
    // Places the picture area, strip and scroll bar in the client area.
    void Layout();
    // After the picture area changed size: the engine's surfaces remade and refilled.
    void Rebuild();
    void FillFromScrollback();
    bool Offer(const WaterfallGesture& gesture);
    std::uint64_t ShownTop() const;
    void FollowOrHold();
    void SyncScrollBar();
    void ScrollBarMoved(int value);
    void RenderView();
    // The overlays' marks into the picture shown (live: the engine's frame), once a render.
    void StampOverlays(bool live);
    std::array<QRgb, 256> Shades() const;
    void PaintRangeScale(QPainter& painter) const;
    void PaintReadout(QPainter& painter) const;
    void UpdateReadout();
    void MarkViewItems();
    std::optional<WaterfallPick> PickOfLine(const CScrollbackHistory::Line& line, std::uint32_t index) const;

    CConfigFile& settings_;
    Traits traits_;
    Group group_;
    CWaterfallImage image_;
    std::unique_ptr<CDisplayPropsDlg> properties_;
    // Marks the client area below the menu bar for the image, which draws into that part of
    // the window; transparent to the mouse, so a press there still drags the window.
    QWidget* pictureArea_ = nullptr;
    QSize builtFor_; // the picture area the image's surfaces were last made for
    int palette_ = 0;
    int brightness_ = 0;
    int contrast_ = 0;
    bool propertiesShown_ = false;
    bool resizePending_ = false;
    bool savedAtEnd_ = false;

    CScrollbackHistory scrollback_;
    CWaterfallViewport viewport_;
    std::vector<IWaterfallOverlay*> overlays_;
    QScrollBar* scrollBar_ = nullptr;
    bool readout_ = true;
    bool rangeScale_ = false;
    bool scrollbackOn_ = true;
    double layback_ = 0.0;
    bool paused_ = false;
    bool following_ = true;         // the newest edge shows the newest line
    std::uint64_t heldTop_ = 0;     // the newest edge's line while not following
    std::optional<QPointF> cursor_; // the mouse on the picture
    QString readoutText_;
    mutable QStaticText readoutLayout_;
    bool measuring_ = false;
    QPointF measureFrom_;
    QImage view_; // the picture drawn from the long history while not live
    bool viewDirty_ = true;
    std::uint64_t viewRenders_ = 0;
    // What the overlays last drew into a picture: which render of it, and their changes then.
    struct Stamped {
        std::uint64_t render = ~std::uint64_t{0};
        std::uint64_t changes = 0;
    };
    Stamped frameStamped_, viewStamped_;
    std::uint64_t overlaysChanged_ = 0;  // rises as overlays come and go
    std::array<QRgb, 256> viewShades_{}; // what the held picture was drawn with
    bool syncingScrollBar_ = false;
};
