#include "sim/Seafloor.h"

#include "sim/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace vesksim {

namespace {

// Salts that keep the fields apart although they share one seed.
enum Salt : std::uint64_t {
    kSaltBroad = 0x100,
    kSaltRelief = 0x200,
    kSaltKind = 0x300,
    kSaltRippleAngle = 0x400,
    kSaltRipplePhase = 0x500,
    kSaltRippleStrength = 0x600,
    kSaltMud = 0x700,
    kSaltRock = 0x800,
    kSaltFine = 0x900,
    kSaltObjects = 0xA00,
    kSaltLayers = 0xB00,
    kSaltBuried = 0xC00,
    kSaltGravel = 0xD00,
    kSaltSandWave = 0xE00,
    kSaltTrawl = 0xF00,
};

constexpr double kTwoPi = 2 * std::numbers::pi;
// Mean backscatter of each sediment, in the sonar models' units.
constexpr double kReflectSand = 0.55;
constexpr double kReflectMud = 0.2;
constexpr double kReflectGravel = 0.7;
constexpr double kReflectRock = 0.9;
// The current sets the bedforms' direction: the ripples' and sand waves' crests run roughly along
// the survey lines, facing the side scans. Wave vectors, radians from north, as unit vectors.
constexpr double kRippleLength = 1.15; // m between crests
const double kRippleNorth[2] = {std::cos(1.3), std::cos(1.65)};
const double kRippleEast[2] = {std::sin(1.3), std::sin(1.65)};
constexpr double kSandWaveLength = 14.0; // m between crests, on average
const double kSandWaveNorth = std::cos(1.15);
const double kSandWaveEast = std::sin(1.15);
// A sand-wave field's crests fork and end at dislocations: pairs of points the phase winds a
// whole turn about, in opposite senses, at most one pair a cell.
constexpr double kForkCell = 80.0;  // m
constexpr double kForkReach = 55.0; // m from a pair's middle at which its twist has faded out

double Smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Squared distance from a point to a segment.
double SegmentDistance2(double pn, double pe, double n0, double e0, double n1, double e1) {
    const double dn = n1 - n0;
    const double de = e1 - e0;
    const double len2 = dn * dn + de * de;
    double t = len2 > 0 ? ((pn - n0) * dn + (pe - e0) * de) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qn = n0 + t * dn - pn;
    const double qe = e0 + t * de - pe;
    return qn * qn + qe * qe;
}

// Plates, spars and cargo that fell off a wreck, strewn around it and mostly alongside.
void AddDebris(const SeabedObject& wreck, CRandom& rng, std::vector<SeabedObject>& out) {
    const int count = rng.Between(8, 20);
    for (int i = 0; i < count; ++i) {
        const double along = 0.6 * wreck.length * (rng.Unit() - 0.5) * 2;
        const double across = (rng.Unit() < 0.5 ? -1 : 1) * (0.5 * wreck.width + rng.Uniform(0.5, 6.0));
        SeabedObject d;
        d.kind = SeabedObject::Boulder;
        d.north = wreck.north + along * std::cos(wreck.azimuth) - across * std::sin(wreck.azimuth);
        d.east = wreck.east + along * std::sin(wreck.azimuth) + across * std::cos(wreck.azimuth);
        d.length = d.width = rng.Uniform(0.3, 1.3);
        d.height = d.length * rng.Uniform(0.25, 0.6);
        d.radius = 0.5 * d.length;
        d.texture = rng.Next();
        d.debris = true;
        out.push_back(d);
    }
}

} // namespace

double CSeafloor::SandWaveWander(double north, double east) const {
    // The crests bend over hundreds of metres and wobble over tens: a warp of the distance along
    // the wave vector, which also stretches and squeezes their spacing.
    const double warp = 60.0 * (FractalNoise(seed_ + kSaltSandWave + 1, north / 400.0, east / 400.0, 2) - 0.5) +
                        7.0 * (ValueNoise(seed_ + kSaltSandWave + 2, north / 50.0, east / 50.0) - 0.5);
    double wander = kTwoPi / kSandWaveLength * warp;
    // Forks: about a pair of opposite dislocations the phase winds by the angle the pair subtends,
    // which jumps by a whole turn across the segment between them (harmless to a phase) and fades
    // out smoothly well away from them, so that no seam shows where a pair's reach ends.
    const auto cell = [](double x) { return static_cast<std::int64_t>(std::floor(x / kForkCell)); };
    for (std::int64_t cn = cell(north - kForkReach); cn <= cell(north + kForkReach); ++cn) {
        for (std::int64_t ce = cell(east - kForkReach); ce <= cell(east + kForkReach); ++ce) {
            CRandom rng(Hash(seed_ + kSaltSandWave + 3, static_cast<std::uint64_t>(cn),
                             static_cast<std::uint64_t>(ce)));
            if (rng.Unit() >= 0.7) {
                continue;
            }
            const double mn = (static_cast<double>(cn) + rng.Unit()) * kForkCell;
            const double me = (static_cast<double>(ce) + rng.Unit()) * kForkCell;
            const double dn = north - mn;
            const double de = east - me;
            const double r2 = dn * dn + de * de;
            if (r2 >= kForkReach * kForkReach) {
                continue;
            }
            // Roughly along the crests, so that a crest is added between the pair's two ends.
            const double along = 1.15 + std::numbers::pi / 2 + rng.Uniform(-0.5, 0.5);
            const double half = 0.5 * rng.Uniform(10.0, 30.0);
            const double hn = half * std::cos(along);
            const double he = half * std::sin(along);
            const double a1 = std::atan2(de - he, dn - hn);
            const double a2 = std::atan2(de + he, dn + hn);
            const double sense = rng.Unit() < 0.5 ? -1.0 : 1.0;
            wander += sense * std::remainder(a1 - a2, kTwoPi) *
                      Smoothstep(kForkReach, 0.5 * kForkReach, std::sqrt(r2));
        }
    }
    return wander;
}

CSeafloor::CSeafloor(std::uint64_t seed, Landmarks landmarks, SeabedStyle style)
    : seed_(seed), landmarks_(std::move(landmarks)), style_(style) {
    const std::size_t placed = landmarks_.objects.size();
    for (std::size_t i = 0; i < placed; ++i) {
        SeabedObject& object = landmarks_.objects[i];
        // A boulder is a dome over a circle of its length; a wreck's hull fits in the circle
        // round its length and beam.
        object.radius = object.kind == SeabedObject::Boulder ? 0.5 * std::max(object.length, object.width)
                                                             : 0.5 * std::hypot(object.length, object.width);
        object.texture = Hash(seed_ + kSaltObjects, 0xF1ACEDull, i);
        if (object.kind == SeabedObject::Wreck) {
            CRandom rng(object.texture);
            const SeabedObject wreck = object; // the vector may grow
            AddDebris(wreck, rng, landmarks_.objects);
        }
    }
}

double CSeafloor::SmoothDepth(double north, double east) const {
    const double regional = 46.0 + 0.012 * east + 0.005 * north;
    const double broad = 7.0 * (FractalNoise(seed_ + kSaltBroad, north / 520.0, east / 520.0, 3) - 0.5);
    double trough = 0;
    for (const SeabedTrough& t : landmarks_.troughs) {
        // Distance from the axis, then a smoothstep wall down to the floor.
        const double across =
            std::abs(-(north - t.north) * std::sin(t.azimuth) + (east - t.east) * std::cos(t.azimuth));
        const double x = std::clamp((t.floorHalf + t.wallWidth - across) / t.wallWidth, 0.0, 1.0);
        trough += t.depth * x * x * (3 - 2 * x);
    }
    return regional + broad + trough;
}

double CSeafloor::Depth(double north, double east) const {
    const double relief = 0.6 * (FractalNoise(seed_ + kSaltRelief, north / 16.0, east / 16.0, 2) - 0.5);
    return SmoothDepth(north, east) + relief;
}

SeabedKind CSeafloor::KindAt(double north, double east) const {
    SeabedKind kind;
    if (style_ == SeabedStyle::Plain) {
        return kind;
    }
    const double t = FractalNoise(seed_ + kSaltKind, north / 240.0, east / 240.0, 4);
    kind.rock = Smoothstep(0.665, 0.705, t);
    kind.mud = Smoothstep(0.42, 0.38, t);
    // Gravel and shell lie in patches of their own, away from the mud.
    const double g = FractalNoise(seed_ + kSaltGravel, north / 150.0, east / 150.0, 2);
    kind.gravel = Smoothstep(0.6, 0.68, g) * std::max(0.0, 1.0 - kind.rock - kind.mud);
    const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud - kind.gravel);
    // The ripples' wave vector points about kRippleAngle; their crests bend over hundreds of
    // metres (a warp of the phase, not a turn of the direction: a direction that varies with the
    // place would squeeze the crests ever closer the farther the place lies from the origin).
    const double strength = FractalNoise(seed_ + kSaltRippleStrength, north / 45.0, east / 45.0, 2);
    kind.rippleHeight = sand * std::max(0.0, 0.004 + 0.07 * (strength - 0.33));
    kind.rippleWander =
        9.0 * FractalNoise(seed_ + kSaltRipplePhase, north / 9.0, east / 9.0, 2) +
        kTwoPi / kRippleLength * 60.0 * (ValueNoise(seed_ + kSaltRippleAngle, north / 380.0, east / 380.0) - 0.5);
    const double waves = FractalNoise(seed_ + kSaltSandWave, north / 300.0, east / 300.0, 2);
    // Sand waves: their crests rise and fall along their length and from one to the next.
    kind.sandWaveHeight = sand * 0.45 * Smoothstep(0.5, 0.62, waves) *
                          (0.35 + 0.9 * ValueNoise(seed_ + kSaltSandWave + 4, north / 28.0, east / 28.0));
    if (kind.sandWaveHeight > 0) {
        kind.sandWaveWander = SandWaveWander(north, east);
    }
    kind.tone = (0.78 + 0.44 * FractalNoise(seed_ + kSaltFine + 1, north / 14.0, east / 14.0, 2)) *
                (0.8 + 0.4 * FractalNoise(seed_ + kSaltFine + 2, north / 70.0, east / 70.0, 2));
    return kind;
}

double CSeafloor::MeanReflectivity(const SeabedKind& kind) {
    const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud - kind.gravel);
    return kind.tone * (kReflectSand * sand + kReflectMud * kind.mud + kReflectGravel * kind.gravel +
                        kReflectRock * kind.rock);
}

SeabedPoint CSeafloor::Surface(double north, double east, const SeabedKind& kind,
                               const std::vector<TrawlMark>& marks) const {
    SeabedPoint p;
    if (style_ == SeabedStyle::Plain) {
        p.reflectivity = kReflectSand;
        return p;
    }
    const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud - kind.gravel);
    double value = 0;
    if (sand > 0) {
        // Sand ripples: crests about a metre apart that wander, fork and fade, the sum of two
        // trains a little apart in direction. Their crests are coarser grains as well as higher.
        double ripple = 0;
        if (kind.rippleHeight > 0) {
            const double wave0 =
                kTwoPi * (north * kRippleNorth[0] + east * kRippleEast[0]) / kRippleLength + kind.rippleWander;
            const double wave1 =
                kTwoPi * (north * kRippleNorth[1] + east * kRippleEast[1]) / 0.95 + 0.7 * kind.rippleWander;
            // Crests break off and fade within a few metres.
            const double breakup =
                0.4 + 0.9 * ValueNoise(seed_ + kSaltRipplePhase + 7, north / 2.6, east / 2.6);
            ripple = breakup * (0.65 * std::sin(wave0) + 0.35 * std::sin(wave1));
            p.height += sand * kind.rippleHeight * ripple;
        }
        if (kind.sandWaveHeight > 0) {
            // Sand waves: long, asymmetric crests, the steep face down-current.
            const double phase = kTwoPi * (north * kSandWaveNorth + east * kSandWaveEast) / kSandWaveLength +
                                 kind.sandWaveWander;
            p.height += sand * kind.sandWaveHeight * (std::sin(phase) + 0.3 * std::sin(2 * phase));
        }
        value += sand * kReflectSand * (1.0 + 0.2 * ripple);
    }
    if (kind.mud > 0) {
        value += kind.mud * kReflectMud;
    }
    if (kind.gravel > 0) {
        // Gravel and shell: bright and grainy, with no ripples.
        value += kind.gravel * kReflectGravel *
                 (0.75 + 0.5 * ValueNoise(seed_ + kSaltGravel + 3, north / 0.35, east / 0.35));
    }
    if (kind.rock > 0) {
        // Blocky, high-contrast outcrop, its blocks standing up to a metre.
        const double f = FractalNoise(seed_ + kSaltRock, north / 3.5, east / 3.5, 3);
        value += kind.rock * (0.45 + 1.6 * f * f);
        p.height += kind.rock * 0.9 * f * f;
    }
    const double fine = 0.86 + 0.28 * ValueNoise(seed_ + kSaltFine, north / 0.8, east / 0.8);
    p.reflectivity = value * kind.tone * fine;

    // Soft ground keeps a scar for years; rock keeps none.
    const double soft = (1.0 - kind.rock) * (0.35 + 0.65 * kind.mud);
    for (const auto& m : marks) {
        const double dn = north - m.north;
        const double de = east - m.east;
        const double across = (-dn * std::sin(m.azimuth) + de * std::cos(m.azimuth)) / m.width;
        if (std::abs(across) > 2.0) {
            continue;
        }
        const double along = std::abs(dn * std::cos(m.azimuth) + de * std::sin(m.azimuth));
        const double ends = Smoothstep(0.5 * m.length, 0.5 * m.length - 40.0, along);
        const double berm = (std::abs(across) - 0.95) / 0.35;
        p.height += soft * ends * m.depth * (0.4 * std::exp(-berm * berm) - std::exp(-4.0 * across * across));
    }
    return p;
}

void CSeafloor::TrawlMarksNear(double n0, double e0, double n1, double e1, double margin,
                               std::vector<TrawlMark>& out) const {
    out.clear();
    if (style_ == SeabedStyle::Plain) {
        return;
    }
    const double reach = margin + 400.0; // half the longest mark
    const auto cn0 = static_cast<std::int64_t>(std::floor((std::min(n0, n1) - reach) / kTrawlCellSize));
    const auto cn1 = static_cast<std::int64_t>(std::floor((std::max(n0, n1) + reach) / kTrawlCellSize));
    const auto ce0 = static_cast<std::int64_t>(std::floor((std::min(e0, e1) - reach) / kTrawlCellSize));
    const auto ce1 = static_cast<std::int64_t>(std::floor((std::max(e0, e1) + reach) / kTrawlCellSize));
    for (std::int64_t cn = cn0; cn <= cn1; ++cn) {
        for (std::int64_t ce = ce0; ce <= ce1; ++ce) {
            CRandom rng(
                Hash(seed_ + kSaltTrawl, static_cast<std::uint64_t>(cn), static_cast<std::uint64_t>(ce)));
            if (rng.Unit() >= 0.45) {
                continue;
            }
            // One haul: the two otter boards' scars, side by side.
            const double n = (static_cast<double>(cn) + rng.Unit()) * kTrawlCellSize;
            const double e = (static_cast<double>(ce) + rng.Unit()) * kTrawlCellSize;
            const double azimuth = rng.Uniform(0, std::numbers::pi);
            const double spread = rng.Uniform(50, 90);
            const double length = rng.Uniform(350, 800);
            for (int board = 0; board < 2; ++board) {
                TrawlMark m;
                const double offset = (board - 0.5) * spread;
                m.north = n - offset * std::sin(azimuth);
                m.east = e + offset * std::cos(azimuth);
                m.azimuth = azimuth + rng.Uniform(-0.01, 0.01);
                m.length = length;
                m.width = rng.Uniform(0.7, 1.3);
                m.depth = rng.Uniform(0.08, 0.2);
                // Keep it if its line passes near the segment: distance from the segment's ends
                // to the mark's line, or the segment crossing it.
                const double un = std::cos(m.azimuth);
                const double ue = std::sin(m.azimuth);
                const double a0 = (n0 - m.north) * un + (e0 - m.east) * ue;
                const double a1 = (n1 - m.north) * un + (e1 - m.east) * ue;
                const double c0 = -(n0 - m.north) * ue + (e0 - m.east) * un;
                const double c1 = -(n1 - m.north) * ue + (e1 - m.east) * un;
                const double half = 0.5 * m.length + margin;
                const bool crosses = (c0 <= margin + 2 * m.width && c1 >= -margin - 2 * m.width) ||
                                     (c1 <= margin + 2 * m.width && c0 >= -margin - 2 * m.width);
                if (crosses && std::min(a0, a1) <= half && std::max(a0, a1) >= -half) {
                    out.push_back(m);
                }
            }
        }
    }
}

void CSeafloor::CellObjects(std::int64_t cellNorth, std::int64_t cellEast,
                            std::vector<SeabedObject>& out) const {
    if (style_ == SeabedStyle::Plain) {
        return;
    }
    const std::uint64_t cellSeed = Hash(seed_ + kSaltObjects, static_cast<std::uint64_t>(cellNorth),
                                        static_cast<std::uint64_t>(cellEast));
    CRandom rng(cellSeed);
    const double n0 = static_cast<double>(cellNorth) * kCellSize;
    const double e0 = static_cast<double>(cellEast) * kCellSize;
    // Textures count within the cell: out may already hold other cells' objects, and a wreck must
    // keep its shape whichever cells a query happens to take before its own.
    const std::size_t first = out.size();
    auto boulder = [&](double n, double e) {
        SeabedObject b;
        b.kind = SeabedObject::Boulder;
        b.north = n;
        b.east = e;
        b.length = b.width = 0.7 + 2.8 * std::pow(rng.Unit(), 2.0);
        b.height = b.length * rng.Uniform(0.35, 0.6);
        b.radius = 0.5 * b.length;
        b.texture = Hash(cellSeed, out.size() - first);
        out.push_back(b);
    };
    const int scattered = rng.Between(4, 14);
    for (int i = 0; i < scattered; ++i) {
        boulder(n0 + rng.Uniform(0, kCellSize), e0 + rng.Uniform(0, kCellSize));
    }
    if (rng.Unit() < 0.5) {
        // A boulder field: a glacial drop of stones.
        const double cn = n0 + rng.Uniform(20, kCellSize - 20);
        const double ce = e0 + rng.Uniform(20, kCellSize - 20);
        const int count = rng.Between(10, 30);
        for (int i = 0; i < count; ++i) {
            const double a = rng.Uniform(0, 2 * std::numbers::pi);
            const double r = 18.0 * std::sqrt(rng.Unit());
            boulder(cn + r * std::cos(a), ce + r * std::sin(a));
        }
    }
    if (rng.Unit() < 0.12) {
        SeabedObject w;
        w.kind = SeabedObject::Wreck;
        w.north = n0 + rng.Uniform(30, kCellSize - 30);
        w.east = e0 + rng.Uniform(30, kCellSize - 30);
        w.length = rng.Uniform(22, 55);
        w.width = w.length * rng.Uniform(0.16, 0.24);
        w.height = rng.Uniform(3, 6.5);
        w.azimuth = rng.Uniform(0, std::numbers::pi);
        w.radius = 0.5 * std::hypot(w.length, w.width);
        w.texture = Hash(cellSeed, out.size() - first);
        out.push_back(w);
        CRandom debris(w.texture);
        AddDebris(w, debris, out);
    }
}

void CSeafloor::ObjectsNear(double n0, double e0, double n1, double e1, double margin,
                            std::vector<SeabedObject>& out) const {
    out.clear();
    // Objects reach at most half a wreck length out of their cell.
    const double reach = margin + 40.0;
    const auto cn0 = static_cast<std::int64_t>(std::floor((std::min(n0, n1) - reach) / kCellSize));
    const auto cn1 = static_cast<std::int64_t>(std::floor((std::max(n0, n1) + reach) / kCellSize));
    const auto ce0 = static_cast<std::int64_t>(std::floor((std::min(e0, e1) - reach) / kCellSize));
    const auto ce1 = static_cast<std::int64_t>(std::floor((std::max(e0, e1) + reach) / kCellSize));
    for (std::int64_t cn = cn0; cn <= cn1; ++cn) {
        for (std::int64_t ce = ce0; ce <= ce1; ++ce) {
            CellObjects(cn, ce, out);
        }
    }
    out.insert(out.end(), landmarks_.objects.begin(), landmarks_.objects.end());
    std::erase_if(out, [&](const SeabedObject& o) {
        const double r = o.radius + margin;
        return SegmentDistance2(o.north, o.east, n0, e0, n1, e1) > r * r;
    });
}

double CSeafloor::HeightOf(const SeabedObject& o, double north, double east) {
    const double dn = north - o.north;
    const double de = east - o.east;
    if (dn * dn + de * de > o.radius * o.radius) {
        return 0;
    }
    if (o.kind == SeabedObject::Boulder) {
        const double q = (dn * dn + de * de) / (o.radius * o.radius);
        return o.height * std::sqrt(std::max(0.0, 1.0 - q));
    }
    const double along = dn * std::cos(o.azimuth) + de * std::sin(o.azimuth);
    const double across = -dn * std::sin(o.azimuth) + de * std::cos(o.azimuth);
    const double half = 0.5 * o.length;
    if (std::abs(along) >= half) {
        return 0;
    }
    // Hull narrowing to a bow at +along and a blunt stern.
    const double bow = std::clamp((half - along) / (0.25 * o.length), 0.0, 1.0);
    const double stern = std::clamp((along + half) / (0.06 * o.length), 0.0, 1.0);
    // Years on the seabed: the rails are bent, the deck has fallen in here and there, the
    // superstructure is a ragged heap.
    const double dent = ValueNoise(o.texture, along / 3.0, 0.0);
    const double beam =
        0.5 * o.width * std::sqrt(bow) * std::min(1.0, 0.6 + 0.4 * stern) * (0.85 + 0.25 * dent);
    if (std::abs(across) >= beam) {
        return 0;
    }
    const double q = across / beam;
    // A hull is steep-sided with a nearly flat deck.
    const double deck = 0.85 + 0.22 * ValueNoise(o.texture + 1, along / 2.2, across / 1.4);
    const double q2 = q * q;
    // Frames stand out where the plating between them has rusted through, and the deck has
    // holes where it fell into the hold.
    const double frames = 0.92 + 0.08 * std::cos(2 * std::numbers::pi * along / 1.1);
    const double hole = ValueNoise(o.texture + 3, along / 3.5, across / 2.0) > 0.74 ? 0.45 : 1.0;
    double h = 0.55 * o.height * std::sqrt(1.0 - q2 * q2 * q2) * deck * frames * hole;
    // Superstructure aft of amidships.
    if (along > -0.3 * half && along < 0.15 * half && std::abs(across) < 0.3 * o.width) {
        h = std::max(h, o.height * (0.76 + 0.26 * ValueNoise(o.texture + 2, along / 1.8, across / 1.8)));
    }
    // A mast still standing forward: a thin post with a long thin shadow.
    const double mast = along - 0.3 * half;
    if (mast * mast + across * across < 0.16) {
        h = std::max(h, 1.3 * o.height);
    }
    return h;
}

double CSeafloor::ObjectHeight(const std::vector<SeabedObject>& candidates, double north, double east,
                               SeabedObject::Kind* kind) {
    double h = 0;
    for (const auto& o : candidates) {
        const double here = HeightOf(o, north, east);
        if (here > h) {
            h = here;
            if (kind != nullptr) {
                *kind = o.kind;
            }
        }
    }
    return h;
}

void CSeafloor::LayersAt(double north, double east, double depths[kLayerCount],
                         double strengths[kLayerCount]) const {
    static constexpr double kThickness[kLayerCount] = {1.4, 2.4, 3.6, 5.5};
    static constexpr double kStrength[kLayerCount] = {0.5, 0.36, 0.42, 0.55};
    double depth = 0;
    for (int k = 0; k < kLayerCount; ++k) {
        const auto salt = seed_ + kSaltLayers + static_cast<std::uint64_t>(k) * 17;
        double thickness = kThickness[k] * (0.45 + 1.1 * ValueNoise(salt, north / 260.0, east / 260.0));
        if (k == 1) {
            // This layer pinches out now and then.
            thickness *= std::clamp(2.2 * ValueNoise(salt + 5, north / 400.0, east / 400.0) - 0.4, 0.05, 1.3);
        }
        depth += thickness;
        depths[k] = depth;
        strengths[k] = kStrength[k] * (0.6 + 0.8 * ValueNoise(salt + 9, north / 90.0, east / 90.0));
    }
}

void CSeafloor::BuriedNear(double north, double east, double radius, std::vector<BuriedObject>& out) const {
    out.clear();
    const auto cn0 = static_cast<std::int64_t>(std::floor((north - radius) / kBuriedCellSize));
    const auto cn1 = static_cast<std::int64_t>(std::floor((north + radius) / kBuriedCellSize));
    const auto ce0 = static_cast<std::int64_t>(std::floor((east - radius) / kBuriedCellSize));
    const auto ce1 = static_cast<std::int64_t>(std::floor((east + radius) / kBuriedCellSize));
    for (std::int64_t cn = cn0; cn <= cn1; ++cn) {
        for (std::int64_t ce = ce0; ce <= ce1; ++ce) {
            CRandom rng(
                Hash(seed_ + kSaltBuried, static_cast<std::uint64_t>(cn), static_cast<std::uint64_t>(ce)));
            const int count = style_ == SeabedStyle::Natural && rng.Unit() < 0.3 ? 1 : 0;
            for (int i = 0; i < count; ++i) {
                BuriedObject b;
                b.north = (static_cast<double>(cn) + rng.Unit()) * kBuriedCellSize;
                b.east = (static_cast<double>(ce) + rng.Unit()) * kBuriedCellSize;
                b.depthBelowSeabed = rng.Uniform(1.0, 6.0);
                b.strength = rng.Uniform(0.5, 1.1);
                const double dn = b.north - north;
                const double de = b.east - east;
                if (dn * dn + de * de <= radius * radius) {
                    out.push_back(b);
                }
            }
        }
    }
    for (const auto& pipe : landmarks_.pipes) {
        // Nearest point of the line to (north, east).
        const double un = std::cos(pipe.azimuth);
        const double ue = std::sin(pipe.azimuth);
        const double t = (north - pipe.north) * un + (east - pipe.east) * ue;
        BuriedObject b;
        b.north = pipe.north + t * un;
        b.east = pipe.east + t * ue;
        b.depthBelowSeabed = pipe.depthBelowSeabed;
        b.strength = pipe.strength;
        const double dn = b.north - north;
        const double de = b.east - east;
        if (dn * dn + de * de <= radius * radius) {
            out.push_back(b);
        }
    }
}

} // namespace vesksim
