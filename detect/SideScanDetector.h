#pragma once
// Proposes targets in side-scan lines as they arrive: what a surveyor looks for, a bright echo
// followed further out in range by an acoustic shadow, found on a picture with the across-track
// level taken out, and merged over the pings that see one object.
//
// Method: highlight-shadow pairing with adaptive (CFAR-like) thresholds.
//  - Each side is averaged into range cells of about a decimetre (the samples' own speckle is
//    finer than any target worth proposing), then normalised by a running mean per range cell
//    over the last few dozen pings (range fade, time-varied gain, the beam pattern) and by the
//    ping's own median against that mean (gain steps, power changes): the seabed reads about 1.
//    Each ping is searched on its own: at a few pings a second a small stone is on two or three.
//  - A shadow is a run of cells below half the local level (its level and spread taken over a few
//    metres nearer in, clipped to the seabed's own range of values); its highlight the brightest
//    cell just before it. Shadow and highlight each make half the score, and the score falls
//    where the local spread is high, so that grainy gravel and rock outcrop must stand out
//    further (the CFAR idea) than plain sand. A low shadow behind a dull face is the seabed's own
//    relief and no target; only near nadir, where the shadow of a low object is centimetres of
//    slant range, does a bright face make up for it. The height comes from the shadow.
//  - A compact echo, a few decimetres to two metres of slant standing well out of the ground in
//    front of it, is a target of its own: near nadir its shadow is too short to see, and far out
//    over dark mud a small stone's shadow is hardly darker than the mud.
//  - Texture, the seabed's own relief averaged over the last pings (rock outcrop, a sand-wave
//    field), lowers every score over it: there a target must stand out of its neighbourhood.
//  - Hits of consecutive pings on one side within two metres of range merge into one object; it
//    is proposed when it has passed (a few pings without a hit), was seen on two pings or more
//    and was not a long, low feature along the track (a sand-wave crest, a trawl scar). Objects
//    passed wait a few seconds, and while more of them is still being seen, so that the parts of
//    one object that touch (what each covers, face to shadow, within a metre and a half; a wreck's
//    tall parts within several metres) come as one proposal, and stones apart stay apart.
// Pairing over a plain CFAR threshold on brightness: a bright patch alone is as often a patch of
// gravel or a rock; the shadow is what says that something stands above the seabed, and gives
// its height.

#include "geo/GeoPoint.h"
#include "geo/SonarGeometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace detect {

struct Detection {
    geo::Side side = geo::Side::Port;
    double time = 0;        // s since 1970 UTC of the ping that saw it best
    double slantRange = 0;  // m, of its highlight on that ping
    double groundRange = 0; // m, on a flat seabed; 0 when the altitude is not known
    std::optional<geo::GeoPoint> position;
    double height = 0; // m from its shadow; NaN when it showed none
    double score = 0;  // larger is surer; about 1 at the proposal threshold of the default sensitivity
    int pings = 0;     // how many pings saw it
    std::uint32_t lineIndex = 0; // its sample in the line of `time`, in the line's own layout
};

struct DetectorOptions {
    // 0 (only the surest) to 1 (everything that might be something); 0.5 is the default.
    double sensitivity = 0.5;
    double layback = 0; // m, as the positions of marked contacts take it
};

class CSideScanDetector {
public:
    explicit CSideScanDetector(const DetectorOptions& options = {});

    void SetOptions(const DetectorOptions& options) { options_ = options; }
    const DetectorOptions& Options() const { return options_; }

    // One waterfall line: the port side far range first, then the starboard side near range
    // first, facts.samplesPerSide samples each (the layout of geo/SonarGeometry.h), at any
    // amplitude scale. Detections whose object has passed are appended to out.
    void AddLine(const geo::LineFacts& facts, std::span<const std::uint8_t> line,
                 std::vector<Detection>& out);
    void AddLine(const geo::LineFacts& facts, std::span<const std::uint16_t> line,
                 std::vector<Detection>& out);

    // Proposes what is still open: the end of a file, the detector switched off.
    void Flush(std::vector<Detection>& out);
    // Forgets the picture and what is open, as for a new file.
    void Reset();

    // The detector's own scale, for the tests: range cells of about this many metres.
    static constexpr double kCellMetres = 0.1;

private:
    struct Hit {
        double slant = 0;
        double score = 0;
        double height = 0;              // NaN without a shadow
        double cell = 0;                // range cell of the highlight's peak (or the shadow's start)
        double nearEnd = 0, farEnd = 0; // m of slant the object spans on this ping: face to shadow
    };
    // A place in metres north and east of the first position the detector saw: near enough for
    // the distances between the parts of one object.
    struct Spot {
        double north = 0, east = 0;
    };
    struct Cluster {
        double nearSlant = 0, farSlant = 0; // of its hits
        double lastSlant = 0;
        std::uint64_t firstPing = 0, lastPing = 0;
        int hits = 0;
        double tallest = 0; // of its shadow heights
        double heights = 0; // sum of its shadow heights, and how many
        int heightCount = 0;
        Detection best;
        std::optional<geo::GeoPoint> first, last; // where it was seen first and last
        std::vector<Spot> spots;                  // where its hits lie, a few decimetres apart
    };
    struct Held {
        Detection detection;
        double since = 0; // s, of the line it was last touched on
        double first = 0; // s, of the line it closed on
        std::vector<Spot> spots;
    };
    struct SideState {
        std::vector<float> cells;         // this ping, from nadir outward
        std::vector<float> background;    // running mean per range cell
        std::vector<double> sum, sum2;    // prefix sums of the picture, clipped
        std::vector<float> smooth;        // the picture over a metre
        std::vector<float> texture;       // running mean per range cell of the smoothed picture's departure
        std::vector<double> tsum;         // prefix sums of texture
        std::vector<float> now, previous; // normalised pings
        std::vector<float> picture;       // the last two, averaged
        std::vector<float> scratch;
        std::vector<std::uint8_t> guard; // cells of this ping's hits, kept out of the background
        float scale = 1, alpha = 1;
        std::vector<Hit> hits;
        std::vector<Cluster> open;
        // Objects passed but held a few seconds, so that the parts of one wreck (or the stones of
        // one heap) that close one after another come together as one proposal.
        std::vector<Held> held;
        int pings = 0;
    };

    template <typename Sample>
    void Process(const geo::LineFacts& facts, std::span<const Sample> line, std::vector<Detection>& out);
    template <typename Sample>
    void FillCells(SideState& s, std::span<const Sample> line, geo::Side side, std::uint32_t n);
    void Normalise(SideState& s, double altitude);
    // edge: the highest altitude of the last pings, the first return's farthest.
    void FindHits(SideState& s, double altitude, double edge);
    void UpdateBackground(SideState& s);
    void Merge(SideState& s, geo::Side side, const geo::LineFacts& facts, std::vector<Detection>& out);
    void Close(SideState& s, Cluster& c, double now);
    void Release(SideState& s, double now, std::vector<Detection>& out);
    static bool Touches(const Held& a, const Held& b);
    static bool Touches(const std::vector<Spot>& a, const std::vector<Spot>& b, double within);
    static void Thin(std::vector<Spot>& spots);
    double Threshold() const;
    Spot SpotOf(const geo::GeoPoint& p);

    DetectorOptions options_;
    SideState sides_[2];
    std::uint32_t samplesPerSide_ = 0;
    double range_ = 0;
    std::uint32_t cellSamples_ = 1;
    double cellMetres_ = kCellMetres;
    std::uint64_t ping_ = 0;
    std::optional<geo::GeoPoint> origin_; // of the spots
    static constexpr std::size_t kEdgePings = 24;
    double altitudes_[kEdgePings] = {}; // of the last pings, by ping number
};

} // namespace detect
