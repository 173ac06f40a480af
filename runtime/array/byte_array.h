// ByteArray: an array of bytes dimensioned like the BASIC program's arrays.
//
// The engine uses it for byte tables built from a program's numbers (the 3D
// shading ramp).  DIM takes up to four sizes: the element count is their
// product, a first size below 1 counting as 0 and a later one as 1; the block
// holds the count rounded down to a multiple of 64, plus 64, bytes, all 0 after
// every DIM.  A DIM that fits the block keeps it; a first size below 1 always
// takes a new one.  A size the memory cannot hold is run-time error 7.
#pragma once

#include <cstdint>

#include "config/build_constants.h"

class ByteArray {
public:
    ByteArray() = default;
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;
    ~ByteArray();

    void Dim(BasicNumber d0, BasicNumber d1 = 0, BasicNumber d2 = 0, BasicNumber d3 = 0);

    std::uint8_t* Data() noexcept { return data_; }
    const std::uint8_t* Data() const noexcept { return data_; }
    int Dimensions() const noexcept { return dimensions_; }
    int Capacity() const noexcept { return capacity_; }
    int Size(int k) const noexcept { return (k >= 0 && k < 4) ? size_[k] : 0; }

private:
    std::uint8_t* data_ = nullptr;
    std::int32_t size_[4] = {};
    std::int32_t dimensions_ = 0;
    std::int32_t capacity_ = 0;
};
