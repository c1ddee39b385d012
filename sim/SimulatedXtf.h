#pragma once
// A side-scan survey written as an XTF file: the pings of the simulator's high-frequency side
// scan, from the same seafloor, track and ping generation as its live stream, so that an XTF
// file shows what the live waterfall would have shown.
//
// Samples: the live stream's raw 16-bit samples are brought to a steady level (the level its gain
// ranging aims at, mid-grey around 1,600, from each ping's expected echo level, so the ranging's
// steps do not show), then become, in an 8-bit file, level / 16 clipped to 255 (the bits the
// console keeps of a live line), and in a 16- or 32-bit file level x gain (8 unless chosen)
// clipped to 65,535: 8 spreads them over the 16-bit range as a recording program would, a smaller
// gain makes a quiet survey like the ones whose samples never reach half of the range.

#include "sim/SurveyTrack.h"

#include <cstdint>
#include <string>

namespace vesksim {

struct SimulatedXtfOptions {
    std::string path;
    std::uint32_t pings = 2000;
    std::uint16_t bytesPerSample = 1; // 1, 2 or 4
    double gain = 8;                  // wide samples: the level times this
    std::uint32_t samples = 0;        // per side; 0: by range
    double range = 60;                // metres
    double pingRate = 10;             // pings per second
    std::uint64_t seed = 1;
    // The flying height above the seabed, metres: its average and how far it wanders either side.
    // The simulator's own survey by default; a survey flies at about a tenth of its range.
    double altitude = SurveyPlan{}.altitude;
    double altitudeSwing = SurveyPlan{}.altitudeSwing;
    // The file header's samples per channel: 0 as many programs store it, or the pings' count.
    bool headerCounts = true;
    // The truth file of the targets the survey passes (see TargetTruth.h); empty: none.
    std::string targetsOut;
};

// Writes the file; false, with the reason, when it cannot be written.
bool WriteSimulatedXtf(const SimulatedXtfOptions& options, std::string* why);

} // namespace vesksim
