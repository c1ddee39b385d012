#pragma once
// Maps an XTF file's wide samples (2, 3 or 4 bytes, little-endian) to the waterfall's 8 bits by
// the square-root rule against the file's level P:
//
//     out = min(255, floor(255 * sqrt(v / P)))
//
// The rule is kept as a 65,536-entry table made exactly, in integers (indexed by v itself up to a
// P of 65,535, else by v's top bits; see XtfReader.h), and that table is what every sample gets.
// Looking it up sample by sample is most of the cost of playing a file, so where the processor
// has 256- or 512-bit vectors the samples are mapped 32 at a time with the float square root
// instead. That is only used once it has been run over every one of the 65,536 indexes and gave
// the table's byte for each; where it does not for some level (a square root falling within a
// float's rounding of a whole number), the lanes close to a whole number take the table's byte,
// and should even that differ anywhere the table alone is used.
//
//     CXtfSampleScale scale;
//     scale.SetReference(p);
//     scale.Map(samples, n, 2, out);

#include <cstdint>
#include <vector>

class CXtfSampleScale {
public:
    // How samples are mapped: the table alone, or vectors of 256 or 512 bits.
    enum class Kernel { Table, Avx2, Avx512 };

    // Sets P (at least 1) and forgets the table; the next Map makes it.
    void SetReference(std::uint32_t reference);
    std::uint32_t Reference() const { return reference_; }
    // The table is indexed by v >> Shift(), clipped to 65,535.
    unsigned Shift() const { return shift_; }

    // The value of one little-endian sample of 1 to 4 bytes.
    static std::uint32_t Sample(const std::uint8_t* p, std::uint16_t width);
    // Maps n samples of width 2, 3 or 4 bytes at samples into out[0..n).
    void Map(const std::uint8_t* samples, std::uint32_t n, std::uint16_t width, std::uint8_t* out);

    // Whether this processor runs a kernel (Table always).
    static bool Supported(Kernel kernel);
    // The rule's byte for one value v against level P, exact.
    static std::uint8_t Scaled(std::uint64_t v, std::uint32_t reference);
    // Limits the kernels to kernel and below (the fastest supported is used unless told);
    // forgets the table.
    void Limit(Kernel kernel);
    // The kernel the last Map used (Table for 3-byte samples and for 2-byte ones under a level
    // above 65,535), and whether vectors there needed the table's help for lanes close to a whole
    // number.
    Kernel Used() const { return mapped_; }
    bool Guarded() const { return mapped_ != Kernel::Table && guarded_; }

private:
    void Prepare();

    std::uint32_t reference_ = 1;
    unsigned shift_ = 0;
    Kernel limit_ = Kernel::Avx512;
    Kernel used_ = Kernel::Table;   // for 2- and 4-byte samples, chosen with the table
    Kernel mapped_ = Kernel::Table; // by the last Map
    bool guarded_ = false;
    int variant_ = 0;  // which vector kernel: see the .cpp
    float factor_ = 0; // 65025 * 2^shift / P: y = sqrt(index * factor_) is 255 * sqrt(v / P)
    std::vector<std::uint8_t> table_;
};
