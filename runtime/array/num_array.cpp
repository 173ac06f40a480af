// Array storage, checked access, DIM and REDIM.
#include "runtime/array/num_array.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "runtime/array/array_shape.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"

using arrayshape::CapacityFor;
using arrayshape::MakeShape;
using arrayshape::Shape;

namespace {

// Element offset after the checks of At; -1 when an index is bad.
std::int64_t Offset(const std::int32_t* size, const std::int32_t* stride, bool hasData, int i0, int i1,
                    int i2, int i3) {
    // Every index must be non-negative; index 0 must be below size[0], and a later index below its
    // size, or exactly 0 when that size is 0. Example: sizes 3,4 give stride[1] = 3, so (2,1)
    // lands at 2 + 1*3 = 5.
    int idx[4] = {i0, i1, i2, i3};
    if (!hasData) return -1;
    for (int k = 0; k < 4; ++k)
        if (idx[k] < 0) return -1;
    if (i0 >= size[0]) return -1;
    for (int k = 1; k < 4; ++k) {
        if (size[k] != 0 ? idx[k] >= size[k] : idx[k] != 0) return -1;
    }
    return static_cast<std::int64_t>(i0) + static_cast<std::int64_t>(i1) * stride[1] +
           static_cast<std::int64_t>(i2) * stride[2] + static_cast<std::int64_t>(i3) * stride[3];
}

}  // namespace

// ---- NumArray --------------------------------------------------------------

NumArray::~NumArray() { ReleaseBlock(); }

void NumArray::ReleaseBlock() noexcept {
    // The inline store belongs to the object itself and must never reach delete[].
    if (data_ && data_ != inline_) delete[] data_;
    data_ = nullptr;
}

int NumArray::ElementCount() const noexcept {
    if (!data_ || size_[0] < 1) return 0;
    std::int64_t c = size_[0];
    for (int k = 1; k < 4; ++k) c *= (size_[k] >= 1 ? size_[k] : 1);
    // Clamped to capacity_, so the count never runs past the block.
    return static_cast<int>(std::min<std::int64_t>(c, capacity_));
}

void NumArray::Dim(BasicNumber d0, BasicNumber d1, BasicNumber d2, BasicNumber d3) {
    Shape s = MakeShape(d0, d1, d2, d3);
    // Step 8: a count of 15 gives 8 + 8 = 16, which fits the 16-element inline store; a count of
    // 16 gives 24 and goes to the heap.
    std::int64_t newCapacity = CapacityFor(s.count, 8);
    if (newCapacity < 0) RaiseRuntimeError(errcode::kBadChannel);
    // A block with room enough is kept (only a first size below 1 asks for a new one), so DIM
    // never shrinks the storage.
    if (newCapacity > capacity_ || s.renew) {
        ReleaseBlock();
        capacity_ = 0;
        if (newCapacity <= kInlineElements) {
            data_ = inline_;
        } else {
            data_ = new (std::nothrow) BasicNumber[static_cast<std::size_t>(newCapacity)];
        }
        if (!data_) RaiseRuntimeError(errcode::kBadChannel);
        capacity_ = static_cast<std::int32_t>(newCapacity);
    }
    if (!data_) RaiseRuntimeError(errcode::kBadChannel);
    // All of capacity_ is zeroed, including the slots past the element count.
    std::fill(data_, data_ + capacity_, BasicNumber(0));
    dimensions_ = s.dimensions;
    for (int k = 0; k < 4; ++k) {
        size_[k] = s.size[k];
        stride_[k] = s.stride[k];
    }
}

BasicNumber& NumArray::At(int i0, int i1, int i2, int i3) {
    std::int64_t off = Offset(size_, stride_, data_ != nullptr, i0, i1, i2, i3);
    if (off < 0 || off >= capacity_) RaiseRuntimeError(errcode::kBadIndex);
    return data_[off];
}

// Builds a one-dimensional array of n elements; values must hold at least n numbers.
void NumArray::DimFromData(int n, const BasicNumber* values) {
    Dim(static_cast<BasicNumber>(n), 0, 0, 0);
    for (int i = 0; i < n; ++i) At(i, 0, 0, 0) = values[i];
}

NumArray& NumArray::CopyFrom(const NumArray& other) {
    if (this == &other) return *this;
    // The other array's stored sizes go through DIM again, which clears this array and sets its
    // shape before the copy.
    Dim(static_cast<BasicNumber>(other.size_[0]), static_cast<BasicNumber>(other.size_[1]),
        static_cast<BasicNumber>(other.size_[2]), static_cast<BasicNumber>(other.size_[3]));
    int c = other.ElementCount();
    if (other.data_) std::copy(other.data_, other.data_ + std::min(c, capacity_), data_);
    return *this;
}

void NumArray::TakeOver(NumArray& t) noexcept {
    ReleaseBlock();
    // Takes t's heap block and leaves t empty, so t's destructor frees nothing; a t using its
    // inline store must not come here, since data_ would then point into t.
    data_ = t.data_;
    capacity_ = t.capacity_;
    dimensions_ = t.dimensions_;
    for (int k = 0; k < 4; ++k) {
        size_[k] = t.size_[k];
        stride_[k] = t.stride_[k];
    }
    t.data_ = nullptr;
    t.capacity_ = 0;
}

void NumArray::Redim(BasicNumber d0, BasicNumber d1, BasicNumber d2, BasicNumber d3) {
    // The new shape is built in a temporary, the overlap of the old and new sizes is copied into
    // it element by element, and the result is moved back.
    NumArray t;
    t.Dim(d0, d1, d2, d3);
    const double d[4] = {static_cast<double>(d0), static_cast<double>(d1), static_cast<double>(d2),
                         static_cast<double>(d3)};
    int o[4];
    // o[k] is the overlap in each dimension: old sizes 5,3 and new sizes 4,6 copy indices 0..3 by
    // 0..2. An overlap of 0 in a later dimension copies only index 0 there.
    for (int k = 0; k < 4; ++k) o[k] = conv::ToInt(std::fmin(d[k], static_cast<double>(size_[k])));
    if (dimensions_ >= 1 && o[0] > 0) {
        for (int i0 = 0; i0 < o[0]; ++i0) {
            if (o[1] == 0) {
                t.At(i0, 0, 0, 0) = At(i0, 0, 0, 0);
                continue;
            }
            for (int i1 = 0; i1 < o[1]; ++i1) {
                if (o[2] == 0) {
                    t.At(i0, i1, 0, 0) = At(i0, i1, 0, 0);
                    continue;
                }
                for (int i2 = 0; i2 < o[2]; ++i2) {
                    if (o[3] == 0) {
                        t.At(i0, i1, i2, 0) = At(i0, i1, i2, 0);
                        continue;
                    }
                    for (int i3 = 0; i3 < o[3]; ++i3) t.At(i0, i1, i2, i3) = At(i0, i1, i2, i3);
                }
            }
        }
    }
    // A block inside either object's inline store cannot change owner, so it is copied; with two
    // heap blocks this array frees its own and takes t's.
    if (data_ == inline_ || t.data_ == t.inline_) {
        CopyFrom(t);
    } else {
        TakeOver(t);
    }
}

BasicNumber NumArray::DimensionSize(BasicNumber n) const {
    int k = conv::ToInt(n);
    // The sizes are the stored ones, so a later dimension given as 0 answers 0; an n outside 0..3
    // also answers 0.
    return (k >= 0 && k <= 3) ? static_cast<BasicNumber>(size_[k]) : BasicNumber(0);
}

// ---- StringArray -----------------------------------------------------------

StringArray::~StringArray() {
    delete[] data_;  // destroys the elements from the last to the first
    data_ = nullptr;
}

void StringArray::Dim(BasicNumber d0, BasicNumber d1, BasicNumber d2, BasicNumber d3) {
    Shape s = MakeShape(d0, d1, d2, d3);
    // Text arrays grow in steps of 64 elements.
    std::int64_t newCapacity = CapacityFor(s.count, 64);
    if (newCapacity < 0) RaiseRuntimeError(errcode::kBadChannel);
    if (newCapacity > capacity_ || s.renew) {
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
        data_ = new (std::nothrow) BasicString[static_cast<std::size_t>(newCapacity)];
        if (!data_) RaiseRuntimeError(errcode::kBadChannel);
        capacity_ = static_cast<std::int32_t>(newCapacity);
    } else {
        // A block large enough is kept, and its elements up to the new capacity are set to the
        // empty text in place rather than destroyed and rebuilt.
        std::int64_t n = std::min<std::int64_t>(newCapacity, capacity_);
        BasicString empty;
        for (std::int64_t i = 0; i < n; ++i) data_[i].Assign(empty);
    }
    if (!data_) RaiseRuntimeError(errcode::kBadChannel);
    dimensions_ = s.dimensions;
    for (int k = 0; k < 4; ++k) {
        size_[k] = s.size[k];
        stride_[k] = s.stride[k];
    }
}

BasicString& StringArray::At(int i0, int i1, int i2, int i3) {
    std::int64_t off = Offset(size_, stride_, data_ != nullptr, i0, i1, i2, i3);
    if (off < 0 || off >= capacity_) RaiseRuntimeError(errcode::kBadIndex);
    return data_[off];
}
