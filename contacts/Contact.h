#pragma once
// One entry of the contact list: a contact the operator marked on a side-scan waterfall, an event
// dropped at the vehicle's place, or a contact the detector proposes and the operator has yet to
// accept or reject. Times are seconds since 1970 UTC, positions degrees on WGS84, lengths metres,
// as everywhere under geo/.

#include "geo/GeoPoint.h"
#include "geo/SonarGeometry.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

enum class ContactKind { Contact, Event, Proposed };

// The waterfall a contact was marked on.
enum class ContactSource { None, HighFrequency, LowFrequency };

struct Contact {
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    int number = 0; // given by the list; stays with the entry for good
    ContactKind kind = ContactKind::Contact;
    double time = kNone;
    std::optional<geo::Side> side;         // none for an event
    std::optional<geo::GeoPoint> position; // none: "no position", kept with time and range only
    double slantRange = kNone;
    double groundRange = kNone;
    ContactSource source = ContactSource::None;
    std::optional<std::uint64_t> lineSerial; // the waterfall line it was marked on
    std::uint32_t sample = 0;                // index within that line
    std::string chip;                        // file name of its image chip beside the lists; "" for none
    std::string classification;
    std::string note;
    double height = kNone;   // from its shadow
    double distance = kNone; // the last distance measured on it
    std::string recording;   // file name of the recording it was marked in; "" when live
};

std::string_view KindName(ContactKind kind); // "contact", "event", "proposed"
std::optional<ContactKind> KindFromName(std::string_view name);
std::string_view SourceName(ContactSource source); // "SSS HF", "SSS LF", ""
std::optional<ContactSource> SourceFromName(std::string_view name);
std::string_view SideName(const std::optional<geo::Side>& side); // "Port", "Starboard", ""
