#include "nav/NavReadouts.h"

#include "nav/NavFields.h"

const std::array<QString, CNavReadouts::kCount>& CNavReadouts::Names() {
    static const std::array<QString, kCount> names = {
        QStringLiteral("Roll"),       QStringLiteral("Roll Rate"),  QStringLiteral("Pitch"),
        QStringLiteral("Pitch Rate"), QStringLiteral("Heading"),    QStringLiteral("Heading Rate"),
        QStringLiteral("Depth"),      QStringLiteral("Altitude"),   QStringLiteral("Speed"),
        QStringLiteral("Depth Rate"), QStringLiteral("Accel East"), QStringLiteral("Accel North")};
    return names;
}

std::array<QString, CNavReadouts::kCount> CNavReadouts::Texts(const std::uint8_t* b) {
    using namespace navfields;
    // The record carries heading and the angular rates in radians (the heading tape converts them
    // too) and the east and north rates in metres per second, so the table converts the former and
    // shows the latter as they come: a heading of 1.57 is "89.95 d", not "1.57 d", and 1.8 m/s is
    // not shown as 103 m/s.
    const double k = kDegreesPerRadian;
    auto f = [b](std::size_t offset) { return static_cast<double>(Read<float>(b, offset)); };
    auto d = [b](std::size_t offset) { return Read<double>(b, offset); };
    return {QString::asprintf("%.2f d", f(kRoll)),        QString::asprintf("%.2f d/s", f(kRollRate) * k),
            QString::asprintf("%.2f d", f(kPitch)),       QString::asprintf("%.2f d/s", f(kPitchRate) * k),
            QString::asprintf("%.2f d", f(kHeading) * k), QString::asprintf("%.2f d/s", f(kHeadingRate) * k),
            QString::asprintf("%.2f m", d(kDepth)),       QString::asprintf("%.2f m", d(kAltitude)),
            QString::asprintf("%.2f m/s", f(kSpeed)),     QString::asprintf("%.2f m/s", f(kDepthRate)),
            QString::asprintf("%.2f m/s", f(kEastRate)),  QString::asprintf("%.2f m/s", f(kNorthRate))};
}
