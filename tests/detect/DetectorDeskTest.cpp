#include "detect/DetectorDesk.h"

#include "SyntheticSurvey.h"
#include "contacts/ContactList.h"
#include "geo/Geodesy.h"
#include "link/DisplayRouting.h"
#include "settings/ExtraSettings.h"
#include "settings/Layback.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

using detecttest::CSurvey;
using detecttest::Object;

// The survey's lines on a channel, as the display manager hands them to its sinks.
void Feed(CDetectorDesk& desk, CSurvey& survey, int channel, int pings) {
    for (int p = 0; p < pings; ++p) {
        const auto line = survey.Line(p);
        desk.OnSonarLine(channel, line.data(), static_cast<std::uint32_t>(line.size()), survey.Facts(p));
        desk.Worker().Drain(); // as a machine that keeps up: no line dropped
    }
    desk.Worker().Restart();
}

TEST(DetectorDesk, OffUnlessSetAndThenSilent) {
    CExtraSettings extras{std::string()};
    CContactList list;
    CDetectorDesk desk(extras, list);
    EXPECT_FALSE(desk.Enabled());
    EXPECT_DOUBLE_EQ(desk.Sensitivity(), 0.5);
    CSurvey survey;
    survey.objects.push_back(Object{});
    Feed(desk, survey, kSonarChannelHighFrequency, 130);
    desk.Settle();
    test_support::ProcessEventsFor(50);
    EXPECT_EQ(list.Count(), 0);
}

TEST(DetectorDesk, ProposalsOfBothSideScansBecomeProposedContacts) {
    struct Case {
        int channel;
        ContactSource source;
    };
    for (const Case c : {Case{kSonarChannelHighFrequency, ContactSource::HighFrequency},
                         Case{kSonarChannelLowFrequency, ContactSource::LowFrequency}}) {
        SCOPED_TRACE(c.channel);
        CExtraSettings extras{std::string()};
        extras.SetFlag(CDetectorDesk::kEnabledKey, true);
        CContactList list;
        CDetectorDesk desk(extras, list);
        ASSERT_TRUE(desk.Enabled());
        CSurvey survey;
        Object o;
        o.side = geo::Side::Port;
        survey.objects.push_back(o);
        Feed(desk, survey, c.channel, 130);
        // The worker says so through the event loop.
        ASSERT_TRUE(test_support::WaitFor([&] { return list.Count() == 1; }));
        const Contact& entry = list.At(0);
        EXPECT_EQ(entry.kind, ContactKind::Proposed);
        EXPECT_EQ(entry.source, c.source);
        ASSERT_TRUE(entry.side);
        EXPECT_EQ(*entry.side, geo::Side::Port);
        EXPECT_TRUE(entry.position);
        EXPECT_NEAR(entry.groundRange, o.ground, 1.0);
        EXPECT_NEAR(entry.height, o.height, 0.3);
        EXPECT_TRUE(list.Accept(entry.number)) << "the operator accepts it with one action";
    }
}

TEST(DetectorDesk, SwitchedOffMidwayItProposesNothingMoreAndTheSettingsKeepIt) {
    CExtraSettings extras{std::string()};
    extras.SetFlag(CDetectorDesk::kEnabledKey, true);
    CContactList list;
    CDetectorDesk desk(extras, list);
    desk.SetSensitivity(7.0);
    EXPECT_DOUBLE_EQ(desk.Sensitivity(), 1.0);
    EXPECT_DOUBLE_EQ(extras.Number(CDetectorDesk::kSensitivityKey, 0, 0, 1), 1.0);
    CSurvey survey;
    Object o;
    o.first = 60;
    o.last = 100000;
    survey.objects.push_back(o);
    for (int p = 0; p < 80; ++p) {
        const auto line = survey.Line(p);
        desk.OnSonarLine(kSonarChannelHighFrequency, line.data(), static_cast<std::uint32_t>(line.size()),
                         survey.Facts(p));
    }
    desk.SetEnabled(false); // with the object still open
    EXPECT_FALSE(extras.Flag(CDetectorDesk::kEnabledKey, true));
    desk.Settle();
    test_support::ProcessEventsFor(50);
    EXPECT_EQ(list.Count(), 0);
    // The sub-bottom profiler's lines are never looked at.
    desk.SetEnabled(true);
    CSurvey again;
    again.objects.push_back(Object{});
    Feed(desk, again, kSonarChannelSubBottom, 130);
    desk.Settle();
    test_support::ProcessEventsFor(50);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

namespace {

TEST(DetectorDesk, ProposalsTakeTheLayback) {
    std::optional<geo::GeoPoint> at[2];
    const double laybacks[2] = {0.0, 40.0};
    for (int k = 0; k < 2; ++k) {
        CExtraSettings extras{std::string()};
        extras.SetFlag(CDetectorDesk::kEnabledKey, true);
        extras.SetNumber(kLaybackKey, laybacks[k]);
        CContactList list;
        CDetectorDesk desk(extras, list);
        CSurvey survey;
        survey.objects.push_back(Object{});
        Feed(desk, survey, kSonarChannelHighFrequency, 130);
        ASSERT_TRUE(test_support::WaitFor([&] { return list.Count() == 1; }));
        at[k] = list.At(0).position;
        ASSERT_TRUE(at[k]);
    }
    EXPECT_NEAR(geo::Distance(*at[0], *at[1]), 40.0, 0.5);
}

} // namespace
