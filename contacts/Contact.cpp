#include "contacts/Contact.h"

std::string_view KindName(ContactKind kind) {
    switch (kind) {
    case ContactKind::Contact:
        return "contact";
    case ContactKind::Event:
        return "event";
    case ContactKind::Proposed:
        return "proposed";
    }
    return "contact";
}

std::optional<ContactKind> KindFromName(std::string_view name) {
    for (ContactKind kind : {ContactKind::Contact, ContactKind::Event, ContactKind::Proposed})
        if (name == KindName(kind))
            return kind;
    return std::nullopt;
}

std::string_view SourceName(ContactSource source) {
    switch (source) {
    case ContactSource::HighFrequency:
        return "SSS HF";
    case ContactSource::LowFrequency:
        return "SSS LF";
    case ContactSource::None:
        break;
    }
    return "";
}

std::optional<ContactSource> SourceFromName(std::string_view name) {
    for (ContactSource source :
         {ContactSource::None, ContactSource::HighFrequency, ContactSource::LowFrequency})
        if (name == SourceName(source))
            return source;
    return std::nullopt;
}

std::string_view SideName(const std::optional<geo::Side>& side) {
    if (!side)
        return "";
    return *side == geo::Side::Port ? "Port" : "Starboard";
}
