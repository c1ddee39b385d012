#pragma once
// The truth of a simulated survey: every object standing on the seabed that the side scans come
// within range of, listed once, with its place on WGS84 from the same conversion as the vehicle's
// track, so that what the console finds in the waterfalls can be measured against it.
//
// The file is CSV with a header line:
//
//     id,kind,latitude,longitude,height,length,width
//     1,wreck,59.000412345,10.519876543,5.612,42.000,8.500
//
// id counts from 1 in the order the targets are listed; kind is wreck, boulder or debris (a piece
// fallen off a wreck, lying beside it); latitude and longitude in decimal degrees of the object's
// middle; height (its highest point above the seabed), length (a wreck along its keel, a boulder
// its diameter) and width in metres. A target is listed a few seconds of survey before the first
// ping that can see it, and each batch is flushed at once, so the file is whole at any moment.

#include "sim/Seafloor.h"
#include "sim/SurveyTrack.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace vesksim {

struct TruthTarget {
    int id = 0;
    const char* kind = "";
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double height = 0;    // m
    double length = 0;
    double width = 0;
};

// The kind's name in the file.
const char* TargetKindName(const SeabedObject& object);
// The highest point of an object above the seabed (a wreck's superstructure is ragged).
double HighestPoint(const SeabedObject& object);
// One line of the file, without its line end.
std::string TruthLine(const TruthTarget& target);
inline constexpr const char* kTruthHeader = "id,kind,latitude,longitude,height,length,width";

class CTargetTruth {
public:
    // Seconds of survey ahead of a ping that are covered with it.
    static constexpr double kLookahead = 10.0;

    CTargetTruth(const CSeafloor& seafloor, const CSurveyTrack& track);
    ~CTargetTruth();
    CTargetTruth(const CTargetTruth&) = delete;
    CTargetTruth& operator=(const CTargetTruth&) = delete;

    // Creates (or empties) the file and writes its header; false, with the reason, when it cannot.
    bool Open(const std::string& path, std::string* why);

    // A sonar (channel: one number per sonar) pings at survey time `time` with `range` metres of
    // slant range a side: lists every target within that range of the track from its last ping
    // to kLookahead seconds ahead that is not listed yet. Safe to call from several threads.
    void Advance(int channel, double time, double range);

    std::vector<TruthTarget> Targets() const;

private:
    struct Channel {
        double coveredUntil = -1; // survey time the track is covered to
        double range = 0;         // at that range
    };
    void CoverLocked(double from, double to, double range);

    const CSeafloor& seafloor_;
    const CSurveyTrack& track_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::vector<Channel> channels_;
    std::unordered_set<std::uint64_t> listed_; // textures, unique per object
    std::vector<TruthTarget> targets_;
    std::vector<SeabedObject> near_;
};

} // namespace vesksim
