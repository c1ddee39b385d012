// The custom controls at a fixed look, pixel for pixel against reviewed references
// (tests/data/reference/control-*.png): the lamps lit and dark in each colour, a colour label of
// the read-outs and shaded buttons of three kinds.

#include "controls/ColorLabel.h"
#include "controls/LampStatic.h"
#include "controls/ShadeButton.h"
#include "platform/DialogUnits.h"
#include "support/ReferenceImage.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using test_support::MatchesReference;

class ControlPictures : public ::testing::Test {
protected:
    // As the console draws them: its dialog font is the application's.
    void SetUp() override { UseDialogFontForApplication(); }
};

TEST_F(ControlPictures, LampsInEveryColourLitAndDark) {
    const int rows[] = {CLampStatic::RED, CLampStatic::YELLOW, CLampStatic::GREEN, CLampStatic::BLUE};
    QImage sheet(4 * 16, 2 * 16, QImage::Format_RGB32);
    sheet.fill(qRgb(0, 35, 0));
    for (int r = 0; r < 4; ++r) {
        for (unsigned column : {CLampStatic::LIT, CLampStatic::DARK}) {
            CLampStatic lamp;
            lamp.resize(16, 16);
            lamp.SetLamp(rows[r], column);
            QImage cell(16, 16, QImage::Format_RGB32);
            cell.fill(qRgb(0, 35, 0));
            lamp.RenderOnto(cell);
            QPainter(&sheet).drawImage(r * 16, column == CLampStatic::LIT ? 0 : 16, cell);
        }
    }
    EXPECT_TRUE(MatchesReference(sheet, QStringLiteral("control-lamps")));
}

TEST_F(ControlPictures, AReadOutLabel) {
    QWidget parent;
    CColorLabel label(&parent);
    ControlTemplate t;
    t.style = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_SUNKEN;
    label.AdoptTemplate(t);
    label.resize(84, 28);
    label.SetBkColor(RGB(0, 20, 0));
    label.SetTextColor(RGB(0, 245, 55));
    label.SetWindowText(QStringLiteral("-2.50 d"));
    EXPECT_TRUE(MatchesReference(label.grab().toImage(), QStringLiteral("control-colour-label")));
}

TEST_F(ControlPictures, ShadedButtonsOfThreeKinds) {
    QWidget parent;
    const struct {
        int style;
        COLORREF colour;
    } kinds[] = {{CShadeButton::SHS_HBUMP, RGB(0, 55, 0)},
                 {CShadeButton::SHS_HARDBUMP, RGB(55, 55, 255)},
                 {CShadeButton::SHS_METAL, RGB(200, 30, 30)}};
    QImage strip(3 * 100, 30, QImage::Format_RGB32);
    for (int k = 0; k < 3; ++k) {
        CShadeButton button(&parent);
        ControlTemplate t;
        t.kind = ControlKind::Button;
        t.caption = QStringLiteral("CLEAR ALL");
        t.style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
        button.AdoptTemplate(t);
        button.resize(100, 30);
        button.SetRandomSeed(42);
        button.SetShade(kinds[k].style, 8, 20, 2, kinds[k].colour);
        QPainter(&strip).drawImage(k * 100, 0, button.grab().toImage());
    }
    EXPECT_TRUE(MatchesReference(strip, QStringLiteral("control-shaded-buttons")));
}

} // namespace
