#include "controls/ColorLabel.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

const QColor kButtonText(12, 34, 56);
const QColor kButtonFace(210, 200, 190);

class ColorLabelTest : public ::testing::Test {
protected:
    ColorLabelTest() {
        QPalette p;
        p.setColor(QPalette::ButtonText, kButtonText);
        p.setColor(QPalette::Button, kButtonFace);
        parent.setPalette(p);
    }
    QWidget parent;
};

} // namespace

TEST_F(ColorLabelTest, StartsInTheSystemColoursAndTheSystemValueRestoresThem) {
    CColorLabel label(&parent);
    EXPECT_EQ(label.GetTextColor(), ToColorRef(kButtonText));
    EXPECT_EQ(label.GetBkColor(), ToColorRef(kButtonFace));

    label.SetBkColor(RGB(0, 35, 0));
    label.SetTextColor(RGB(0, 255, 55));
    EXPECT_EQ(label.GetBkColor(), 0x00002300u);
    EXPECT_EQ(label.GetTextColor(), 0x0037FF00u);

    label.SetTextColor(CColorLabel::kSystemColour);
    label.SetBkColor(CColorLabel::kSystemColour);
    EXPECT_EQ(label.GetTextColor(), ToColorRef(kButtonText));
    EXPECT_EQ(label.GetBkColor(), ToColorRef(kButtonFace));
}

TEST_F(ColorLabelTest, PaintsTheTextInItsColourOnItsBackground) {
    CColorLabel label(&parent);
    label.resize(80, 30);
    QFont big = label.font();
    big.setPixelSize(24);
    big.setBold(true);
    label.setFont(big);
    label.setText("HH");
    label.SetBkColor(RGB(0, 35, 0));
    label.SetTextColor(RGB(0, 255, 55));
    const QImage image = label.Render();
    EXPECT_EQ(image.pixel(79, 29), qRgb(0, 35, 0));
    int textPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            textPixels += image.pixel(x, y) == qRgb(0, 255, 55);
    EXPECT_GT(textPixels, 20);
}

TEST_F(ColorLabelTest, TakesCaptionAndAlignmentFromTheTemplate) {
    struct Case {
        DWORD style;
        Qt::Alignment horizontal;
    };
    for (const Case c : {Case{SS_LEFT, Qt::AlignLeft}, Case{SS_CENTER, Qt::AlignHCenter},
                         Case{SS_RIGHT, Qt::AlignRight}, Case{SS_CENTER | SS_SUNKEN, Qt::AlignHCenter}}) {
        CColorLabel label(&parent);
        ControlTemplate t;
        t.caption = "SYSTEM IDLE";
        t.style = WS_CHILD | WS_VISIBLE | c.style;
        label.AdoptTemplate(t);
        EXPECT_EQ(label.GetWindowText(), "SYSTEM IDLE");
        EXPECT_EQ(label.alignment() & Qt::AlignHorizontal_Mask, c.horizontal) << c.style;
    }
}
