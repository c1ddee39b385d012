// The brightness and contrast dialog on its own, with a receiver of its posted messages as owner.
#include "imagery/DisplayPropsDlg.h"
#include "platform/SliderCtrl.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"
#include "support/TemplateLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

using Message = MessageSink::Message;

class DisplayProps : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SetPosition({200, 150});
        dialog.SetOwner(&owner);
        dialog.SetValues(30, 60);
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Pressed, taken to value, let go: what a drag of the thumb does.
    void Drag(CSliderCtrl* slider, int value) {
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
        slider->SetPos(value);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
    }
    void Click(int id) { dialog.Item<QPushButton>(id)->click(); }
    bool Received(std::size_t count) {
        return WaitFor([&] { return owner.received.size() >= count; });
    }
    QString Text(int id) const { return dialog.GetDlgItemText(id); }

    MessageSink owner;
    CDisplayPropsDlg dialog;
};

} // namespace

TEST(DisplayPropsTemplate, EveryControlStandsWhereTheLayoutPutsIt) {
    constexpr ControlKind B = ControlKind::Button;
    constexpr ControlKind E = ControlKind::Edit;
    constexpr ControlKind T = ControlKind::TrackBar;
    test_support::ExpectLayout({"display properties",
                                &CDisplayPropsDlg::PropsTemplate,
                                "Display Properties",
                                {204, 142},
                                {
                                    {1, B, "OK", {97, 118, 50, 17}},
                                    {2, B, "Cancel", {147, 118, 50, 17}},
                                    {IDC_STATIC, B, "Brightness", {7, 6, 190, 48}},
                                    {1059, T, "", {13, 22, 125, 25}},
                                    {1115, E, "", {138, 24, 50, 17}},
                                    {IDC_STATIC, B, "Contrast Increase", {7, 63, 190, 48}},
                                    {1117, T, "", {13, 78, 125, 26}},
                                    {1016, E, "", {138, 80, 50, 17}},
                                }});
    const DialogTemplate t = CDisplayPropsDlg::PropsTemplate();
    EXPECT_EQ(t.Find(1)->ButtonType(), static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(t.Find(2)->ButtonType(), static_cast<DWORD>(BS_PUSHBUTTON));
    for (int slider : {1059, 1117})
        EXPECT_EQ(t.Find(slider)->style & (TBS_AUTOTICKS | TBS_BOTH), TBS_AUTOTICKS | TBS_BOTH) << slider;
    EXPECT_TRUE(t.Find(1115)->style & ES_READONLY);
    EXPECT_FALSE(t.Find(1016)->style & ES_READONLY);
    for (int edit : {1115, 1016})
        EXPECT_TRUE(t.Find(edit)->style & ES_CENTER) << edit;
}

TEST_F(DisplayProps, StartsFromTheOwnersValuesAtItsPosition) {
    EXPECT_EQ(dialog.windowTitle(), QString("Display Properties"));
    EXPECT_EQ(dialog.pos(), QPoint(200, 150));
    for (CSliderCtrl* slider : {dialog.BrightnessSlider(), dialog.ContrastSlider()}) {
        EXPECT_EQ(slider->GetRangeMin(), 0);
        EXPECT_EQ(slider->GetRangeMax(), 100);
        EXPECT_EQ(slider->GetTicFreq(), 5);
        EXPECT_EQ(slider->GetPageSize(), 2);
        EXPECT_EQ(slider->GetLineSize(), 2);
    }
    EXPECT_EQ(dialog.BrightnessSlider()->GetPos(), 30);
    EXPECT_EQ(dialog.ContrastSlider()->GetPos(), 60);
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT), QString("30%"));
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("60%"));
    EXPECT_EQ(dialog.SavedBrightness(), 30);
    EXPECT_EQ(dialog.SavedContrast(), 60);
}

TEST_F(DisplayProps, ReleasingASliderPostsItsValueAndCancelRestoresTheValuesAtShowing) {
    Drag(dialog.BrightnessSlider(), 40);
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(owner.received[0], (Message{WM_PROPS_BRIGHTNESS, 40, 0}));
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT), QString("40%"));
    EXPECT_EQ(dialog.Brightness(), 40);

    Drag(dialog.ContrastSlider(), 75);
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(owner.received[1], (Message{WM_PROPS_CONTRAST, 75, 0}));
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("75%"));

    Click(IDCANCEL);
    ASSERT_TRUE(Received(3));
    EXPECT_EQ(owner.received[2], (Message{WM_PROPS_CANCEL, 0, 0}));
    EXPECT_EQ(dialog.BrightnessSlider()->GetPos(), 30);
    EXPECT_EQ(dialog.ContrastSlider()->GetPos(), 60);
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT), QString("30%"));
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("60%"));
    EXPECT_EQ(dialog.Brightness(), 30);
    EXPECT_EQ(dialog.Contrast(), 60);
    // The owner hides it; the dialog does not end itself.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DisplayProps, OkAfterPreviewsKeepsTheLastAndTheNextShowingSavesThem) {
    Drag(dialog.BrightnessSlider(), 40);
    Drag(dialog.BrightnessSlider(), 46);
    Drag(dialog.ContrastSlider(), 12);
    Click(IDOK);
    ASSERT_TRUE(Received(4));
    EXPECT_EQ(owner.received[3], (Message{WM_PROPS_OK, 0, 0}));
    EXPECT_EQ(dialog.Brightness(), 46);
    EXPECT_EQ(dialog.Contrast(), 12);
    EXPECT_TRUE(dialog.isVisible());

    dialog.ShowWindow(SW_HIDE);
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.SavedBrightness(), 46);
    EXPECT_EQ(dialog.SavedContrast(), 12);
    Click(IDCANCEL);
    EXPECT_EQ(dialog.BrightnessSlider()->GetPos(), 46);
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("12%"));
}

TEST_F(DisplayProps, ValueBoxesGiveTheFocusBack) {
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (int id : {CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT, CDisplayPropsDlg::IDC_CONTRAST_TEXT}) {
        SCOPED_TRACE(id);
        auto* box = dialog.Item<QLineEdit>(id);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != box; }));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == &dialog || dialog.isAncestorOf(focus));
        QTest::keyClicks(focus, "9");
        EXPECT_EQ(box->text(), id == CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT ? QString("30%") : QString("60%"));
    }
    EXPECT_TRUE(owner.received.empty());
}

TEST_F(DisplayProps, EscapeDoesNothingAndTheCloseBoxActsAsCancel) {
    Drag(dialog.BrightnessSlider(), 80);
    ASSERT_TRUE(Received(1));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ProcessEventsFor(50);
    EXPECT_EQ(owner.received.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.BrightnessSlider()->GetPos(), 80);

    dialog.close();
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(owner.received[1], (Message{WM_PROPS_CANCEL, 0, 0}));
    EXPECT_EQ(dialog.BrightnessSlider()->GetPos(), 30);
    EXPECT_EQ(dialog.Brightness(), 30);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DisplayProps, KeyboardMovesSendAndStoreNothingUntilTheNextMouseRelease) {
    CSliderCtrl* slider = dialog.ContrastSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_PageUp);
    ASSERT_EQ(slider->GetPos(), 64);
    ProcessEventsFor(50);
    EXPECT_TRUE(owner.received.empty());
    EXPECT_EQ(dialog.Contrast(), 60);
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("60%"));

    // The next release takes the slider as it stands.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
    slider->SetPos(64);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(owner.received[0], (Message{WM_PROPS_CONTRAST, 64, 0}));
    EXPECT_EQ(dialog.Contrast(), 64);
}

TEST_F(DisplayProps, ReleasingOneSliderTakesOnlyItsOwnValue) {
    // Contrast moved by keyboard to 64 (not taken), then brightness released by the mouse.
    CSliderCtrl* contrast = dialog.ContrastSlider();
    contrast->setFocus();
    QTest::keyClick(contrast, Qt::Key_Right);
    QTest::keyClick(contrast, Qt::Key_PageUp);
    ASSERT_EQ(contrast->GetPos(), 64);
    Drag(dialog.BrightnessSlider(), 44);
    ASSERT_TRUE(Received(1));
    ProcessEventsFor(50);
    EXPECT_EQ(owner.received, (std::vector<Message>{{WM_PROPS_BRIGHTNESS, 44, 0}}));
    EXPECT_EQ(dialog.Brightness(), 44);
    EXPECT_EQ(dialog.Contrast(), 60);
    // The boxes show the values in force, not where the other slider happens to stand.
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_BRIGHTNESS_TEXT), QString("44%"));
    EXPECT_EQ(Text(CDisplayPropsDlg::IDC_CONTRAST_TEXT), QString("60%"));
}
