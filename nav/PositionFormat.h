#pragma once
// The texts of the position list: the record time and a coordinate in one of three formats.

#include <QString>
#include <cstdint>

class CPositionFormat {
public:
    enum Format { DegreesMinutesSeconds = 0, DecimalDegrees = 1, Radians = 2 };
    enum Axis { Latitude, Longitude };

    // "2003 45days 12:05:07.250": year, day of the year, hours, minutes, whole seconds and
    // milliseconds, both truncated. Seconds that are not a number count as 0.
    static QString Time(std::uint16_t year, std::uint16_t day, std::uint8_t hours, std::uint8_t minutes,
                        float seconds);

    // A coordinate in radians. Degrees and minutes and seconds: "28 : 38 : 52   N" (seconds never
    // rounded up); decimal degrees: "28.647914  N"; radians: "0.500000", sign kept, no letter.
    // Latitude is "N" from zero up, else "S"; longitude "E" above zero, else "W". A value with no
    // whole degrees to write (NaN, infinite, or beyond a million degrees) gives an empty text in
    // the two degree formats; any other format number gives an empty text too.
    static QString Coordinate(double radians, Axis axis, int format);
    // The same texts from degrees (as geo/ carries positions), with no factor rounded on the
    // way: radians are written as degrees / (180 / pi).
    static QString Degrees(double degrees, Axis axis, int format);

private:
    static QString DegreeText(double degrees, bool negative, Axis axis, int format);
};
