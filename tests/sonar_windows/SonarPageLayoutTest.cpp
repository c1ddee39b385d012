// The three sonar pages' templates against their layout tables: one design, the high-frequency
// page in full and the others by their differences (ids, frame texts, the profiler's gain and
// ping period).

#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpSonarPage.h"
#include "support/TemplateLayout.h"

#include <gtest/gtest.h>

namespace {

using test_support::ExpectedControl;
using test_support::WindowLayout;
constexpr ControlKind B = ControlKind::Button;
constexpr ControlKind S = ControlKind::Static;

struct PageIds {
    int value, up, down, power, powerUp, powerDown, ping, update;
};

// The controls every page has, at the places of the high-frequency page.
std::vector<ExpectedControl> Common(const char* frame, const char* valueLabel, QRect valueLabelRect,
                                    QRect powerLabelRect, int settingsHeight, const PageIds& id) {
    return {
        {IDC_STATIC, B, frame, {7, 7, 313, 176}},
        {IDC_STATIC, B, "Settings", {23, 27, 133, settingsHeight}},
        {IDC_STATIC, S, valueLabel, valueLabelRect},
        {id.value, S, "", {48, 54, 56, 22}},
        {id.up, B, "", {104, 53, 23, 11}},
        {id.down, B, "", {104, 64, 23, 11}},
        {IDC_STATIC, S, "Tx Power", powerLabelRect},
        {id.power, S, "", {48, 94, 56, 22}},
        {id.powerUp, B, "", {104, 93, 23, 11}},
        {id.powerDown, B, "", {104, 104, 23, 11}},
        {IDC_STATIC, B, "Ping", {186, 26, 107, 50}},
        {id.ping, B, "ENABLED", {213, 42, 54, 22}},
        {IDC_STATIC, B, "Pulse Files", {187, 83, 105, 48}},
        {CSonarPage::IDC_PULSE_FILES, ControlKind::ComboBox, "", {196, 104, 88, 42}},
        {id.update, B, "UPDATE", {197, 150, 87, 16}},
    };
}

TEST(SonarPageLayout, EveryControlWhereTheLayoutPutsIt) {
    using H = CHfSonarPage;
    using L = CLfSonarPage;
    using P = CSbpSonarPage;
    std::vector<ExpectedControl> hf =
        Common("High Frequency Side Scan", "Range", {48, 44, 22, 8}, {48, 85, 31, 8}, 101,
               {H::IDC_RANGE, H::IDC_RANGE_UP, H::IDC_RANGE_DOWN, H::IDC_POWER, H::IDC_POWER_UP,
                H::IDC_POWER_DOWN, H::IDC_PING, H::IDC_UPDATE});
    hf.push_back({IDOK, B, "OK - Disabled", {277, 0, 50, 14}});
    std::vector<ExpectedControl> lf =
        Common("Low Frequency Side Scan", "Range", {48, 44, 22, 8}, {48, 85, 31, 8}, 101,
               {L::IDC_RANGE, L::IDC_RANGE_UP, L::IDC_RANGE_DOWN, L::IDC_POWER, L::IDC_POWER_UP,
                L::IDC_POWER_DOWN, L::IDC_PING, L::IDC_UPDATE});
    lf.push_back({IDOK, B, "OK - Disabled", {270, 7, 50, 14}});
    // The profiler's two labels are given by their places only; their sizes are the template's own.
    const auto labelSize = [](const char* caption) {
        for (const ControlTemplate& c : P::PageTemplate().controls)
            if (c.caption == QString::fromLatin1(caption))
                return c.rect.size();
        return QSize();
    };
    std::vector<ExpectedControl> sbp =
        Common("Sub-Bottom Profiler Settings", "Rx Gain", QRect(QPoint(49, 45), labelSize("Rx Gain")),
               QRect(QPoint(49, 85), labelSize("Tx Power")), 149,
               {P::IDC_GAIN, P::IDC_GAIN_UP, P::IDC_GAIN_DOWN, P::IDC_POWER, P::IDC_POWER_UP,
                P::IDC_POWER_DOWN, P::IDC_PING, P::IDC_UPDATE});
    sbp.push_back({IDOK, B, "OK - disabled", {277, 0, 50, 14}});
    sbp.push_back({IDC_STATIC, S, "Ping Period (ms)", {39, 127, 52, 8}});
    sbp.push_back({P::IDC_PING_PERIOD, ControlKind::Edit, "", {38, 137, 56, 22}});
    sbp.push_back({P::IDC_ACCEPT, B, "Accept", {94, 137, 50, 22}});
    for (const WindowLayout& layout : {WindowLayout{"high frequency", &H::PageTemplate, "", {327, 190}, hf},
                                       WindowLayout{"low frequency", &L::PageTemplate, "", {327, 190}, lf},
                                       WindowLayout{"profiler", &P::PageTemplate, "", {327, 190}, sbp}})
        test_support::ExpectLayout(layout);
    const DialogTemplate hfTemplate = H::PageTemplate();
    EXPECT_TRUE(hfTemplate.Find(CSonarPage::IDC_PULSE_FILES)->style & CBS_SORT);
    EXPECT_FALSE(hfTemplate.Find(IDOK)->style & WS_VISIBLE);
    EXPECT_TRUE(hfTemplate.Find(IDOK)->style & WS_DISABLED);
}

} // namespace
