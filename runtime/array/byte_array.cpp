// ByteArray DIM (see byte_array.h).
#include "runtime/array/byte_array.h"

#include <algorithm>
#include <new>

#include "runtime/array/array_shape.h"
#include "runtime/error_state.h"

ByteArray::~ByteArray() { delete[] data_; }

// Example: DIM 10,10 gives a count of 100, so CapacityFor with step 64 gives 64 + 64 = 128 bytes;
// a later DIM 5 needs only 64 and keeps that block, while a first size of 0 forces a fresh one.
void ByteArray::Dim(BasicNumber d0, BasicNumber d1, BasicNumber d2, BasicNumber d3) {
    const arrayshape::Shape s = arrayshape::MakeShape(d0, d1, d2, d3);
    const std::int64_t newCapacity = arrayshape::CapacityFor(s.count, 64);
    if (newCapacity < 0) RaiseRuntimeError(errcode::kBadChannel);
    if (newCapacity > capacity_ || s.renew || !data_) {
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
        data_ = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(newCapacity)];
        if (!data_) RaiseRuntimeError(errcode::kBadChannel);
        capacity_ = static_cast<std::int32_t>(newCapacity);
    }
    // The whole block is zeroed, not just the element count.
    std::fill(data_, data_ + capacity_, std::uint8_t{0});
    dimensions_ = s.dimensions;
    std::copy(s.size, s.size + 4, size_);
}
