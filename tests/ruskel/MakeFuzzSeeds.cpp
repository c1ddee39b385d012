// Writes the small seed corpus of the three codec fuzz targets, in the input layout each target
// reads (see the comment at the top of each fuzz/*.cpp): a leading options byte, then the bytes.

#include "ZorvTestRecords.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool Save(const fs::path& folder, const std::string& name, std::uint8_t options, const Bytes& body,
          const Bytes& extra = {}) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(options));
    out.write(reinterpret_cast<const char*>(extra.data()), static_cast<std::streamsize>(extra.size()));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    bool ok = true;

    const Bytes side = zorvtest::Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, 1,
                                        zorvtest::SideScanPayload(3, 3));
    const Bytes sub =
        zorvtest::Record(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, 2, zorvtest::SubBottomPayload(4));
    const Bytes nav = zorvtest::Record(ruskel::kRecordNavigation, 0, 3, zorvtest::NavigationPayload());
    const Bytes report =
        zorvtest::Status(EMESSAGE_REPORT, EMODE_CLEARED, 4, "a.pls\r\nb.pls", ruskel::kSonarSideScanLow, 4);
    const Bytes event = zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 1203, "Leak detected", 0, 5);

    const fs::path records = root / "fuzz_decode_record";
    ok &= Save(records, "side_scan", 0, side);
    ok &= Save(records, "sub_bottom", 0, sub);
    ok &= Save(records, "navigation", 0, nav);
    ok &= Save(records, "status_payload_crc_verified", 1, event);

    const fs::path status = root / "fuzz_decode_status";
    ok &= Save(status, "report", 0, report);
    ok &= Save(status, "event", 0, event);
    ok &= Save(status, "empty_text", 0,
               zorvtest::Status(EMESSAGE_EVENT, static_cast<tagEMODE>(2), 0, "", 0, 6));

    // File target: options byte, 16-bit capacity, then the image after its file header.
    const fs::path file = root / "fuzz_zorv_file";
    const Bytes capacity = {0x00, 0x01}; // 256 bytes: refuses the side-scan and sub-bottom records
    Bytes image;
    for (const Bytes* r : {&nav, &side, &report, &sub})
        zorvtest::Append(image, *r);
    ok &= Save(file, "four_records", 0x06, image, capacity); // header prepended, full capacity
    ok &= Save(file, "small_capacity", 0x02, image, capacity);
    Bytes damaged = image;
    damaged[nav.size() + 60] ^= 0x01;
    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(nav.size() + side.size()),
                   {'Z', 'O', 'R', 'V', 0});
    ok &= Save(file, "damaged", 0x06, damaged, capacity);
    Bytes whole = zorvtest::FileHeader();
    zorvtest::Append(whole, event);
    ok &= Save(file, "own_file_header", 0x04, whole, capacity);

    return ok ? 0 : 1;
}
