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

#include "imagery/DisplayPropsDlg.h"
#include "imagery/WaterfallImage.h"
#include "platform/Dialog.h"
#include "settings/VedAruConfig.h"

#include <QSize>
#include <cstdint>
#include <memory>

class CConfigFile;

class CWaterfallWindow : public CDialog {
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

    // The end-of-drag timer and how long the window must be left alone for a drag to count as
    // ended: longer than the gap between the events of a slow drag, short enough not to notice.
    // The "Palette" pop-up both windows' menus share, in the menu's order (Moss before Soil).
    static MenuItemTemplate PalettePopup();

    static constexpr unsigned TIMER_DRAG_END = 1;
    static constexpr unsigned kDragEndMs = 150;

    ~CWaterfallWindow() override;

    // One line for the picture; false when the image refuses it (the line is then dropped).
    bool Update(const std::uint8_t* data, std::uint32_t length);
    // Frees the picture; called just before the window is destroyed.
    void ReleaseImage();

    const CWaterfallImage& Image() const { return image_; }
    CDisplayPropsDlg& Properties() const { return *properties_; }
    int Palette() const { return palette_; }
    int Brightness() const { return brightness_; }
    int Contrast() const { return contrast_; }
    bool IsPropertiesShown() const { return propertiesShown_; }
    bool IsResizePending() const { return resizePending_; }
    // The client area below the menu bar, where the picture is drawn.
    QRect PictureArea() const;
    // Whether a settings group holds a window rectangle (a new file holds none).
    static bool HasStoredPlace(const WaterfallSettings& stored);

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
        bool reloadSettings = true; // read the settings file at set-up, or use the record in memory
        bool keepPreviews = false;  // a previewed value is stored at once, not only on OK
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

private:
    void Place(const WaterfallSettings& stored, const QSize& minimum);
    void ToggleProperties();
    void ApplyLevels(int brightness, int contrast);
    void HideProperties();
    void DragEnded();
    void SaveAtEnd();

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
};
