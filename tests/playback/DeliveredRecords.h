#pragma once
// What a record player hands on, as its callback sees it: the sequence number of each record.

#include "ruskel/ZorvFormat.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

struct DeliveredRecords {
    std::vector<std::uint32_t> sequences;
    static void Callback(void* context, const std::uint8_t* bytes, std::uint32_t length) {
        ASSERT_GE(length, ruskel::kHeaderSize);
        tagRECORDHEADERZORV header;
        std::memcpy(&header, bytes, sizeof header);
        static_cast<DeliveredRecords*>(context)->sequences.push_back(header.Sequence);
    }
};
