#include "detect/SideScanDetector.h"

#include "SyntheticSurvey.h"
#include "geo/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using detect::CSideScanDetector;
using detect::Detection;
using detect::DetectorOptions;
using detecttest::CSurvey;
using detecttest::Object;
using geo::Side;

TEST(SideScanDetector, ProposesAnObjectOnceWithItsPlaceAndHeightFromItsShadow) {
    for (const auto [side, wide] : {std::pair{Side::Port, false}, std::pair{Side::Starboard, false},
                                    std::pair{Side::Starboard, true}}) {
        SCOPED_TRACE(side == Side::Port ? "port" : "starboard");
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        CSurvey survey;
        survey.wide = wide;
        Object o;
        o.side = side;
        survey.objects.push_back(o);
        CSideScanDetector detector;
        const auto found = survey.Run(detector, 130);
        ASSERT_EQ(found.size(), 1u);
        const Detection& d = found[0];
        EXPECT_EQ(d.side, side);
        EXPECT_GE(d.pings, 5);
        const double slant = std::hypot(o.ground, survey.altitude);
        EXPECT_NEAR(d.slantRange, slant, 1.0);
        EXPECT_NEAR(d.groundRange, o.ground, 1.0);
        EXPECT_NEAR(d.height, o.height, 0.3 * o.height);
        // Abeam of the vehicle at the pings that saw it, to the side it lay on.
        ASSERT_TRUE(d.position);
        const int middle = (o.first + o.last) / 2;
        const geo::NavFix fix = *survey.Facts(middle).nav;
        const geo::GeoPoint expected =
            geo::Destination({fix.latitude, fix.longitude}, side == Side::Port ? 270.0 : 90.0, o.ground);
        EXPECT_LT(geo::Distance(*d.position, expected), 2.0);
        EXPECT_GE(d.time, survey.Facts(o.first).time);
        EXPECT_LE(d.time, survey.Facts(o.last).time);
    }
}

TEST(SideScanDetector, PlainSeabedWithRangeFadeAndAGainStepProposesNothing) {
    CSurvey survey;
    CSideScanDetector detector;
    std::vector<Detection> out;
    for (int p = 0; p < 400; ++p) {
        survey.gain = p < 200 ? 1.0 : 2.0;
        survey.altitude = 15 + 3 * std::sin(p / 60.0);
        const auto line = survey.Line(p);
        detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
    }
    detector.Flush(out);
    EXPECT_TRUE(out.empty()) << out.size() << " proposals, the first at " << out[0].slantRange << " m";
}

TEST(SideScanDetector, TwoObjectsAtOnceAreTwoProposals) {
    CSurvey survey;
    Object near, far;
    near.ground = 30;
    far.ground = 70;
    far.height = 1.5;
    survey.objects = {near, far};
    CSideScanDetector detector;
    const auto found = survey.Run(detector, 130);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::round(found[0].groundRange / 10), std::round(found[1].groundRange / 10));
}

TEST(SideScanDetector, ALongLowFeatureAlongTheTrackIsNoTargetButATallOneIs) {
    struct Case {
        double height;
        bool proposed;
    };
    for (const Case c : {Case{0.45, false}, Case{2.5, true}}) {
        SCOPED_TRACE(c.height);
        CSurvey survey;
        Object ridge;
        ridge.height = c.height;
        ridge.first = 20;
        ridge.last = 200; // 54 m along the track
        ridge.brightness = 2.0;
        survey.objects.push_back(ridge);
        CSideScanDetector detector;
        const auto found = survey.Run(detector, 240);
        EXPECT_EQ(!found.empty(), c.proposed);
    }
}

TEST(SideScanDetector, ACompactEchoIsProposedWithoutAShadowAtAnyRangeALongOneIsNot) {
    // Objects too low to cast a shadow worth measuring: a stone seen from high up near nadir,
    // one far out over dark ground; a bright stretch metres long is a patch of ground.
    struct Case {
        const char* name;
        double ground; // m
        double size;   // m in range
        bool proposed;
    };
    for (const Case c :
         {Case{"near", 22, 0.6, true}, Case{"far", 75, 0.6, true}, Case{"long", 50, 4.0, false}}) {
        SCOPED_TRACE(c.name);
        CSurvey survey;
        Object o;
        o.ground = c.ground;
        o.size = c.size;
        o.height = 0.02;
        o.brightness = 3.0;
        survey.objects.push_back(o);
        CSideScanDetector detector;
        const auto found = survey.Run(detector, 130);
        ASSERT_EQ(found.size(), c.proposed ? 1u : 0u);
        if (c.proposed) {
            EXPECT_NEAR(found[0].groundRange, c.ground - 0.5 * c.size, 1.0);
        }
    }
}

TEST(SideScanDetector, SensitivityDecidesOnAFaintObject) {
    struct Case {
        double sensitivity;
        bool proposed;
    };
    for (const Case c : {Case{0.0, false}, Case{1.0, true}}) {
        SCOPED_TRACE(c.sensitivity);
        CSurvey survey;
        Object faint;
        faint.height = 0.6;
        faint.brightness = 1.6;
        faint.first = 60;
        faint.last = 63;
        survey.objects.push_back(faint);
        DetectorOptions options;
        options.sensitivity = c.sensitivity;
        CSideScanDetector detector(options);
        EXPECT_EQ(!survey.Run(detector, 130).empty(), c.proposed);
    }
}

TEST(SideScanDetector, AnObjectStillInViewAtTheEndIsProposedByFlush) {
    CSurvey survey;
    Object o;
    o.first = 60;
    o.last = 1000;
    o.height = 2.0;
    survey.objects.push_back(o);
    CSideScanDetector detector;
    std::vector<Detection> out;
    for (int p = 0; p < 80; ++p) {
        const auto line = survey.Line(p);
        detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
    }
    EXPECT_TRUE(out.empty()) << "still in view";
    detector.Flush(out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(SideScanDetector, LinesWithoutRangeOrAltitudeOrShorterThanTheirFactsAreLeftAlone) {
    // Each defect on every line, with an object in view that a sound line would show.
    enum Defect { NoNavigation, NoAltitude, NoRange, ShortLine };
    for (const Defect defect : {NoNavigation, NoAltitude, NoRange, ShortLine}) {
        SCOPED_TRACE(defect);
        CSurvey survey;
        survey.objects.push_back(Object{});
        CSideScanDetector detector;
        std::vector<Detection> out;
        for (int p = 0; p < 130; ++p) {
            geo::LineFacts facts = survey.Facts(p);
            const auto line = survey.Line(p);
            std::span<const std::uint8_t> given(line);
            switch (defect) {
            case NoNavigation:
                facts.nav.reset();
                break;
            case NoAltitude:
                facts.nav->altitude = std::nan("");
                break;
            case NoRange:
                facts.range = 0;
                break;
            case ShortLine:
                given = given.first(given.size() - 1);
                break;
            }
            detector.AddLine(facts, given, out);
        }
        detector.Flush(out);
        EXPECT_TRUE(out.empty());
    }
}

TEST(SideScanDetector, ANewRangeStartsANewPictureOnItsOwnScale) {
    CSurvey survey;
    Object o;
    o.ground = 30;
    o.first = 150;
    o.last = 160;
    survey.objects.push_back(o);
    CSideScanDetector detector;
    std::vector<Detection> out;
    for (int p = 0; p < 260; ++p) {
        survey.range = p < 100 ? 100 : 60; // the same sample count over a shorter range
        const auto line = survey.Line(p);
        detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
    }
    detector.Flush(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].groundRange, o.ground, 1.0);
}

TEST(SideScanDetector, TallPartsSeenOneAfterAnotherAreOneProposalStonesApartAreTwo) {
    // Two parts 3 m apart along the track, each seen on a few pings with a gap between them, and
    // a stone 15 m further on: a wreck's bow and stern are one, two stones side by side are two.
    struct Case {
        const char* name;
        double height;
        std::size_t proposals;
    };
    for (const Case c : {Case{"wreck", 2.5, 2}, Case{"stones", 1.0, 3}}) {
        SCOPED_TRACE(c.name);
        CSurvey survey;
        Object bow, stern, stone;
        bow.first = 60;
        bow.last = 66;
        stern.first = 76;
        stern.last = 82;
        bow.height = c.height;
        stern.height = c.height + 1.0;
        bow.brightness = 4.0; // the bow's face scores higher, the stern stands taller
        stern.brightness = 2.0;
        stone.first = 130;
        stone.last = 136;
        survey.objects = {bow, stern, stone};
        CSideScanDetector detector;
        const auto found = survey.Run(detector, 260);
        ASSERT_EQ(found.size(), c.proposals);
        if (c.proposals == 2) {
            EXPECT_GE(found[0].pings + found[1].pings, 12);
            // The wreck's proposal lies on its tallest part.
            const Detection& wreck = found[0].time < found[1].time ? found[0] : found[1];
            EXPECT_GE(wreck.time, survey.Facts(stern.first).time);
            EXPECT_LE(wreck.time, survey.Facts(stern.last).time);
        }
    }
}

TEST(SideScanDetector, ResetForgetsWhatIsOpenAndWhatIsHeld) {
    for (const int lastPing : {70, 100000}) { // passed and held, or still in view
        SCOPED_TRACE(lastPing);
        CSurvey survey;
        Object o;
        o.last = lastPing;
        o.height = 2.0;
        survey.objects.push_back(o);
        CSideScanDetector detector;
        std::vector<Detection> out;
        for (int p = 0; p < 100; ++p) {
            const auto line = survey.Line(p);
            detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
        }
        ASSERT_TRUE(out.empty());
        detector.Reset();
        detector.Flush(out);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace

namespace {

TEST(SideScanDetector, AnObjectMissingForSixPingsHasPassedOneMissingForFiveHasNot) {
    // Six pings without a hit end an object: one lost for five pings and seen again is still
    // the same one, one lost for six is a new one. The vehicle moves 0.3 m a ping, so the two
    // stretches lie further apart along the track than the parts of one object that touch.
    struct Case {
        int missing; // pings
        std::size_t proposals;
    };
    for (const Case c : {Case{5, 1}, Case{6, 2}}) {
        SCOPED_TRACE(c.missing);
        CSurvey survey;
        Object before, after;
        before.first = 60;
        before.last = 66;
        after.first = before.last + c.missing + 1;
        after.last = after.first + 6;
        survey.objects = {before, after};
        CSideScanDetector detector;
        const auto found = survey.Run(detector, 160);
        ASSERT_EQ(found.size(), c.proposals);
        int pings = 0;
        for (const Detection& d : found) {
            pings += d.pings;
        }
        EXPECT_GE(pings, 12);
    }
}

TEST(SideScanDetector, ACompactEchoRunningToTheLinesEndIsProposedWithinTheLine) {
    // A bright patch whose far edge lies past the last sample: its echo runs to the very last
    // cell of each line.
    CSurvey survey;
    Object o;
    o.ground = 100; // past the 98.9 m of ground the 100 m of slant reach
    o.size = 2.0;   // from 98 m of ground: the line's last 0.85 m of slant
    o.height = 0.02;
    o.brightness = 3.0;
    survey.objects.push_back(o);
    CSideScanDetector detector;
    const auto found = survey.Run(detector, 130);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GT(found[0].slantRange, 99.1);
    EXPECT_LE(found[0].slantRange, CSurvey::kRange);
    EXPECT_LT(found[0].lineIndex, 2 * CSurvey::kSamples);
}

} // namespace

namespace {

TEST(SideScanDetector, AGainStepDoesNotChangeHowSureAnObjectSeenSoonAfterIs) {
    // The sonar's gain steps up or down across the whole line; an object comes into view two to
    // three seconds later, while the running mean of each range cell still holds the old level.
    // Every cell moves by the same factor, so the picture the detector searches, and with it
    // the object's score, stays as it is without the step.
    constexpr int kStep = 120;
    const auto score = [](double gain, double ground) {
        CSurvey survey;
        Object o;
        o.ground = ground;
        o.first = kStep + 20;
        o.last = kStep + 30;
        survey.objects.push_back(o);
        CSideScanDetector detector;
        std::vector<Detection> out;
        for (int p = 0; p < kStep + 40; ++p) {
            survey.gain = p < kStep ? 1.0 : gain;
            const auto line = survey.Line(p);
            detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
        }
        detector.Flush(out);
        EXPECT_EQ(out.size(), 1u);
        EXPECT_NEAR(out.empty() ? 0.0 : out[0].groundRange, ground, 1.0);
        return out.empty() ? 0.0 : out[0].score;
    };
    const double grounds[] = {25, 40, 70};
    double steady[3];
    for (int k = 0; k < 3; ++k) {
        steady[k] = score(1.0, grounds[k]);
    }
    for (const double gain : {1.5, 0.7}) {
        SCOPED_TRACE(gain);
        // Over the three ranges, as a single object's score varies a little with its speckle.
        double ratio = 0;
        for (int k = 0; k < 3; ++k) {
            ratio += score(gain, grounds[k]) / steady[k] / 3;
        }
        EXPECT_GT(ratio, 0.9);
    }
}

} // namespace

namespace {

TEST(SideScanDetector, AnObjectPassedIsProposedAfterItsHoldWhileSomethingApartIsStillInView) {
    // A stone passed at ping 70 waits its few seconds for more of itself, then comes out, while
    // a tall object 40 m further out is still in view the whole time: only what touches it
    // keeps it waiting.
    CSurvey survey;
    Object stone, far;
    stone.ground = 30;
    stone.first = 60;
    stone.last = 70;
    far.ground = 70;
    far.height = 2.5;
    far.first = 60;
    far.last = 100000;
    survey.objects = {stone, far};
    CSideScanDetector detector;
    std::vector<Detection> out;
    std::size_t waiting = 0;
    for (int p = 0; p < 280; ++p) { // 21 s after the stone was last seen
        const auto line = survey.Line(p);
        detector.AddLine(survey.Facts(p), std::span<const std::uint8_t>(line), out);
        if (p == 150) { // 8 s after: still waiting for more of itself
            waiting = out.size();
        }
    }
    EXPECT_EQ(waiting, 0u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].groundRange, stone.ground, 1.0);
}

} // namespace
