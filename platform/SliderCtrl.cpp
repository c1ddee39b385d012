#include "platform/SliderCtrl.h"

#include <QMouseEvent>
#include <algorithm>

CSliderCtrl::CSliderCtrl(QWidget* parent, DWORD style) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(20);
    SetStyle(style);
}

void CSliderCtrl::SetStyle(DWORD style) {
    style_ = style;
    const bool vertical = (style & TBS_VERT) != 0;
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // A vertical track bar has its minimum at the top, and Up moves towards it.
    setInvertedAppearance(vertical);
    setInvertedControls(vertical);
    UpdateTicks();
}

void CSliderCtrl::SetRange(int minimum, int maximum, bool) {
    setRange(minimum, maximum);
    UpdateTicks();
}

void CSliderCtrl::SetTicFreq(int freq) {
    ticFreq_ = std::max(1, freq);
    UpdateTicks();
}

void CSliderCtrl::UpdateTicks() {
    if ((style_ & TBS_NOTICKS) != 0) {
        setTickPosition(QSlider::NoTicks);
        return;
    }
    setTickPosition((style_ & TBS_BOTH) != 0 ? QSlider::TicksBothSides : QSlider::TicksBelow);
    // Without automatic ticks only the two ends are marked.
    setTickInterval((style_ & TBS_AUTOTICKS) != 0 ? ticFreq_ : std::max(1, maximum() - minimum()));
}

void CSliderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QSlider::mousePressEvent(event);
}

void CSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        emit ReleasedCapture();
    }
}
