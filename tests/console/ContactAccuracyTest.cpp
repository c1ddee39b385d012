#include "ContactAccuracy.h"
#include "ConsoleTestSupport.h"
#include "app/ConsoleTemplates.h"
#include "imagery/WaterfallDlg.h"
#include "sim/SimulatedXtf.h"

namespace {

using namespace console_test;

// 30 s of the simulator's survey pass a few lone boulders and pieces of debris.
constexpr std::uint32_t kPings = 300;
// Flown at 5 to 9 m over the 60 m range, 8 to 15 % of it, as side-scan surveys fly (about a tenth
// of the range). The simulator's own 8.5 to 22.5 m is steep sound for a side scan, under which a
// shadow measures a target poorly: a dome's far side falls dark before the point the sound
// grazes, and a small target's short shadow is lost in the seabed's own relief.
constexpr double kAltitude = 7, kAltitudeSwing = 2;

class ContactAccuracyTest : public ConsoleTest {};

// A side's smoothed samples, seabed at 100: a highlight, a shadow and the seabed again, each a
// stretch of one level, with ramps where an edge is soft.
struct Stretch {
    std::size_t from, to; // samples [from, to)
    double first, last;   // the level at `from` and at `to`, straight between
};

std::vector<double> Profile(std::initializer_list<Stretch> stretches) {
    std::vector<double> level(200, 100.0);
    for (const Stretch& s : stretches)
        for (std::size_t k = s.from; k < s.to; ++k)
            level[k] = s.first + (s.last - s.first) * double(k - s.from) / double(s.to - s.from);
    return level;
}

struct ShadowCase {
    const char* name;
    std::vector<double> level;
    bool found;
    double start, end; // where the level crosses 50, worked out by hand
};

TEST(ShadowFinder, TakesEachEdgeWhereTheLevelCrossesHalfTheSeabedsAndRidesOverSpeckle) {
    // Sharp edges cross between two samples in proportion: 200 to 8 crosses 50 at 150/192 of the
    // way, 8 to 100 at 42/92.
    const double sharpStart = 59 + 150.0 / 192, sharpEnd = 99 + 42.0 / 92;
    const ShadowCase cases[] = {
        {"sharp edges, the shadow keeping 8 % of the seabed's echo",
         Profile({{50, 60, 200, 200}, {60, 100, 8, 8}}), true, sharpStart, sharpEnd},
        {"soft edges: ramps from the highlight down and from the shadow up",
         Profile({{50, 58, 200, 200}, {58, 62, 200, 0}, {62, 90, 0, 0}, {90, 94, 0, 100}}), true, 61, 92},
        {"speckle within the shadow up to 60 % of the seabed does not end it",
         Profile({{50, 60, 200, 200}, {60, 100, 8, 8}, {70, 71, 60, 60}, {80, 82, 55, 55}}), true, sharpStart,
         sharpEnd},
        {"a dark patch of seabed before the highlight does not start it",
         Profile({{30, 36, 10, 10}, {50, 60, 200, 200}, {60, 100, 8, 8}}), true, sharpStart, sharpEnd},
        {"the target's far side fading below half the seabed's level belongs to the shadow",
         Profile({{50, 60, 200, 200}, {60, 70, 40, 40}, {70, 100, 8, 8}}), true, 59 + 150.0 / 160, sharpEnd},
        {"plain seabed has none", Profile({{50, 60, 200, 200}}), false, 0, 0},
        {"a shadow running past the samples searched is not measured",
         Profile({{50, 60, 200, 200}, {60, 190, 8, 8}}), false, 0, 0},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // From the highlight's middle, within 100 samples of it.
        const auto s = contact_accuracy::FindShadow(c.level, 55, 100.0, 100);
        ASSERT_EQ(s.has_value(), c.found);
        if (!c.found)
            continue;
        EXPECT_NEAR(s->start, c.start, 1e-9);
        EXPECT_NEAR(s->end, c.end, 1e-9);
    }
}

// Which targets the accuracy counts: a boulder 1 m across is alone 4.5 m from a low neighbour, not
// beside a taller one whose face a steep look places 0.8 m x its height nearer; and not compact
// where its strongest echo is placed further from its middle than the error allowed.
TEST(ShadowFinder, CountsATargetAloneAndCompactByWhereItsAndItsNeighboursEchoesArePlaced) {
    contact_accuracy::Result r;
    r.target.id = 1;
    r.target.kind = "boulder";
    r.target.latitude = 59.5;
    r.target.longitude = 10.5;
    r.target.length = r.target.width = 1.0;
    r.target.height = 0.5;
    r.allowed = 1.0;
    r.highlightOffset = 0.6;
    r.layoverPerHeight = 0.8;
    contact_accuracy::Target other = r.target;
    other.id = 2;
    const geo::GeoPoint beside = geo::Destination({59.5, 10.5}, 90.0, 4.5);
    other.latitude = beside.latitude;
    other.longitude = beside.longitude;
    other.height = 0.1; // 4.5 m against 3 m + 1 m + 0.08 m
    EXPECT_TRUE(contact_accuracy::IsCompactAndAlone(r, {r.target, other}));
    other.height = 1.0; // 4.5 m against 3 m + 1 m + 0.8 m
    EXPECT_FALSE(contact_accuracy::IsCompactAndAlone(r, {r.target, other}));
    r.highlightOffset = 1.1;
    EXPECT_FALSE(contact_accuracy::IsCompactAndAlone(r, {r.target}));
}

// The expected values' own geometry, on a hemisphere (its height its radius) seen at 45 degrees:
// the sound grazes it where its slope is 1, at 1/sqrt(2) of its radius beyond the middle and
// 1/sqrt(2) of its height up; its strongest echo, where its normal points at the sonar, comes
// from as far before the middle at that height, which a flat seabed places as much again nearer.
TEST(ShadowFinder, GrazingPointAndStrongestEchoOfADome) {
    contact_accuracy::Target dome;
    dome.kind = "boulder";
    dome.height = 1.0;
    dome.length = dome.width = 2.0;
    // A sonar far above and far off, so that the line of sight keeps its 45 degrees over the dome.
    EXPECT_NEAR(contact_accuracy::GrazedHeight(dome, 1000.0, 1000.0), 1 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(contact_accuracy::HighlightOffset(dome, 1000.0, 1000.0), std::sqrt(2.0), 1e-9);
    // Near, from 10 m up and 10 m out: the line from the sonar tangent to the dome's profile
    // z = sqrt(1 - u^2) at 10 + u, solved by bisection on the tangency, touches at u = 0.65534.
    EXPECT_NEAR(contact_accuracy::GrazedHeight(dome, 10.0, 10.0), 0.755337, 1e-5);
    // The same look at a piece of debris a quarter the size scales with it.
    contact_accuracy::Target debris = dome;
    debris.kind = "debris";
    debris.height = 0.25;
    debris.length = debris.width = 0.5;
    EXPECT_NEAR(contact_accuracy::GrazedHeight(debris, 2.5, 2.5), 0.25 * 0.755337, 1e-5);
    // Sound along the seabed grazes the top; a wreck is taken at its top, its echo anywhere along it.
    EXPECT_NEAR(contact_accuracy::GrazedHeight(dome, 1e-6, 1000.0), 1.0, 1e-6);
    contact_accuracy::Target wreck = dome;
    wreck.kind = "wreck";
    wreck.length = 30;
    wreck.width = 8;
    EXPECT_DOUBLE_EQ(contact_accuracy::GrazedHeight(wreck, 20.0, 30.0), 1.0);
    EXPECT_DOUBLE_EQ(contact_accuracy::HighlightOffset(wreck, 20.0, 30.0), 0.5 * std::hypot(30.0, 8.0));
}

TEST_F(ContactAccuracyTest, AContactOnASimulatedTargetLiesWithinAMetreOrOnePercentOfItsSlantRangeOfTheTruth) {
    vesksim::SimulatedXtfOptions options;
    options.path = folder_ + "survey.xtf";
    options.targetsOut = folder_ + "truth.csv";
    options.pings = kPings;
    options.altitude = kAltitude;
    options.altitudeSwing = kAltitudeSwing;
    std::string why;
    ASSERT_TRUE(vesksim::WriteSimulatedXtf(options, &why)) << why;

    StartConsole();
    Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
    contact_accuracy::CLineRecorder recorder;
    Console().Displays().AddSonarLineSink(&recorder);
    Console().OpenPlaybackFile(0, QString::fromStdString(options.path), 10);
    Click(Console().GetDlgItem(IDC_RECORD)); // "Play"
    ASSERT_TRUE(WaitFor([&] { return recorder.lines.size() >= kPings; }, 30000));

    // The lines carry the height flown: within the swing, give or take the seabed's relief
    // under the vehicle, which its altitude controller does not follow.
    for (const auto& line : recorder.lines) {
        ASSERT_TRUE(line.facts.nav.has_value());
        ASSERT_NEAR(line.facts.nav->altitude, kAltitude, kAltitudeSwing + 0.6);
    }
    const auto truth = contact_accuracy::ReadTruth(options.targetsOut);
    ASSERT_FALSE(truth.empty());
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    std::vector<double> errors;
    for (const auto& target : truth) {
        const auto r = contact_accuracy::MeasureTarget(recorder.lines, target);
        // The targets counted: passed within the lines played, between 10 % and 90 % of the range,
        // alone, and compact enough that the waterfall places their strongest echo within the
        // allowed error of their middle.
        if (!r.measured || r.rangeShare < 0.1 || r.rangeShare > 0.9 ||
            !contact_accuracy::IsCompactAndAlone(r, truth))
            continue;
        SCOPED_TRACE(target.id);
        EXPECT_LE(r.positionError, r.allowed) << target.kind << " at " << r.slantRange << " m";
        errors.push_back(r.positionError);
        // The waterfall's own pick of that sample, which a double-click makes the contact's
        // place, is the place measured: lines are numbered from 1 as the window received them.
        const auto pick = hf->PickOf(r.line + 1, r.lineIndex);
        ASSERT_TRUE(pick.has_value());
        ASSERT_TRUE(pick->position.has_value());
        EXPECT_LT(geo::Distance(*pick->position, r.position), 0.001);
        // Its height from its shadow, against the height of the point the sound grazes.
        EXPECT_NEAR(r.height, r.grazed, 0.2 * r.grazed)
            << target.kind << ", " << target.height << " m to its top";
        std::printf(
            "target %d (%s): %.3f m off at %.1f m slant; height %.2f m from its shadow, where the sound "
            "grazes it %.2f m, its top %.2f m\n",
            target.id, target.kind.c_str(), r.positionError, r.slantRange, r.height, r.grazed, target.height);
    }
    EXPECT_GE(errors.size(), 2u);
    std::printf("median %.3f m\n", contact_accuracy::Median(errors));
}

} // namespace
