#pragma once
// The contact list's three files, as text: contacts.csv (every field, the one the console reads
// back), contacts.kml (a placemark per contact and event, its chip in the balloon) and
// contacts.geojson (a point feature per entry, its fields as properties). Entries without a
// position have no geometry in the KML and GeoJSON. Proposed entries are in the CSV only: they
// are not contacts yet.
//
// Every text from the operator or a file is data: quoted in CSV (and a leading = + - @ ' or tab
// guarded against spreadsheets taking it for a formula), escaped in XML and JSON, bytes that are
// not UTF-8 and the control characters XML cannot hold replaced.

#include "contacts/Contact.h"

#include <string>
#include <string_view>
#include <vector>

namespace contactfiles {

inline constexpr const char* kCsvName = "contacts.csv";
inline constexpr const char* kKmlName = "contacts.kml";
inline constexpr const char* kGeoJsonName = "contacts.geojson";

std::string Csv(const std::vector<Contact>& entries);
std::string Kml(const std::vector<Contact>& entries);
std::string GeoJson(const std::vector<Contact>& entries);

struct ReadResult {
    std::vector<Contact> entries;
    int skippedRows = 0; // rows that could not be read
};
// Reads a CSV as Csv writes it. The columns are found by their header names, so a file with
// columns moved or added still reads; a row that does not make an entry is skipped and counted.
// An unusable chip name (anything but a plain PNG file name) is dropped.
ReadResult ReadCsv(std::string_view text);

// "2024-05-01T10:15:00.250Z"; "" for a time that is not finite. The inverse gives NaN for
// anything else.
std::string IsoTime(double seconds);
double ParseIsoTime(std::string_view text);

// A chip file name the lists may refer to: letters, digits, '-', '_' and '.', ending in ".png",
// not starting with '.', at most 64 characters. Nothing else is ever opened as a chip.
bool IsChipName(std::string_view name);
// The chip name of an entry's number: "contact-0012.png".
std::string ChipName(int number);

// Text made fit for the files: bytes that are not well-formed UTF-8 become U+FFFD, NUL and the
// control characters other than tab, line feed and carriage return are dropped.
std::string CleanText(std::string_view text);

} // namespace contactfiles
