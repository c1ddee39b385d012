#pragma once
// The texts of the read-out strip under a waterfall: what lies under the mouse.
//
// Side scan: "Stbd  Slant 45.2 m  Ground 43.1 m  58 : 12 : 03   N  5 : 20 : 41   E  12:05:07.25
// Hdg 123.4  Depth 12.3 m  Alt 15.0 m", the position in the position list's format; "no position"
// in its place when the line has no usable navigation. Profiler: "TWT 12.345 ms  Depth 9.26 m
// below the transducer  12:05:07.25".

#include "imagery/WaterfallOverlay.h"

#include <QString>

namespace readout {

QString SideScan(const WaterfallPick& pick, int positionFormat);
QString Profiler(const WaterfallPick& pick);
// "12:05:07.25" (UTC, hundredths truncated), or "--:--:--" for a time that is not known.
QString TimeOfDay(double secondsSince1970);

} // namespace readout
