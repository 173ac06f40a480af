// NumArray and StringArray: the arrays of the BASIC program.
//
// Up to four zero-based dimensions, index 0 varying fastest, every access
// checked (a bad index is run-time error 9 and ends the program).  DIM clears
// the array and never shrinks its storage; capacity is the element count rounded
// down to a multiple of 8 (64 for texts) plus that step, so slowly growing
// arrays keep their block.  Numeric arrays of up to 15 elements live in an
// inline store and need no allocation.  A global array at program load is all
// zero and not dimensioned.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

class NumArray {
public:
    static constexpr int kInlineElements = 16;

    constexpr NumArray() noexcept {}
    NumArray(const NumArray& other) { CopyFrom(other); }
    NumArray& operator=(const NumArray& other) { return CopyFrom(other); }
    ~NumArray();

    void Dim(BasicNumber d0, BasicNumber d1 = 0, BasicNumber d2 = 0, BasicNumber d3 = 0);
    BasicNumber& At(int i0, int i1, int i2, int i3);
    // At with the last two indices 0.  The game reads its arrays through it
    // many times a frame, so a good index is checked here, inline; anything
    // else goes to At, which reports it.
    // The tests are those of At (a size of 0 takes only index 0, a negative
    // size none).
    BasicNumber& At2(int i0, int i1) {
        if (data_ && i0 >= 0 && i0 < size_[0] && i1 >= 0 && (size_[1] != 0 ? i1 < size_[1] : i1 == 0) &&
            size_[2] >= 0 && size_[3] >= 0) {
            const std::int64_t offset = i0 + static_cast<std::int64_t>(i1) * stride_[1];
            if (offset < capacity_) return data_[offset];
        }
        return At(i0, i1, 0, 0);
    }
    void DimFromData(int n, const BasicNumber* values);
    NumArray& CopyFrom(const NumArray& other);
    void Redim(BasicNumber d0, BasicNumber d1 = 0, BasicNumber d2 = 0, BasicNumber d3 = 0);
    BasicNumber DimensionSize(BasicNumber n) const;

    int Dimensions() const noexcept { return dimensions_; }
    int Capacity() const noexcept { return capacity_; }
    int Size(int k) const noexcept { return (k >= 0 && k < 4) ? size_[k] : 0; }
    bool UsesInlineStorage() const noexcept { return data_ == inline_; }
    const BasicNumber* Data() const noexcept { return data_; }
    // Number of elements of the last DIM (0 when not dimensioned).
    int ElementCount() const noexcept;

private:
    void ReleaseBlock() noexcept;
    void TakeOver(NumArray& t) noexcept;

    BasicNumber* data_ = nullptr;
    BasicNumber inline_[kInlineElements] = {};
    std::int32_t stride_[4] = {};   // stride_[0] unused: index 0 steps by 1
    std::int32_t size_[4] = {};
    std::int32_t dimensions_ = 0;
    std::int32_t capacity_ = 0;
};

class StringArray {
public:
    constexpr StringArray() noexcept {}
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    ~StringArray();

    void Dim(BasicNumber d0, BasicNumber d1 = 0, BasicNumber d2 = 0, BasicNumber d3 = 0);
    BasicString& At(int i0, int i1, int i2, int i3);
    BasicString& At2(int i0, int i1) { return At(i0, i1, 0, 0); }

    int Dimensions() const noexcept { return dimensions_; }
    int Capacity() const noexcept { return capacity_; }
    int Size(int k) const noexcept { return (k >= 0 && k < 4) ? size_[k] : 0; }
    const BasicString* Data() const noexcept { return data_; }

private:
    BasicString* data_ = nullptr;
    std::int32_t stride_[4] = {};
    std::int32_t size_[4] = {};
    std::int32_t dimensions_ = 0;
    std::int32_t capacity_ = 0;
};
