#include "controls/ShadeButton.h"
#include "platform/DialogBuilder.h"
#include "resources/ResourceIds.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using test_support::WaitFor;

// System colours far apart from each other and from Qt's defaults, so each formula shows.
const QColor kShadow(10, 20, 30);       // QPalette::Dark
const QColor kFace(200, 100, 50);       // QPalette::Button
const QColor kHighlight(250, 240, 230); // QPalette::Light
const QColor kLight(180, 170, 160);     // QPalette::Midlight
const QColor kDarkShadow(1, 2, 3);      // QPalette::Shadow

QPalette TestPalette() {
    QPalette p;
    p.setColor(QPalette::Dark, kShadow);
    p.setColor(QPalette::Button, kFace);
    p.setColor(QPalette::Light, kHighlight);
    p.setColor(QPalette::Midlight, kLight);
    p.setColor(QPalette::Shadow, kDarkShadow);
    return p;
}

QRgb Mix(const QColor& a, const QColor& b, int k, int of) {
    return qRgb((a.red() * (of - k) + b.red() * k) / of, (a.green() * (of - k) + b.green() * k) / of,
                (a.blue() * (of - k) + b.blue() * k) / of);
}

// The palette SetShade gives every image before any tint.
QRgb RampEntry(int i) {
    return i <= 127 ? Mix(kShadow, kFace, i, 128) : Mix(kFace, kHighlight, i - 127, 128);
}

class ShadeButtonTest : public ::testing::Test {
protected:
    ShadeButtonTest() {
        parent.setPalette(TestPalette());
        parent.resize(400, 300);
    }

    CShadeButton& Make(DWORD style = BS_PUSHBUTTON, QSize size = {60, 30}, const QString& caption = {}) {
        auto button = std::make_unique<CShadeButton>(&parent);
        ControlTemplate t;
        t.kind = ControlKind::Button;
        t.caption = caption;
        t.style = WS_CHILD | WS_VISIBLE | style;
        button->AdoptTemplate(t);
        button->resize(size);
        button->SetRandomSeed(42);
        buttons.push_back(std::move(button));
        return *buttons.back();
    }

    QWidget parent;
    std::vector<std::unique_ptr<CShadeButton>> buttons;
};

QRgb FacePixel(const ShadeImage& face, int x, int y) {
    return face.PaletteEntry(face.Pixel(x, y));
}

} // namespace

TEST_F(ShadeButtonTest, AdoptionReadsKindAndLookFromTheStyleBits) {
    using K = CShadeButton::Kind;
    using A = CShadeButton::TextAlign;
    struct Case {
        DWORD style;
        K kind;
        bool pushLike, flat;
        int border;
        A align;
        bool isDefault;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, K::Push, true, false, 1, A::Center, false},
        {BS_DEFPUSHBUTTON, K::Push, true, false, 1, A::Center, true},
        {BS_AUTOCHECKBOX, K::Check, false, false, 0, A::Center, false},
        {BS_AUTOCHECKBOX | BS_PUSHLIKE, K::Check, true, false, 1, A::Center, false},
        {BS_AUTORADIOBUTTON | BS_LEFT, K::Radio, false, false, 0, A::Left, false},
        {BS_CHECKBOX, K::Push, true, false, 1, A::Center, false}, // not automatic: a push button
        {BS_PUSHBUTTON | BS_FLAT | BS_RIGHT, K::Push, true, true, 1, A::Right, false},
        {BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_CENTER, K::Radio, true, false, 1, A::Center, false},
    };
    for (const Case& c : cases) {
        CShadeButton& b = Make(c.style);
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        EXPECT_EQ(b.GetKind(), c.kind);
        EXPECT_EQ(b.IsPushLike(), c.pushLike);
        EXPECT_EQ(b.IsFlat(), c.flat);
        EXPECT_EQ(b.BorderWidth(), c.border);
        EXPECT_EQ(b.GetTextAlign(), c.align);
        EXPECT_EQ(b.isDefault(), c.isDefault);
        EXPECT_EQ(b.FocusMargin(), 4);
    }
}

TEST_F(ShadeButtonTest, PaletteRampRunsFromShadowThroughFaceToHighlight) {
    CShadeButton& b = Make();
    b.SetShade(CShadeButton::SHS_METAL, 8, 40, 0, RGB(0, 0, 0));
    // The focus lines carry the untinted ramp; the normal face has it too when colouring is 0.
    for (const auto face : {CShadeButton::Face::FocusHorizontal, CShadeButton::Face::FocusVertical,
                            CShadeButton::Face::Normal}) {
        const ShadeImage& image = b.FaceImage(face);
        EXPECT_EQ(image.PaletteEntry(0), kShadow.rgb());
        EXPECT_EQ(image.PaletteEntry(64), Mix(kShadow, kFace, 64, 128));
        EXPECT_EQ(image.PaletteEntry(127), Mix(kShadow, kFace, 127, 128));
        // 128 is set twice: last by the face-to-highlight half, one step toward the highlight.
        EXPECT_EQ(image.PaletteEntry(128), Mix(kFace, kHighlight, 1, 128));
        EXPECT_EQ(image.PaletteEntry(255), kHighlight.rgb());
    }
}

TEST_F(ShadeButtonTest, ColouringTintsOnlyTheNormalFamilyAndIsCappedAt100) {
    const QColor tint(0, 80, 244);
    struct Case {
        int colouring, effective;
    };
    for (const Case c : {Case{0, 0}, Case{14, 14}, Case{100, 100}, Case{250, 100}}) {
        CShadeButton& b = Make();
        b.SetShade(CShadeButton::SHS_HARDBUMP, 8, 40, c.colouring, ToColorRef(tint));
        const ShadeImage& normal = b.FaceImage(CShadeButton::Face::Normal);
        for (const int i : {0, 100, 128, 200, 255}) {
            const QColor ramp(RampEntry(i));
            EXPECT_EQ(normal.PaletteEntry(i), Mix(ramp, tint, c.effective, 100))
                << "colouring " << c.colouring << " entry " << i;
        }
        EXPECT_EQ(b.FaceImage(CShadeButton::Face::FocusHorizontal).PaletteEntry(200), RampEntry(200));
    }
}

TEST_F(ShadeButtonTest, DisabledHoverAndPressedFacesDeriveFromTheNormalFace) {
    CShadeButton& b = Make();
    b.SetShade(CShadeButton::SHS_METAL, 8, 40, 4, RGB(55, 55, 255));
    const ShadeImage& normal = b.FaceImage(CShadeButton::Face::Normal);
    const ShadeImage& disabled = b.FaceImage(CShadeButton::Face::Disabled);
    const ShadeImage& hover = b.FaceImage(CShadeButton::Face::Hover);
    const ShadeImage& pressed = b.FaceImage(CShadeButton::Face::Pressed);
    EXPECT_EQ(disabled.Bits(), normal.Bits());
    EXPECT_EQ(hover.Bits(), normal.Bits());
    EXPECT_EQ(pressed.Bits(), normal.Bits());
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(disabled.PaletteEntry(i), normal.PaletteEntry(i)) << i;
        ASSERT_EQ(hover.PaletteEntry(i), Mix(QColor(normal.PaletteEntry(i)), kHighlight, 40, 100)) << i;
        ASSERT_EQ(pressed.PaletteEntry(i), hover.PaletteEntry(i)) << i;
    }
}

TEST_F(ShadeButtonTest, FocusLinesAlternateShadowAndHighlightAndNeverVanish) {
    struct Case {
        QSize size;
        int hLength, vLength;
    };
    // Margin 4: 60 x 30 gives 60 - 9 and 30 - 8; 9 x 5 is narrower than 2 x margin + 2 both ways.
    for (const Case c :
         {Case{{60, 30}, 51, 22}, Case{{9, 5}, 1, 1}, Case{{10, 9}, 1, 1}, Case{{11, 10}, 2, 2}}) {
        CShadeButton& b = Make(BS_PUSHBUTTON, c.size);
        b.SetShade(CShadeButton::SHS_HBUMP, 8, 40, 4, RGB(55, 55, 255));
        const ShadeImage& h = b.FaceImage(CShadeButton::Face::FocusHorizontal);
        const ShadeImage& v = b.FaceImage(CShadeButton::Face::FocusVertical);
        ASSERT_EQ(QSize(h.Width(), h.Height()), QSize(c.hLength, 1)) << c.size.width();
        ASSERT_EQ(QSize(v.Width(), v.Height()), QSize(1, c.vLength)) << c.size.height();
        for (int i = 0; i < c.hLength; ++i)
            EXPECT_EQ(h.StoredRow(0)[i], i % 2 == 0 ? 0 : 255) << i;
        for (int i = 0; i < c.vLength; ++i)
            EXPECT_EQ(v.StoredRow(i)[0], i % 2 == 0 ? 0 : 255) << i;
    }
}

namespace {

// The horizontal bump row value, from real-valued arithmetic truncated step by step.
int BumpRow(int j, int h, int factor) {
    const double t = std::trunc(j * 255.0 / h) - 127.0;
    const double cube = std::trunc(std::trunc(t * t * t / 128.0) / 128.0);
    return 128 + static_cast<int>(std::trunc(cube * factor / 128.0));
}

} // namespace

TEST_F(ShadeButtonTest, HorizontalBumpWithoutNoiseFollowsTheRowFormulaFromTheBottom) {
    // With granularity 0 the noise term is rand() / 32767: 0, or 1 for the single top value.
    for (const QSize size : {QSize(60, 30), QSize(7, 13), QSize(33, 64)}) {
        CShadeButton& b = Make(BS_PUSHBUTTON, size);
        b.SetShade(CShadeButton::SHS_HBUMP, 0, 40, 0, 0);
        const ShadeImage& face = b.FaceImage(CShadeButton::Face::Normal);
        int ones = 0;
        for (int j = 0; j < size.height(); ++j) {
            const int v = BumpRow(j, size.height(), 128);
            for (int x = 0; x < size.width(); ++x) {
                const int got = face.StoredRow(j)[x];
                ASSERT_TRUE(got == (v & 0xFF) || got == ((v + 1) & 0xFF))
                    << size.width() << "x" << size.height() << " row " << j << " x " << x << ": " << got
                    << " for " << v;
                ones += got != (v & 0xFF);
            }
        }
        EXPECT_LE(ones, 2);
        // The bottom of the picture is the dark end, the top the bright one.
        EXPECT_LT(face.Pixel(0, size.height() - 1), 40);
        EXPECT_GT(face.Pixel(0, 0), 200);
    }
}

TEST_F(ShadeButtonTest, NoiseStaysWithinGranularity) {
    struct Case {
        int style, g;
    };
    for (const Case c :
         {Case{CShadeButton::SHS_HBUMP, 8}, Case{CShadeButton::SHS_NOISE, 8}, Case{99, 20}, Case{2, 3}}) {
        CShadeButton& b = Make(BS_PUSHBUTTON, {50, 20});
        b.SetShade(c.style, c.g, 40, 0, 0);
        const ShadeImage& face = b.FaceImage(CShadeButton::Face::Normal);
        int low = 255, high = 0;
        for (int j = 0; j < 20; ++j) {
            const int v = c.style == CShadeButton::SHS_HBUMP ? BumpRow(j, 20, 128 - c.g) : 128;
            for (int x = 0; x < 50; ++x) {
                const int d = face.StoredRow(j)[x] - v;
                low = std::min(low, d), high = std::max(high, d);
            }
        }
        EXPECT_GE(low, -c.g) << "style " << c.style;
        EXPECT_LE(high, c.g) << "style " << c.style;
        EXPECT_LT(low, 0) << "style " << c.style << ": no noise at all";
        EXPECT_GT(high, 0) << "style " << c.style << ": no noise at all";
    }
}

TEST_F(ShadeButtonTest, HardBumpCutsRoundedEndsIntoTheBump) {
    // 60 x 30, granularity 0: b = 10; in the middle row (j = 15) the boundary is 20.
    CShadeButton& b = Make(BS_PUSHBUTTON, {60, 30});
    b.SetShade(CShadeButton::SHS_HARDBUMP, 0, 40, 0, 0);
    const ShadeImage& face = b.FaceImage(CShadeButton::Face::Normal);
    struct Case {
        int x, j, expected;
    };
    const Case cases[] = {
        {55, 15, (128 * 5) / 10},       // right end: d = 25 > 20
        {59, 15, (128 * 1) / 10},       // right edge
        {2, 15, 255 - (128 * 2) / 10},  // left end: boundary + d = -8
        {9, 15, 255 - (128 * 9) / 10},  // last pixel of the left end
        {30, 15, BumpRow(15, 30, 128)}, // middle: the plain bump
        {10, 15, BumpRow(15, 30, 128)}, // boundary + d = 0: not cut
        {59, 0, BumpRow(0, 30, 128)},   // bottom row: boundary 30, nothing cut
        {0, 29, 255 - 0},               // top row: boundary (10 x 196) / 225 - 10 + 30 = 28
    };
    for (const Case& c : cases) {
        const int got = face.StoredRow(c.j)[c.x];
        EXPECT_TRUE(got == (c.expected & 0xFF) || got == ((c.expected + 1) & 0xFF))
            << "x " << c.x << " row " << c.j << ": " << got << " for " << c.expected;
    }
}

TEST_F(ShadeButtonTest, MetalIsLightTopLeftAndReproducibleForASeed) {
    CShadeButton& a = Make(BS_PUSHBUTTON, {80, 40});
    CShadeButton& same = Make(BS_PUSHBUTTON, {80, 40});
    CShadeButton& other = Make(BS_PUSHBUTTON, {80, 40});
    other.SetRandomSeed(7);
    for (CShadeButton* b : {&a, &same, &other})
        b->SetShade(CShadeButton::SHS_METAL, 8, 40, 2, RGB(55, 255, 55));
    const ShadeImage& face = a.FaceImage(CShadeButton::Face::Normal);
    EXPECT_EQ(face.Bits(), same.FaceImage(CShadeButton::Face::Normal).Bits());
    EXPECT_NE(face.Bits(), other.FaceImage(CShadeButton::Face::Normal).Bits());

    // a = (255 - 16 - 40) / 2 = 99: the gradient runs 0..~198 plus scratches (<= 40) and noise
    // (<= 16), so nothing wraps and the top-left corner is the bright one.
    long topLeft = 0, bottomRight = 0;
    int high = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const int p = face.Pixel(x, y);
            high = std::max(high, p);
            if (x < 20 && y < 10)
                topLeft += p;
            if (x >= 60 && y >= 30)
                bottomRight += p;
        }
    EXPECT_LE(high, 99 + 99 + 40 + 16);
    EXPECT_GT(topLeft, bottomRight + 200 * 100);
}

TEST_F(ShadeButtonTest, SetShadeAgainReplacesAllSixImages) {
    CShadeButton& b = Make(BS_PUSHBUTTON, {60, 30});
    b.SetShade(CShadeButton::SHS_HARDBUMP, 8, 40, 4, RGB(55, 55, 255));
    b.resize(75, 40);
    b.SetShade(CShadeButton::SHS_HARDBUMP, 8, 20, 14, RGB(0, 80, 244));
    using F = CShadeButton::Face;
    for (const F f : {F::Normal, F::Pressed, F::Disabled, F::Hover}) {
        const ShadeImage& image = b.FaceImage(f);
        EXPECT_EQ(QSize(image.Width(), image.Height()), QSize(75, 40)) << int(f);
    }
    EXPECT_EQ(b.FaceImage(F::FocusHorizontal).Width(), 75 - 9);
    EXPECT_EQ(b.FaceImage(F::FocusVertical).Height(), 40 - 8);
    const QRgb tinted = Mix(QColor(RampEntry(200)), QColor(0, 80, 244), 14, 100);
    EXPECT_EQ(b.FaceImage(F::Normal).PaletteEntry(200), tinted);
    EXPECT_EQ(b.FaceImage(F::Disabled).PaletteEntry(200), tinted);
    EXPECT_EQ(b.FaceImage(F::Hover).PaletteEntry(200), Mix(QColor(tinted), kHighlight, 20, 100));
    EXPECT_EQ(b.FaceImage(F::Pressed).PaletteEntry(200), Mix(QColor(tinted), kHighlight, 20, 100));
}

TEST_F(ShadeButtonTest, EachLookPaintsItsFaceAndEdge) {
    using L = CShadeButton::Look;
    using F = CShadeButton::Face;
    struct Case {
        DWORD style;
        L look;
        F face;
        QPoint faceOffset;
        QRgb topLeft, bottomRight, oneIn; // pixels (0,0), (w-1,h-1), (1,1)
    };
    const QRgb none = 0; // the face shows there: checked separately
    const Case cases[] = {
        {BS_PUSHBUTTON, L::Normal, F::Normal, {0, 0}, kLight.rgb(), kDarkShadow.rgb(), kHighlight.rgb()},
        {BS_PUSHBUTTON, L::Hover, F::Hover, {0, 0}, kLight.rgb(), kDarkShadow.rgb(), kHighlight.rgb()},
        {BS_PUSHBUTTON, L::Pressed, F::Pressed, {1, 1}, kShadow.rgb(), kHighlight.rgb(), kDarkShadow.rgb()},
        {BS_PUSHBUTTON, L::Disabled, F::Disabled, {0, 0}, kLight.rgb(), kDarkShadow.rgb(), kHighlight.rgb()},
        // default button: sunken edge, raised edge one pixel inside it
        {BS_DEFPUSHBUTTON, L::Normal, F::Normal, {0, 0}, kShadow.rgb(), kHighlight.rgb(), kLight.rgb()},
        // flat: no frame until hovered, then a thin one; pressed: the thin frame the other way
        {BS_PUSHBUTTON | BS_FLAT, L::Normal, F::Normal, {0, 0}, none, none, none},
        {BS_PUSHBUTTON | BS_FLAT, L::Hover, F::Hover, {0, 0}, kHighlight.rgb(), kShadow.rgb(), none},
        {BS_PUSHBUTTON | BS_FLAT, L::Pressed, F::Pressed, {1, 1}, kShadow.rgb(), kHighlight.rgb(), none},
        // a plain check box has no border: the face covers everything, pressed or not
        {BS_AUTOCHECKBOX, L::Pressed, F::Pressed, {0, 0}, none, none, none},
    };
    for (const Case& c : cases) {
        CShadeButton& b = Make(c.style, {40, 24});
        b.SetShade(CShadeButton::SHS_METAL, 8, 40, 4, RGB(55, 55, 255));
        if (c.look == L::Disabled)
            b.setEnabled(false);
        const QImage frame = b.Render(c.look, false);
        const ShadeImage& face = b.FaceImage(c.face);
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style << " look " << int(c.look));
        const auto expectAt = [&](QPoint at, QRgb edge) {
            const QRgb want =
                edge != none ? edge : FacePixel(face, at.x() - c.faceOffset.x(), at.y() - c.faceOffset.y());
            EXPECT_EQ(frame.pixel(at), want) << at.x() << "," << at.y();
        };
        expectAt({0, 0}, c.topLeft);
        if (c.faceOffset == QPoint(0, 0) || c.bottomRight != none)
            expectAt({39, 23}, c.bottomRight);
        expectAt({1, 1}, c.oneIn);
        expectAt({6, 5}, none); // inside: the face (no caption, no focus)
    }
}

TEST_F(ShadeButtonTest, FocusMarkIsDrawnFromTheFocusLinesAtTheMargin) {
    CShadeButton& b = Make(BS_PUSHBUTTON, {40, 24});
    b.SetShade(CShadeButton::SHS_HBUMP, 8, 40, 4, RGB(55, 55, 255));
    const QImage focused = b.Render(CShadeButton::Look::Normal, true);
    const QImage plain = b.Render(CShadeButton::Look::Normal, false);
    // Top line at y = 4 from x = 4: pixel 1 is highlight, pixel 2 shadow; bottom line at y = 19.
    EXPECT_EQ(focused.pixel(5, 4), kHighlight.rgb());
    EXPECT_EQ(focused.pixel(6, 4), kShadow.rgb());
    EXPECT_EQ(focused.pixel(5, 19), kHighlight.rgb());
    // Right line at x = 35; the vertical line is stored bottom first, 16 pixels: top is odd.
    EXPECT_EQ(focused.pixel(35, 4), kHighlight.rgb());
    EXPECT_EQ(focused.pixel(35, 5), kShadow.rgb());
    // Nowhere else does the mark change the picture.
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            if (focused.pixel(x, y) != plain.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(x == 4 || x == 35 || y == 4 || y == 19) << x << "," << y;
            }
    EXPECT_GT(changed, 0);
}

TEST_F(ShadeButtonTest, IconsArePlacedByAlignment) {
    struct Case {
        int alignment;
        QRect expected; // 60 x 30 button, 16 x 16 icon, margin 4
    };
    for (const Case c :
         {Case{CShadeButton::ICON_LEFT, {4, 7, 16, 16}}, Case{CShadeButton::ICON_RIGHT, {40, 7, 16, 16}},
          Case{CShadeButton::ICON_CENTER, {22, -1, 16, 16}}, Case{0, {22, -1, 16, 16}}}) {
        CShadeButton& b = Make(BS_PUSHBUTTON, {60, 30});
        ASSERT_TRUE(b.SetIcon(IDI_ARROW_UP, c.alignment));
        EXPECT_EQ(b.IconRect(), c.expected) << c.alignment;
    }
    CShadeButton& b = Make();
    EXPECT_FALSE(b.SetIcon(9999, CShadeButton::ICON_CENTER));
    EXPECT_TRUE(b.IconRect().isEmpty());
}

TEST_F(ShadeButtonTest, PressedLookUsesThePressedIconOrFallsBackToTheIcon) {
    QPixmap red(8, 8), blue(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    struct Case {
        DWORD style;
        bool withPressedIcon;
        QPoint shift; // push-like buttons move the pressed icon one pixel right and down
        QRgb pressedColour;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, true, {1, 1}, qRgb(0, 0, 255)},
        {BS_PUSHBUTTON, false, {1, 1}, qRgb(255, 0, 0)},
        {BS_AUTOCHECKBOX, true, {0, 0}, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        CShadeButton& b = Make(c.style, {40, 30});
        b.SetShade(CShadeButton::SHS_METAL, 8, 40, 4, RGB(55, 55, 255));
        b.SetIcon(red, CShadeButton::ICON_LEFT, c.withPressedIcon ? blue : QPixmap());
        const QRect icon = b.IconRect(); // (4, 11, 8, 8)
        EXPECT_EQ(b.Render(CShadeButton::Look::Normal, false).pixel(icon.topLeft()), qRgb(255, 0, 0));
        const QImage pressed = b.Render(CShadeButton::Look::Pressed, false);
        EXPECT_EQ(pressed.pixel(icon.bottomRight() + c.shift), c.pressedColour) << c.style;
        const QPoint before = icon.topLeft() + c.shift - QPoint(1, 1);
        EXPECT_NE(pressed.pixel(before), c.pressedColour) << "the icon starts at its shifted place";
    }
}

TEST_F(ShadeButtonTest, PushButtonsNeverReportChecked) {
    CShadeButton& push = Make(BS_PUSHBUTTON);
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0);
    CShadeButton& check = Make(BS_AUTOCHECKBOX);
    check.SetCheck(5);
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(check.CurrentLook(), CShadeButton::Look::Pressed);
    check.SetCheck(0);
    EXPECT_EQ(check.GetCheck(), 0);
}

TEST_F(ShadeButtonTest, CheckingARadioUnchecksTheOthersOfItsGroupOnly) {
    // Children in creation order; WS_GROUP starts a group: {r1, r2, push, check} {r3, r4}.
    CShadeButton& r1 = Make(BS_AUTORADIOBUTTON | WS_GROUP);
    CShadeButton& r2 = Make(BS_AUTORADIOBUTTON);
    CShadeButton& push = Make(BS_PUSHBUTTON);
    CShadeButton& check = Make(BS_AUTOCHECKBOX);
    CShadeButton& r3 = Make(BS_AUTORADIOBUTTON | WS_GROUP);
    CShadeButton& r4 = Make(BS_AUTORADIOBUTTON);

    r1.SetCheck(1);
    r3.SetCheck(1);
    QCoreApplication::sendPostedEvents();
    check.SetCheck(1);
    ASSERT_EQ(r1.GetCheck(), 1);
    ASSERT_EQ(r3.GetCheck(), 1);

    r2.SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return r1.GetCheck() == 0; }, 2000));
    // Every other control of the group gets the uncheck, a check button included.
    EXPECT_TRUE(WaitFor([&] { return check.GetCheck() == 0; }, 2000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r2.GetCheck(), 1);
    EXPECT_EQ(push.GetCheck(), 0);
    EXPECT_EQ(r3.GetCheck(), 1);

    r4.SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return r3.GetCheck() == 0; }, 2000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r2.GetCheck(), 1);
    EXPECT_EQ(r4.GetCheck(), 1);
}

TEST_F(ShadeButtonTest, RadiosWithoutGroupMarksShareOneGroup) {
    CShadeButton& a = Make(BS_AUTORADIOBUTTON);
    CShadeButton& b = Make(BS_AUTORADIOBUTTON);
    CShadeButton& c = Make(BS_AUTORADIOBUTTON);
    a.SetCheck(1);
    c.SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return a.GetCheck() == 0; }, 2000));
    b.SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return c.GetCheck() == 0; }, 2000));
    EXPECT_EQ(b.GetCheck(), 1);
}

TEST_F(ShadeButtonTest, TheNewestRadioCheckWinsWhenUnchecksAreStillQueued) {
    CShadeButton& a = Make(BS_AUTORADIOBUTTON);
    CShadeButton& b = Make(BS_AUTORADIOBUTTON);
    a.SetCheck(1);
    b.SetCheck(1); // a's uncheck for b is still queued
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 1);
}

TEST_F(ShadeButtonTest, BuiltRadiosFollowTheDialogGroupsOfTheTemplate) {
    // The static starts a group of its own (WS_GROUP) that the next radios fall into.
    DialogTemplate page;
    page.size = {100, 100};
    page.controls = {
        dlg::AutoRadioButton("one", 10, {0, 0, 40, 10}, WS_GROUP),
        dlg::AutoRadioButton("two", 11, {0, 10, 40, 10}),
        dlg::LText("speed", IDC_STATIC, {0, 20, 40, 10}),
        dlg::AutoRadioButton("slow", 12, {0, 30, 40, 10}),
        dlg::AutoRadioButton("fast", 13, {0, 40, 40, 10}),
    };
    CDialogBuilder builder;
    builder.CreateAs<CShadeButton>({10, 11, 12, 13});
    builder.Build(page, &parent);
    auto* one = FindDlgItem<CShadeButton>(&parent, 10);
    auto* two = FindDlgItem<CShadeButton>(&parent, 11);
    auto* slow = FindDlgItem<CShadeButton>(&parent, 12);
    auto* fast = FindDlgItem<CShadeButton>(&parent, 13);
    ASSERT_TRUE(one && two && slow && fast);
    ASSERT_EQ(one->GetKind(), CShadeButton::Kind::Radio);

    one->SetCheck(1);
    slow->SetCheck(1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(one->GetCheck(), 1) << "slow is in the static's group, not in one's";
    fast->SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return slow->GetCheck() == 0; }, 2000));
    two->SetCheck(1);
    EXPECT_TRUE(WaitFor([&] { return one->GetCheck() == 0; }, 2000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fast->GetCheck(), 1);
}

class ShadeButtonInputTest : public ShadeButtonTest {
protected:
    ShadeButtonInputTest() {
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    static void SendMouse(CShadeButton& b, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(b.mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &e);
    }
};

TEST_F(ShadeButtonInputTest, MouseAndSpaceToggleCheckButtonsAndCheckRadios) {
    struct Case {
        DWORD style;
        int afterOne, afterTwo;
    };
    for (const Case c :
         {Case{BS_AUTOCHECKBOX, 1, 0}, Case{BS_AUTORADIOBUTTON, 1, 1}, Case{BS_PUSHBUTTON, 0, 0}}) {
        for (const bool byKey : {false, true}) {
            CShadeButton& b = Make(c.style);
            b.show();
            int clicks = 0, seenState = -1;
            QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks, seenState = b.GetCheck(); });
            const auto press = [&] {
                if (byKey)
                    QTest::keyClick(&b, Qt::Key_Space);
                else
                    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
            };
            SCOPED_TRACE(testing::Message() << "style " << c.style << (byKey ? " space" : " mouse"));
            press();
            EXPECT_EQ(b.GetCheck(), c.afterOne);
            EXPECT_EQ(seenState, c.afterOne) << "the owner sees the new state";
            press();
            EXPECT_EQ(b.GetCheck(), c.afterTwo);
            EXPECT_EQ(clicks, 2);
            EXPECT_FALSE(b.IsMouseDown());
        }
    }
}

TEST_F(ShadeButtonInputTest, PushedLookFollowsTheHeldMouseAndReleaseOutsideDoesNothing) {
    CShadeButton& b = Make(BS_AUTOCHECKBOX | BS_PUSHLIKE);
    b.show();
    SendMouse(b, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(b.IsMouseDown());
    EXPECT_EQ(b.CurrentLook(), CShadeButton::Look::Pressed);
    SendMouse(b, QEvent::MouseMove, {100, 10}, Qt::LeftButton);
    EXPECT_FALSE(b.isDown());
    EXPECT_NE(b.CurrentLook(), CShadeButton::Look::Pressed); // normal, or hover if Qt saw an enter
    SendMouse(b, QEvent::MouseMove, {12, 12}, Qt::LeftButton);
    EXPECT_EQ(b.CurrentLook(), CShadeButton::Look::Pressed);
    SendMouse(b, QEvent::MouseMove, {-5, 10}, Qt::LeftButton);
    SendMouse(b, QEvent::MouseButtonRelease, {-5, 10}, Qt::NoButton);
    EXPECT_EQ(b.GetCheck(), 0);
    EXPECT_FALSE(b.IsMouseDown());
}

TEST_F(ShadeButtonInputTest, LosingTheFocusClearsTheMouseDownFlag) {
    CShadeButton& b = Make(BS_AUTOCHECKBOX);
    b.show();
    SendMouse(b, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    ASSERT_TRUE(b.IsMouseDown());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&b, &out);
    EXPECT_FALSE(b.IsMouseDown());
}

TEST_F(ShadeButtonInputTest, EnteringShowsTheHoverLookAndLeavingClearsIt) {
    CShadeButton& b = Make();
    b.SetShade(CShadeButton::SHS_METAL, 8, 40, 4, RGB(55, 55, 255));
    b.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(b.mapToGlobal(QPoint(5, 5))));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_TRUE(b.IsHover());
    EXPECT_EQ(b.CurrentLook(), CShadeButton::Look::Hover);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.IsHover());
    EXPECT_EQ(b.CurrentLook(), CShadeButton::Look::Normal);
}

// Pixels of exactly that colour inside the edge, where only the face and the caption are.
int CountInside(const QImage& frame, QRgb colour) {
    int count = 0;
    for (int y = 3; y < frame.height() - 3; ++y)
        for (int x = 3; x < frame.width() - 3; ++x)
            count += (frame.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

TEST_F(ShadeButtonTest, ADisabledButtonPaintsItsCaptionEmbossedInGrey) {
    CShadeButton& b = Make(BS_PUSHBUTTON, {90, 30}, QStringLiteral("WMWM"));
    QFont font = b.font();
    font.setStyleStrategy(QFont::NoAntialias); // whole glyph pixels, exactly in their colours
    b.setFont(font);
    b.SetTextColor(RGB(0, 0, 255));
    b.SetShade(CShadeButton::SHS_NOISE, 0, 0, 0, RGB(0, 0, 0)); // a face of the face colour
    parent.show();
    const QRgb text = qRgb(0, 0, 255);
    const QImage enabled = b.grab().toImage();
    EXPECT_GT(CountInside(enabled, text), 10);
    EXPECT_EQ(CountInside(enabled, kShadow.rgb()), 0);

    b.setEnabled(false);
    const QImage disabled = b.grab().toImage();
    EXPECT_EQ(CountInside(disabled, text), 0);
    // The grey caption in place, its highlight shadow one pixel down and right.
    EXPECT_GT(CountInside(disabled, kShadow.rgb()), 10);
    EXPECT_GT(CountInside(disabled, kHighlight.rgb()), 10);
    EXPECT_EQ(disabled, b.Render(CShadeButton::Look::Disabled, false));
}

TEST_F(ShadeButtonTest, ResizingAfterSetShadeMakesFacesOfTheNewSize) {
    using F = CShadeButton::Face;
    CShadeButton& b = Make(BS_PUSHBUTTON, {60, 30});
    b.SetShade(CShadeButton::SHS_HARDBUMP, 8, 20, 14, RGB(0, 80, 244));
    const auto sizeOf = [&](F f) { return QSize(b.FaceImage(f).Width(), b.FaceImage(f).Height()); };
    // Hidden: the resize reaches the button when it is shown; shown: at once.
    b.resize(80, 36);
    parent.show();
    ASSERT_TRUE(WaitFor([&] { return b.isVisible(); }));
    for (const QSize size : {QSize(80, 36), QSize(120, 44)}) {
        b.resize(size);
        for (const F f : {F::Normal, F::Pressed, F::Disabled, F::Hover})
            EXPECT_EQ(sizeOf(f), size) << int(f);
        EXPECT_EQ(b.FaceImage(F::FocusHorizontal).Width(), size.width() - 9);
        EXPECT_EQ(b.FaceImage(F::FocusVertical).Height(), size.height() - 8);
        // The painted button: its raised edge at the new corners, the tint kept.
        const QImage frame = b.grab().toImage();
        EXPECT_EQ(frame.size(), size);
        EXPECT_EQ(frame.pixel(size.width() - 1, size.height() - 1), kDarkShadow.rgb());
        EXPECT_EQ(b.FaceImage(F::Normal).PaletteEntry(200),
                  Mix(QColor(RampEntry(200)), QColor(0, 80, 244), 14, 100));
    }
}
