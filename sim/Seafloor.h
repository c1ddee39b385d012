#pragma once
// The simulated survey area: water depth, what the seabed is made of, objects lying on it and the
// layers under it. Every field is a deterministic function of the seed and of the position, in
// metres north and east of the survey origin, so the same spot looks the same on every ping, on
// every line that passes it and in every run with that seed.

#include <cstdint>
#include <vector>

namespace vesksim {

// Coarse description of the seabed at one spot; slow to vary, so the sonar models evaluate it on
// a coarse grid along each ping and interpolate (every field is smooth, so interpolation holds).
struct SeabedKind {
    double rock = 0;           // 0..1, weight of rock outcrop
    double mud = 0;            // 0..1, weight of soft mud
    double gravel = 0;         // 0..1, weight of gravel and shell; sand is what is left
    double rippleHeight = 0;   // metres, crest above the mean
    double rippleWander = 0;   // radians added to the ripples' phase: crests that bend, wander and fork
    double sandWaveHeight = 0; // metres; sand waves tens of metres apart, where the current is strong
    // Radians added to the sand waves' phase: their crests bend, their spacing varies and now and
    // then a crest forks or ends. Defined modulo a whole turn (it jumps by one where a crest forks),
    // so interpolate it by the shorter way round.
    double sandWaveWander = 0;
    double tone = 1; // slow patchiness of the backscatter, about 0.8 to 1.2
};

// The fine surface at one point: what the sonar's footprint sees there.
struct SeabedPoint {
    double reflectivity = 0; // about 0.15 (mud) to 1.2 (rock)
    double height = 0;       // metres above the smooth seabed (ripples, sand waves, rock, scars)
};

// A scar a trawl's otter board ploughed into soft ground: a straight groove with a low berm either
// side, fading out at its ends.
struct TrawlMark {
    double north = 0; // its middle
    double east = 0;
    double azimuth = 0; // radians from north
    double length = 0;  // metres
    double width = 0;   // metres, of the groove
    double depth = 0;   // metres
};

// How much the seabed varies. A plain seabed is one flat, featureless sand, with only the placed
// features on it: the calibration ground of a sonar's statistics.
enum class SeabedStyle { Natural, Plain };

// Something standing on the seabed. A wreck is a long box with a raised superstructure; a
// boulder a low dome.
struct SeabedObject {
    enum Kind { Boulder, Wreck } kind = Boulder;
    double north = 0;
    double east = 0;
    double length = 0;         // wreck: along its keel; boulder: diameter
    double width = 0;          // wreck: beam; boulder: diameter
    double height = 0;         // metres above the seabed at its highest
    double azimuth = 0;        // wreck: keel direction, radians from north
    double radius = 0;         // bounding circle, for quick rejection
    std::uint64_t texture = 0; // seeds its irregularity: a collapsed deck, a broken rail; unique
    bool debris = false;       // a piece fallen off a wreck
};

// A buried point reflector (a stone, a pipe, a lost anchor) that draws a hyperbola in the
// sub-bottom profile as the vehicle passes over it.
struct BuriedObject {
    double north = 0;
    double east = 0;
    double depthBelowSeabed = 0;
    double strength = 0;
};

// A buried pipe or cable: a straight line under the seabed. Each survey line that crosses it
// shows one hyperbola.
struct BuriedLine {
    double north = 0; // a point of the line
    double east = 0;
    double azimuth = 0; // radians from north
    double depthBelowSeabed = 0;
    double strength = 0;
};

// A deep channel cut into the seabed: a flat floor with smooth walls either side of a straight
// axis, so a survey that crosses it dives and later climbs back.
struct SeabedTrough {
    double north = 0; // a point of the axis
    double east = 0;
    double azimuth = 0;   // direction of the axis, radians from north
    double depth = 0;     // metres below the surrounding seabed at the floor
    double floorHalf = 0; // half the width of the flat floor, metres
    double wallWidth = 0; // horizontal width of each wall, metres
};

// Features placed on purpose, beside the ones the seed scatters over the area.
struct Landmarks {
    std::vector<SeabedObject> objects;
    std::vector<BuriedLine> pipes;
    std::vector<SeabedTrough> troughs;
};

class CSeafloor {
public:
    static constexpr int kLayerCount = 4;

    explicit CSeafloor(std::uint64_t seed, Landmarks landmarks = {},
                       SeabedStyle style = SeabedStyle::Natural);

    // Depth of the seabed below the surface, metres: a regional slope, broad undulation and a
    // little small-scale relief.
    double Depth(double north, double east) const;
    // The same without the small-scale relief: what an altitude-keeping vehicle follows.
    double SmoothDepth(double north, double east) const;

    SeabedKind KindAt(double north, double east) const;
    // Backscatter strength and relief of the bare seabed at a point: ripples, sand waves, rock,
    // grain and the trawl marks given; kind is KindAt of the point or interpolated near it.
    SeabedPoint Surface(double north, double east, const SeabedKind& kind,
                        const std::vector<TrawlMark>& marks) const;
    // The mean reflectivity of a kind of seabed, what Surface gives on average there.
    static double MeanReflectivity(const SeabedKind& kind);

    // Trawl marks within margin of the segment from (n0, e0) to (n1, e1); out is cleared first.
    void TrawlMarksNear(double n0, double e0, double n1, double e1, double margin,
                        std::vector<TrawlMark>& out) const;

    // Objects whose bounding circle comes within margin of the segment from (n0, e0) to (n1, e1).
    // out is cleared first; its storage is reused between calls.
    void ObjectsNear(double n0, double e0, double n1, double e1, double margin,
                     std::vector<SeabedObject>& out) const;
    static double HeightOf(const SeabedObject& object, double north, double east);
    // Highest object surface above the seabed at a point, of the given candidates.
    // kind, when given, is set to the kind of the highest (left alone where none stands).
    static double ObjectHeight(const std::vector<SeabedObject>& candidates, double north, double east,
                               SeabedObject::Kind* kind = nullptr);

    // Depth below the seabed of the bottom of each sub-bottom layer (increasing) and the
    // reflection strength of each boundary, at a point.
    void LayersAt(double north, double east, double depths[kLayerCount], double strengths[kLayerCount]) const;
    // Buried reflectors within radius of a point, horizontally; a buried line counts with its
    // nearest point.
    void BuriedNear(double north, double east, double radius, std::vector<BuriedObject>& out) const;

    // The objects and buried reflectors of one grid cell; public for the tests of determinism.
    void CellObjects(std::int64_t cellNorth, std::int64_t cellEast, std::vector<SeabedObject>& out) const;

    static constexpr double kCellSize = 200.0; // metres, grid of object placement
    static constexpr double kBuriedCellSize = 40.0;
    static constexpr double kTrawlCellSize = 400.0;

private:
    double SandWaveWander(double north, double east) const;

    std::uint64_t seed_;
    Landmarks landmarks_;
    SeabedStyle style_;
};

} // namespace vesksim
