#include "platform/SliderCtrl.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exposes where the style draws the thumb and the groove, to aim the mouse.
class AimableSlider : public CSliderCtrl {
public:
    using CSliderCtrl::CSliderCtrl;
    QRect Part(QStyle::SubControl part) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
    }
};

TEST(SliderCtrl, StyleBitsAndSettingsSetUpTheSlider) {
    CSliderCtrl slider(nullptr, TBS_AUTOTICKS | TBS_BOTH);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    EXPECT_EQ(slider.GetPageSize(), 20);
    EXPECT_EQ(slider.GetLineSize(), 1);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    slider.SetRange(0, 100, false);
    slider.SetTicFreq(5);
    slider.SetPageSize(2);
    slider.SetLineSize(2);
    slider.SetPos(40);
    EXPECT_EQ(slider.tickInterval(), 5);
    EXPECT_EQ(slider.GetPageSize(), 2);
    EXPECT_EQ(slider.GetLineSize(), 2);
    EXPECT_EQ(slider.GetPos(), 40);
    slider.SetPos(140);
    EXPECT_EQ(slider.GetPos(), 100);

    CSliderCtrl plain(nullptr, 0);
    plain.SetRange(10, 60);
    EXPECT_EQ(plain.tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(plain.tickInterval(), 50); // only the two ends
    CSliderCtrl none(nullptr, TBS_NOTICKS | TBS_VERT);
    EXPECT_EQ(none.tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(none.orientation(), Qt::Vertical);
    EXPECT_TRUE(none.invertedAppearance()); // minimum at the top
}

class SliderCtrlRelease : public ::testing::Test {
protected:
    void SetUp() override {
        slider.resize(188, 41);
        slider.SetTicFreq(5);
        slider.SetPageSize(2);
        slider.SetLineSize(2);
        slider.SetPos(50);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    AimableSlider slider{nullptr, TBS_AUTOTICKS | TBS_BOTH};
    QSignalSpy released{&slider, &CSliderCtrl::ReleasedCapture};
};

TEST_F(SliderCtrlRelease, DraggingTheThumbReportsOnceWhenLetGo) {
    const QPoint thumb = slider.Part(QStyle::SC_SliderHandle).center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(&slider, thumb - QPoint(40, 0));
    QTest::mouseMove(&slider, thumb - QPoint(60, 0));
    EXPECT_EQ(released.count(), 0); // not while dragging
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, thumb - QPoint(60, 0));
    EXPECT_EQ(released.count(), 1);
    EXPECT_LT(slider.GetPos(), 50);
}

TEST_F(SliderCtrlRelease, AClickOnTheGrooveThatOnlyPagesReportsToo) {
    const QRect groove = slider.Part(QStyle::SC_SliderGroove);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(groove.right() - 3, groove.center().y()));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(slider.GetPos(), 52); // one page towards the click
}

TEST_F(SliderCtrlRelease, KeyboardMovesReportNothing) {
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.GetPos(), 52);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.GetPos(), 54);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_EQ(released.count(), 0);
    // A right-button click is not the operator letting go of the thumb either.
    QTest::mouseClick(&slider, Qt::RightButton, {}, slider.Part(QStyle::SC_SliderHandle).center());
    EXPECT_EQ(released.count(), 0);
}

} // namespace
