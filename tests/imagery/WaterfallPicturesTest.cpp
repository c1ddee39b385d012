// The waterfall engine's picture at a fixed input, pixel for pixel against reviewed references
// (tests/data/reference/waterfall-*.png): a side-scan picture scrolling down with a target and its
// shadow, in two palettes, three scalings and a brightness and contrast setting, and a profiler
// picture scrolling sideways.

#include "imagery/Palettes.h"
#include "imagery/WaterfallImage.h"
#include "support/ReferenceImage.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using test_support::MatchesReference;

class HostWindow : public QWidget {
public:
    CWaterfallImage* image = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image)
            image->Paint(painter);
    }
};

// Line k of a small side scan: water column at the middle, the seabed brightening with range, a
// bright target on the starboard side at lines 20 to 27 with its shadow further out, plain seabed
// to port where the target would be.
std::vector<std::uint8_t> SideScanLine(int k, int samplesPerSide) {
    std::vector<std::uint8_t> line(2 * samplesPerSide);
    for (int i = 0; i < samplesPerSide; ++i) {
        const int nadirGap = 18;
        int v = i < nadirGap ? 4 : 20 + (i * 50) / samplesPerSide + ((i * 7 + k * 13) % 17);
        if (k >= 20 && k < 28 && i >= 150 && i < 156)
            v = 200;
        if (k >= 20 && k < 28 && i >= 156 && i < 190)
            v = 3;
        line[samplesPerSide + i] = static_cast<std::uint8_t>(std::min(v, 255));
        // Port far range first: its nadir at the middle of the line.
        line[samplesPerSide - 1 - i] =
            static_cast<std::uint8_t>(std::clamp(i >= 150 && i < 190 ? 30 : v - 5 + (k % 5), 0, 255));
    }
    return line;
}

class WaterfallPictures : public ::testing::Test {
protected:
    void Make(int width, int height, int orientation, std::uint32_t maxLineBytes) {
        host.image = &image;
        host.resize(width, height);
        image.Create(&host, nullptr, maxLineBytes, 64, 100'000, orientation);
        ASSERT_EQ(image.Status(), CWaterfallImage::STATUS_OK);
    }
    HostWindow host;
    CWaterfallImage image;
};

TEST_F(WaterfallPictures, SideScanInPalettesScalingsAndBrightness) {
    Make(160, 48, 0, 4096);
    for (int k = 0; k < 48; ++k) {
        const auto line = SideScanLine(k, 240);
        image.AddLine(line.data(), static_cast<std::uint32_t>(line.size()));
    }
    const struct {
        const char* name;
        int palette, scaling;
        unsigned brightness, contrast;
    } looks[] = {
        {"waterfall-greyscale-mean", PALETTE_GREYSCALE, CWaterfallImage::SCALING_MEAN, 50, 50},
        {"waterfall-rust-peak", PALETTE_RUST, CWaterfallImage::SCALING_PEAK, 50, 50},
        {"waterfall-moss-rms-bright", PALETTE_MOSS, CWaterfallImage::SCALING_RMS, 70, 30},
    };
    for (const auto& look : looks) {
        image.Configure(look.palette, look.scaling);
        image.SetBrightness(look.brightness, false);
        image.SetContrast(look.contrast, false);
        image.Resize(); // the scaling applies to the lines as the history gives them again
        image.Redraw();
        EXPECT_TRUE(MatchesReference(image.Frame(), QString::fromLatin1(look.name)));
    }
}

TEST_F(WaterfallPictures, ProfilerScrollingSideways) {
    Make(64, 100, 3, 2048);
    for (int k = 0; k < 64; ++k) {
        std::vector<std::uint8_t> line(300);
        for (int i = 0; i < 300; ++i) {
            const int seabed = 90 + static_cast<int>(12 * std::sin(k / 6.0));
            int v = i < seabed ? 10 : 200 - (i - seabed) * 2;
            if (i == seabed + 40 + k / 8)
                v = 180; // a buried layer, dipping
            line[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
        image.AddLine(line.data(), static_cast<std::uint32_t>(line.size()));
    }
    image.Redraw();
    EXPECT_TRUE(MatchesReference(image.Frame(), QStringLiteral("waterfall-profiler")));
}

} // namespace
