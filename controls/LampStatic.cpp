#include "controls/LampStatic.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"

#include <QPainter>

namespace {

QImage LoadSheet() {
    QImage sheet = LoadBitmapResource(IDB_LAMPS).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < sheet.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y));
        for (int x = 0; x < sheet.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FF00FFu)
                line[x] = 0;
    }
    return sheet;
}

} // namespace

CLampStatic::CLampStatic(QWidget* parent) : CWnd(parent), sheet_(LoadSheet()) {
    // No background fill: the parent shows through the transparent pixels, and Qt composes the
    // window off-screen, so the lamp never flickers through an erased background.
    setAutoFillBackground(false);
}

void CLampStatic::SetLamp(int colourRow, unsigned column, int rowOffset) {
    colourRow_ = colourRow;
    column_ = column;
    rowOffset_ = rowOffset;
    Show(column);
}

void CLampStatic::StartBlink(unsigned intervalMs) {
    blinking_ = 1;
    SetTimer(TIMER_BLINK, intervalMs);
}

void CLampStatic::StopBlink() {
    if (!blinking_)
        return;
    KillTimer(TIMER_BLINK);
    Show(DARK);
    phase_ = 0;
}

void CLampStatic::Flash() {
    SetTimer(TIMER_FLASH, kFlashIntervalMs);
}

void CLampStatic::OnTimer(unsigned id) {
    if (id == TIMER_BLINK) {
        Show(phase_ == 1 ? DARK : LIT);
        phase_ = phase_ == 1 ? 0 : 1;
    } else if (id == TIMER_FLASH) {
        Show(flashCount_ % 2 == 0 ? LIT : DARK);
        if (flashCount_ == 4) {
            flashCount_ = 0;
            KillTimer(TIMER_FLASH);
        } else {
            ++flashCount_;
        }
    }
}

void CLampStatic::Show(unsigned column) {
    shownColumn_ = column;
    // Drawn at once, as the owner expects after a state change; a hidden lamp paints when shown.
    if (isVisible())
        repaint();
}

QRect CLampStatic::LampRect(QSize clientSize) {
    const int w = clientSize.width(), h = clientSize.height();
    if (w >= kLampSize && h >= kLampSize)
        return {(w - kLampSize) / 2, (h - kLampSize) / 2, kLampSize, kLampSize};
    return {0, 0, kLampSize, kLampSize};
}

QImage CLampStatic::Cell(unsigned column, int row) const {
    if (column > GREY)
        return {};
    return sheet_.copy(static_cast<int>(column) * kLampSize, row, kLampSize, kLampSize);
}

void CLampStatic::Paint(QPainter& painter, QSize clientSize) const {
    const QImage cell = Cell(shownColumn_, colourRow_ + rowOffset_);
    if (cell.isNull())
        return;
    painter.setClipRect(QRect(QPoint(0, 0), clientSize));
    painter.drawImage(LampRect(clientSize).topLeft(), cell);
}

void CLampStatic::RenderOnto(QImage& background) const {
    QPainter painter(&background);
    Paint(painter, background.size());
}

void CLampStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, size());
}
