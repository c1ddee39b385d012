#pragma once
// A 16 x 16 lamp from the lamp sprite sheet that can blink and flash. The owner picks the colour
// row, the column (lit, dark, grey) and the row offset of the square set.

#include "platform/Wnd.h"

#include <QImage>
#include <QRect>
#include <cstdint>

class QPainter;

class CLampStatic : public CWnd {
    Q_OBJECT
public:
    // Colour rows (top pixel row of the picture in the sheet)
    static constexpr int RED = 0;
    static constexpr int GREEN = 16;
    static constexpr int YELLOW = 32;
    static constexpr int BLUE = 48;
    // Row offsets
    static constexpr int ROUND = 0;
    static constexpr int SQUARE = 64;
    // Columns
    static constexpr unsigned LIT = 0;
    static constexpr unsigned DARK = 1;
    static constexpr unsigned GREY = 2;

    static constexpr int kLampSize = 16;
    static constexpr unsigned TIMER_BLINK = 1;
    static constexpr unsigned TIMER_FLASH = 2;
    static constexpr unsigned kFlashIntervalMs = 555;

    explicit CLampStatic(QWidget* parent = nullptr);

    // Stores the picture and draws it at once.
    void SetLamp(int colourRow, unsigned column, int rowOffset = ROUND);
    // Alternates lit and dark every intervalMs.
    void StartBlink(unsigned intervalMs);
    // Ends a blink and leaves the lamp dark. Does nothing on a lamp that never blinked.
    void StopBlink();
    // Lit, dark, lit, dark, lit at 555 ms, then stays lit.
    void Flash();

    int ColourRow() const { return colourRow_; }
    unsigned Column() const { return column_; }
    int RowOffset() const { return rowOffset_; }
    // Set by StartBlink and never cleared: it tells StopBlink that a blink was started.
    std::int32_t BlinkFlag() const { return blinking_; }
    bool IsBlinkRunning() const { return IsTimerRunning(TIMER_BLINK); }
    bool IsFlashRunning() const { return IsTimerRunning(TIMER_FLASH); }
    int BlinkPhase() const { return phase_; }
    int FlashCounter() const { return flashCount_; }
    // The column on screen now: the stored one, or the one the last blink or flash tick drew.
    unsigned ShownColumn() const { return shownColumn_; }

    // Where the lamp goes in a client area of that size: a centred 16 x 16 square when the area
    // is at least that big, else its top-left corner (the picture is clipped).
    static QRect LampRect(QSize clientSize);
    // The sheet cell with magenta made transparent; a transparent image outside the sheet.
    QImage Cell(unsigned column, int row) const;
    // Draws the shown lamp onto an image of the client area that holds what is behind the
    // control; magenta pixels of the cell leave that background as it is.
    void RenderOnto(QImage& background) const;

    void OnTimer(unsigned id) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(unsigned column);
    void Paint(QPainter& painter, QSize clientSize) const;

    QImage sheet_; // ARGB copy of the sprite sheet, magenta turned transparent
    std::int32_t colourRow_ = RED;
    std::uint32_t column_ = DARK;
    std::int32_t rowOffset_ = ROUND;
    std::int32_t blinking_ = 0;
    int phase_ = 0;
    int flashCount_ = 0;
    unsigned shownColumn_ = DARK;
};
