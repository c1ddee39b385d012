#pragma once
// A track bar: a slider with tick marks set up from TBS_ bits. ReleasedCapture follows every
// mouse interaction that ends with the button going up (a drag of the thumb, or a click on the
// groove that pages), so a window can act on the value the operator let go at; keyboard moves
// do not send it.
//
//     auto* slider = Item<CSliderCtrl>(IDC_BRIGHTNESS);
//     slider->SetRange(0, 100);
//     slider->SetTicFreq(5);
//     connect(slider, &CSliderCtrl::ReleasedCapture, this, [=] { Preview(slider->GetPos()); });

#include "platform/Styles.h"

#include <QSlider>

class CSliderCtrl : public QSlider {
    Q_OBJECT
public:
    // Range 0 to 100, line size 1, page size 20, a tick at every unit with TBS_AUTOTICKS and at
    // both ends only without it; TBS_NOTICKS draws none, TBS_BOTH draws them on both sides and
    // TBS_VERT puts the minimum at the top.
    explicit CSliderCtrl(QWidget* parent = nullptr, DWORD style = 0);

    void SetStyle(DWORD style);
    DWORD GetStyle() const { return style_; }

    // redraw is accepted for familiarity; the control always repaints when it changes.
    void SetRange(int minimum, int maximum, bool redraw = false);
    int GetRangeMin() const { return minimum(); }
    int GetRangeMax() const { return maximum(); }
    // Ticks every freq units (with TBS_AUTOTICKS).
    void SetTicFreq(int freq);
    int GetTicFreq() const { return ticFreq_; }
    void SetPageSize(int size) { setPageStep(size); }
    int GetPageSize() const { return pageStep(); }
    void SetLineSize(int size) { setSingleStep(size); }
    int GetLineSize() const { return singleStep(); }
    // Clamped to the range.
    void SetPos(int position) { setValue(position); }
    int GetPos() const { return value(); }

signals:
    void ReleasedCapture();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateTicks();

    DWORD style_ = 0;
    int ticFreq_ = 1;
    bool pressed_ = false;
};
