#pragma once
// The towfish's layback: how many metres behind the vehicle, along its heading, the side scan
// looks from. Every place a sample is put on the Earth (the cursor read-out, contacts, the
// detector's proposals, the map's swath and mosaic) takes it. 0 for a sonar on the vehicle itself, as on an AUV.
// Kept in the extra settings file as "geo.layback" (metres, 0 to 2000).

#include "settings/ExtraSettings.h"

inline constexpr const char* kLaybackKey = "geo.layback";
inline constexpr double kMostLayback = 2000.0; // m: longer tow cables are not worked from a console

inline double LaybackOf(const CExtraSettings& extras) {
    return extras.Number(kLaybackKey, 0.0, 0.0, kMostLayback);
}
