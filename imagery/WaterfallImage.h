#pragma once
// The scrolling waterfall picture of one sonar window. Each line (one byte per sample) is kept in
// a history, resampled to one image row, pushed in as the newest row, mapped through brightness
// and contrast and shown through a colour table. The raw surface keeps the resampled values so
// brightness, contrast and palette changes never need the history; a resize rebuilds from it.
//
// Drawing is off-screen: Redraw renders the finished frame (the host's client area) and asks the
// host to repaint; the host's paintEvent copies the frame in one block with Paint.

#include "imagery/DibSurface.h"
#include "imagery/LineHistory.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

class CWaterfallImage {
public:
    // Status codes: the last failure, 0 when none.
    static constexpr int STATUS_OK = 0;
    static constexpr int STATUS_NO_HOST = 1;
    static constexpr int STATUS_HEADER = 2;
    static constexpr int STATUS_PIXELS = 3;
    static constexpr int STATUS_HISTORY = 4;
    static constexpr int STATUS_BLIT = 5;

    // Line reduction modes for lines longer than a row; any other value leaves such rows at 0.
    static constexpr int SCALING_MEAN = 0;
    static constexpr int SCALING_PEAK = 1;
    static constexpr int SCALING_RMS = 2;

    // Orientations: 0 newest row at the top, 1 newest row at the bottom (sample 0 at the left);
    // 2 newest column at the left, 3 newest column at the right (sample 0 at the top).
    static constexpr std::uint32_t kDefaultMaxLineBytes = 1'500'000;
    static constexpr std::uint32_t kDefaultRedrawInterval = 2;

    CWaterfallImage();
    CWaterfallImage(const CWaterfallImage&) = delete;
    CWaterfallImage& operator=(const CWaterfallImage&) = delete;

    // Binds the engine to its host (required) and optional placeholder child, then makes both
    // surfaces for the drawing area and the history. Zero keeps a number's default. Failures go to
    // Status(): 1 no host (nothing else done), 2 header, 3 pixels, 4 history.
    void Create(QWidget* host, QWidget* placeholder, std::uint32_t maxLineBytes, std::uint32_t historyLines,
                std::uint32_t redrawInterval, int orientation);

    // Stores and shows one line. A line longer than maxLineBytes is first reduced to
    // maxLineBytes samples by the scaling mode, as a row is. False for no data, length 0, or no
    // history: the picture is then left as it was.
    bool AddLine(const std::uint8_t* data, std::uint32_t length);
    // Renders the display surface onto the drawing area of the frame and asks the host to repaint.
    void Redraw();
    // The same without asking: for the host's paint, which wants a clean frame at once. False
    // when nothing was rendered.
    bool RenderFrame();
    // Frames rendered so far: an owner that draws into the frame itself tells a new one by it.
    std::uint64_t Renders() const { return renders_; }
    // Remakes both surfaces for the current drawing area, rebuilds the raw surface from the
    // history (one line fewer than stored), re-maps it and redraws.
    void Resize();
    // Resamples a line into image row k (k = 0 the newest) and maps it; nothing is redrawn. For an
    // owner that keeps more lines than the history, to fill the rows a rebuild leaves empty.
    void SetRow(std::uint32_t k, const std::uint8_t* data, std::uint32_t length);
    // Rows of the picture: lines it has room for.
    std::uint32_t ImageRows() const { return raw_.HasRows() ? raw_.Rows() : 0; }
    // Lines added since Create, and how many of them the last redraw showed.
    std::uint64_t LinesAdded() const { return linesAdded_; }
    std::uint64_t LinesDrawn() const { return linesDrawn_; }
    void Configure(int palette, int scaling);
    // Loads colour table `index` into the display surface and redraws.
    void SetPalette(int index);
    // For lines added from now on and for the next rebuild; nothing is redrawn.
    void SetScaling(int mode) { scaling_ = mode; }
    // percent is 0..100 from the user interface; with redraw the whole picture is re-mapped.
    void SetBrightness(unsigned percent, bool redraw);
    void SetContrast(unsigned percent, bool redraw);
    // Frees the surfaces, the history and the frame and forgets the windows.
    void ReleaseResources();

    // The finished picture, the size of the host's client area when last drawn; null before the
    // first redraw.
    const QImage& Frame() const { return frame_; }
    // For marks drawn into the picture itself; the next render draws over them.
    QImage& Frame() { return frame_; }
    // For the host's paintEvent: copies the frame in one block.
    void Paint(QPainter& painter) const;

    // The drawing area in host client coordinates: the placeholder's rectangle, else the host's
    // client area; empty without a host.
    QRect DrawingArea() const;

    int Status() const { return status_; }
    std::uint32_t MaxLineBytes() const { return maxLineBytes_; }
    std::uint32_t HistoryLines() const { return historyLines_; }
    std::uint32_t RedrawInterval() const { return redrawInterval_; }
    std::uint32_t LineCounter() const { return lineCounter_; }
    int Scaling() const { return scaling_; }
    int Orientation() const { return orientation_; }
    int Brightness() const { return brightness_; }
    int Contrast() const { return contrast_; }
    const CDibSurface& RawSurface() const { return raw_; }
    const CDibSurface& DisplaySurface() const { return display_; }
    const CLineHistory& History() const { return history_; }

    // The full-screen client-area height: the primary screen's available height, 1024 without one.
    static std::uint32_t DefaultHistoryLines();
    // One raw value through brightness b and contrast c.
    static std::uint8_t MapValue(int raw, int brightness, int contrast);
    static int BrightnessFromPercent(unsigned percent);
    // One line of n samples into w pixels: copied, stretched (pixel i is sample floor(i n / w)) or
    // reduced by `mode` to exactly w pixels; an unknown mode writes nothing when reducing.
    static void ResampleLine(const std::uint8_t* src, std::uint32_t n, std::uint8_t* dst, std::uint32_t w,
                             int mode);
    static int ContrastFromPercent(unsigned percent);

private:
    void RebuildMap();
    void MapRow(std::uint32_t k);
    void RemapAll();
    void ResampleInto(const CLineHistory::Slot& line, std::uint8_t* row) const;
    // False when the drawing area cannot be mapped (the rotated blit failed).
    bool Render(const QRect& area);

    int status_ = STATUS_OK;
    QPointer<QWidget> host_;
    QPointer<QWidget> placeholder_;
    std::uint32_t maxLineBytes_ = kDefaultMaxLineBytes;
    std::uint32_t historyLines_;
    std::uint32_t redrawInterval_ = kDefaultRedrawInterval;
    std::uint32_t lineCounter_ = 0;
    std::uint64_t linesAdded_ = 0;
    std::uint64_t linesDrawn_ = 0;
    std::uint64_t renders_ = 0;
    int scaling_ = SCALING_MEAN;
    int orientation_ = 0;
    int brightness_ = 0;
    int contrast_ = 0;
    std::array<std::uint8_t, 256> map_{};
    CDibSurface raw_;
    CDibSurface display_;
    CLineHistory history_;
    QImage frame_;
    // Per frame column of the drawing area: the source sample (lines as rows) or the offset of
    // the source row (lines as columns). Kept between redraws so drawing does not allocate.
    std::vector<std::uint32_t> columnSource_;
    // A line over maxLineBytes reduced to it; made with the history.
    std::vector<std::uint8_t> reduced_;
};
