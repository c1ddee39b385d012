#include "nav/PositionFormat.h"

#include "geo/GeoPoint.h"
#include "nav/NavFields.h"

#include <algorithm>
#include <cmath>

QString CPositionFormat::Time(std::uint16_t year, std::uint16_t day, std::uint8_t hours, std::uint8_t minutes,
                              float seconds) {
    double s = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, 1.0e6) : 0.0;
    const int whole = static_cast<int>(s);
    const int millis = static_cast<int>((s - whole) * 1000.0);
    // Milliseconds in three digits: 7.05 s is "07.050", not "07.50".
    return QString::asprintf("%d %ddays %2d:%02d:%02d.%03d", year, day, hours, minutes, whole, millis);
}

QString CPositionFormat::Coordinate(double radians, Axis axis, int format) {
    if (format == Radians)
        return QString::asprintf("%f", radians);
    // The hemisphere from the stored value: a longitude of exactly 0 is "W".
    return DegreeText(radians * navfields::kDegreesPerRadian,
                      radians < 0 || (axis == Longitude && radians == 0), axis, format);
}

QString CPositionFormat::Degrees(double degrees, Axis axis, int format) {
    if (format == Radians)
        return QString::asprintf("%f", degrees / geo::kDegreesPerRadian);
    return DegreeText(degrees, degrees < 0 || (axis == Longitude && degrees == 0), axis, format);
}

QString CPositionFormat::DegreeText(double degrees, bool negative, Axis axis, int format) {
    if (format != DegreesMinutesSeconds && format != DecimalDegrees)
        return {};
    const double a = std::abs(degrees);
    if (!std::isfinite(a) || a >= 1.0e6)
        return {};
    const char letter = axis == Latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
    if (format == DecimalDegrees)
        return QString::asprintf("%f  %c", a, letter);
    const int d = static_cast<int>(a);
    const double m = (a - d) * 60.0;
    const int mm = static_cast<int>(m);
    const int ss = static_cast<int>(std::floor((m - mm) * 60.0));
    return QString::asprintf("%d : %02d : %02d   %c", d, mm, ss, letter);
}
