#include "controls/ShadeImage.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ShadeImage, RowsArePaddedToFourBytes) {
    struct Case {
        int width, stride;
    };
    for (const Case c :
         {Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{5, 8}, Case{7, 8}, Case{8, 8}, Case{9, 12}}) {
        ShadeImage image;
        image.Create(c.width, 3);
        EXPECT_EQ(image.Stride(), c.stride) << "width " << c.width;
        EXPECT_EQ(image.Bits().size(), static_cast<std::size_t>(c.stride * 3)) << "width " << c.width;
        EXPECT_TRUE(image.HasPixels());
    }
}

TEST(ShadeImage, NonPositiveSizeLeavesItEmpty) {
    ShadeImage image;
    image.Create(5, 5);
    image.Create(0, 5);
    EXPECT_FALSE(image.HasPixels());
    image.Create(5, -1);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_TRUE(image.ToQImage().isNull());
}

TEST(ShadeImage, BottomRowIsStoredFirstAndOutsideIsIgnored) {
    ShadeImage image;
    image.Create(3, 4);
    image.SetPixel(1, 0, 7);  // top row
    image.SetPixel(2, 3, 9);  // bottom row
    image.SetPixel(-1, 0, 1); // outside: all ignored
    image.SetPixel(3, 0, 1);
    image.SetPixel(0, 4, 1);
    image.SetPixel(0, -1, 1);
    EXPECT_EQ(image.StoredRow(3)[1], 7);
    EXPECT_EQ(image.StoredRow(0)[2], 9);
    int nonZero = 0;
    for (const std::uint8_t b : image.Bits())
        nonZero += b != 0;
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(image.Pixel(1, 0), 7);
    EXPECT_EQ(image.Pixel(2, 3), 9);
}

TEST(ShadeImage, ToQImageShowsTheTopRowFirstInPaletteColours) {
    ShadeImage image;
    image.Create(2, 2);
    image.SetPaletteEntry(1, qRgb(10, 20, 30));
    image.SetPaletteEntry(2, qRgb(200, 100, 50));
    image.SetPixel(0, 0, 1);
    image.SetPixel(1, 1, 2);
    const QImage q = image.ToQImage();
    ASSERT_EQ(q.size(), QSize(2, 2));
    EXPECT_EQ(q.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(q.pixel(1, 1), qRgb(200, 100, 50));
    EXPECT_EQ(q.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(ShadeImage, BlendPaletteUsesTruncatingPercentArithmetic) {
    struct Case {
        int percent;
        QRgb expected; // from (200, 100, 0) toward (0, 0, 255)
    };
    for (const Case c : {Case{0, qRgb(200, 100, 0)}, Case{30, qRgb(140, 70, 76)}, Case{100, qRgb(0, 0, 255)},
                         Case{150, qRgb(0, 0, 255)}, Case{-20, qRgb(200, 100, 0)}}) {
        ShadeImage image;
        image.Create(1, 1);
        image.SetPaletteEntry(5, qRgb(200, 100, 0));
        image.BlendPalette(qRgb(0, 0, 255), c.percent);
        EXPECT_EQ(image.PaletteEntry(5), c.expected) << c.percent << "%";
    }
}

TEST(ShadeImage, CopyFromTakesSizePaletteAndPixelsAndStaysApart) {
    ShadeImage source;
    source.Create(5, 2);
    source.SetPaletteEntry(3, qRgb(1, 2, 3));
    source.Fill(3);
    ShadeImage copy;
    copy.Create(1, 1);
    copy.CopyFrom(source);
    source.SetPixel(0, 0, 4);
    source.SetPaletteEntry(3, qRgb(9, 9, 9));
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.Pixel(0, 0), 3);
    EXPECT_EQ(copy.Pixel(4, 1), 3);
    EXPECT_EQ(copy.PaletteEntry(3), qRgb(1, 2, 3));
}
