#pragma once
// The vehicle's motion: a "lawnmower" survey of parallel lines joined by half-circle turns, flown
// at a steady speed over the simulated seabed at an altitude that wanders slowly between about 7
// and 24 m. The lines run west-north-west, so every turn passes through north; the far end of each
// line lies over a deep channel, so the vehicle dives past 200 m and climbs back on every line.
// The state at any time is a pure function of that time, so every sensor sampled at a given time
// sees one consistent vehicle.

#include "sim/Seafloor.h"

namespace vesksim {

struct VehicleState {
    double time = 0;  // seconds since the survey started
    double north = 0; // metres from the survey origin
    double east = 0;
    double latitude = 0;  // radians
    double longitude = 0; // radians
    double speed = 0;     // metres per second, through the water
    double heading = 0;   // degrees, 0 to 360, clockwise from north; a few degrees off the course
    double depth = 0;     // metres below the surface
    double altitude = 0;  // metres above the seabed (seabed depth - vehicle depth)
    double roll = 0;      // degrees, starboard down positive
    double pitch = 0;     // degrees, nose up positive
    double northRate = 0; // metres per second, along the course
    double eastRate = 0;
    double depthRate = 0;   // metres per second, positive descending
    double rollRate = 0;    // degrees per second
    double pitchRate = 0;   // degrees per second
    double headingRate = 0; // degrees per second
};

struct SurveyPlan {
    double originLatitude = 59.41;  // degrees, the survey origin
    double originLongitude = 10.52; // degrees
    double lineAzimuth = 300.0;     // degrees, direction of the first line
    double lineLength = 800.0;      // metres
    double lineSpacing = 150.0;     // metres; turns are half circles of half this radius
    double speed = 2.0;             // metres per second
    double altitude = 15.5;         // metres the vehicle keeps above the seabed, on average
    double altitudeSwing = 7.0;     // metres either side of that, slowly
    double startDistance = 110.0;   // metres into the first line at time 0
    double offsetNorth = 0;         // where the first line starts, metres from the origin
    double offsetEast = 0;
};

// Moves the plan's first line to a stretch of the area that shows a bit of everything (sand
// with ripples, some rock, some mud), as a survey planner would: the first minutes of a run are
// what a newcomer sees. Then shifts the origin's latitude a little, so the first line crosses the
// whole degree of latitude nearest to it a minute into the run. Deterministic for a seafloor.
void ChooseSurveyArea(const CSeafloor& seafloor, SurveyPlan& plan);

// The survey's local metres north and east of the origin to latitude and longitude (radians) on
// WGS84: north over the meridian radius of curvature at the origin's latitude, east over the
// prime-vertical radius there times the cosine of that latitude. The vehicle's track and the
// targets' truth both go through it, so the two agree to the millimetre; against a geodesic it
// stays within a few centimetres over a side scan's range anywhere within kilometres of the origin.
void LocalToGeographic(const SurveyPlan& plan, double north, double east, double& latitude,
                       double& longitude);

// Where a point of the first line lies: metres along it and to starboard, to local metres.
void FirstLinePoint(const SurveyPlan& plan, double along, double starboard, double& north, double& east);

// The features placed on purpose, so something shows within the first minute of a run: a wreck
// and a boulder pair on the first line, and a pipe buried across the lines; and the deep channel
// under the far ends of the lines.
Landmarks MakeLandmarks(const SurveyPlan& plan);

class CSurveyTrack {
public:
    CSurveyTrack(const CSeafloor& seafloor, SurveyPlan plan = {});

    VehicleState At(double time) const;

    // Position on the survey path after `distance` metres along it, in the local frame.
    void PathPoint(double distance, double& north, double& east, double& headingRad, double& curvature) const;
    // Metres along the path at a time (the speed varies a little).
    double DistanceAt(double time) const;

    const SurveyPlan& Plan() const { return plan_; }

private:
    double SmoothedTurnRate(double time) const; // degrees per second
    static double Yaw(double time);             // degrees of heading off the course
    double AltitudeSetting(double time) const;
    double DepthAt(double time) const;
    double RollAt(double time) const;
    double PitchAt(double time, double depthRate, double speed) const;

    const CSeafloor& seafloor_;
    SurveyPlan plan_;
};

} // namespace vesksim
