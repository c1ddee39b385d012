#pragma once
// The detector measured against the simulator's truth: a simulated survey of the high-frequency
// side scan flown through the detector as the console would feed it (8-bit waterfall lines with
// their facts), every proposal matched against the targets the simulator placed, and the figures
// kept per kind of seabed.
//
// A target counts when it stands at least 0.5 m high and the vehicle passes it abeam at a slant
// range within 10 % to 90 % of the range, outside the nadir gap (more than 30 degrees from the
// vertical below the vehicle, where the side scan images no seabed at all; these are counted
// apart). A proposal is true when it lies within max(2 m, 2 % of
// its slant range) of a target: of its middle for a boulder or debris, of the circle of half its
// length about the middle for a wreck (the truth gives no keel direction); a proposal near no
// target at all is a false one. Both are counted against the seabed at their place, and false
// ones per 500 m of track of each side over that seabed.

#include "detect/SideScanDetector.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace detect {

struct TruthRunOptions {
    std::uint64_t seed = 1;
    double seconds = 120;      // of survey
    double range = 100;        // m a side
    std::uint32_t samples = 0; // per side; 0: as the simulator has it for the range
    double pingRate = 7.5;     // pings a second
    double startTime = 0;      // s of survey at the first ping
    DetectorOptions detector;
};

struct SeabedFigures {
    std::string kind; // sand, ripples, gravel, rock, mud, trawl scars
    int targets = 0;  // that count
    int found = 0;
    int trueProposals = 0;
    int falseProposals = 0;
    double trackMetres[2] = {0, 0}; // of each side's swath over this seabed
    double worstError = 0;          // m, of the true proposals
    double worstErrorShare = 0;     // of their limits max(2 m, 2 % of slant range)
    double FalsePer500m() const;    // per side, the two sides together
};

// A counting target no proposal found.
struct MissedTarget {
    std::string kind; // wreck, boulder, debris
    std::string seabed;
    double height = 0;   // m
    double slant = 0;    // m, as the vehicle passed it
    double altitude = 0; // m, then
    double nearest = 0;  // m to the nearest proposal of its side; large when none
};

struct TruthFigures {
    std::vector<SeabedFigures> seabeds; // every kind, in a fixed order
    std::vector<MissedTarget> missed;
    SeabedFigures total;
    int pings = 0;
    int countedBySide[2] = {0, 0}; // targets that count, port and starboard
    double medianError = 0;        // m; below 0 when not known (figures added up)
    int beneath = 0;               // targets within 10 to 90 % of the range but in the nadir gap
    int beneathFound = 0;
    int wrecks = 0;         // that count
    int wreckProposals = 0; // true proposals on them
    int mostOnAWreck = 0;
};

TruthFigures RunTruth(const TruthRunOptions& options);

// Where the vehicle was on one ping, in the simulator's local metres north and east; its heading
// in radians clockwise from north.
struct TrackPlace {
    double north = 0, east = 0, heading = 0, altitude = 0;
};

// How the track passed a place on the seabed: the ping that had it most nearly abeam, and there
// how far ahead of the vehicle it lay (m, behind below 0) and how far out (m, to starboard above
// 0, to port below). Ping 0 when there are no pings.
struct Passing {
    std::size_t ping = 0;
    double along = 0, across = 0;
};
Passing PassingOf(std::span<const TrackPlace> track, double north, double east);

// The figures as a table, one row a seabed and the total.
std::string FormatTruth(const TruthFigures& figures);

} // namespace detect
