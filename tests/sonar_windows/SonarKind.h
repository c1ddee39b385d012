#pragma once
// The three sonar displays, as the sonar window and page tests run their cases over them.

namespace sonar_test {

enum class Which { HighFrequency, LowFrequency, SubBottom };

inline const char* Name(Which which) {
    switch (which) {
    case Which::HighFrequency:
        return "HighFrequency";
    case Which::LowFrequency:
        return "LowFrequency";
    default:
        return "SubBottom";
    }
}

} // namespace sonar_test
