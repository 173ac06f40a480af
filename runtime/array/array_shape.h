// The shape of one DIM of the BASIC program's arrays, shared by the numeric,
// text and byte arrays: the four sizes as stored, the element count, the
// number of dimensions and the strides.  A first size below 1 counts as 0 (and
// asks for a new block); a later size below 1 counts as 1; the number of
// dimensions is the position of the last nonzero size.
#pragma once

#include <algorithm>
#include <cstdint>

#include "config/build_constants.h"
#include "runtime/numeric_convert.h"

namespace arrayshape {

// The sizes of one DIM: the four sizes as stored, the element count, and the
// shape (dimensions, strides).  A count that does not fit an int32 cannot be
// stored and is treated as no memory.
struct Shape {
    std::int32_t size[4] = {};
    std::int32_t stride[4] = {};
    std::int32_t dimensions = 0;
    std::int64_t count = 0;
    bool renew = false;
};

inline Shape MakeShape(BasicNumber d0, BasicNumber d1, BasicNumber d2, BasicNumber d3) {
    Shape s;
    double d[4] = {static_cast<double>(d0), static_cast<double>(d1), static_cast<double>(d2),
                   static_cast<double>(d3)};
    if (!(d[0] >= 1.0)) {
        s.renew = true;
        d[0] = 0.0;
    }
    double count = d[0];
    for (int k = 1; k < 4; ++k) count *= (d[k] >= 1.0 ? d[k] : 1.0);
    s.count = conv::ToInt64(count);
    s.dimensions = d[3] != 0.0 ? 4 : d[2] != 0.0 ? 3 : d[1] != 0.0 ? 2 : d[0] != 0.0 ? 1 : 0;
    for (int k = 0; k < 4; ++k) s.size[k] = conv::ToInt(d[k]);
    std::int64_t stride = 1;
    for (int k = 1; k < 4; ++k) {
        stride *= s.size[k - 1];
        stride = std::clamp<std::int64_t>(stride, INT32_MIN, INT32_MAX);
        s.stride[k] = static_cast<std::int32_t>(stride);
    }
    return s;
}

// Capacity for a count: rounded down to a multiple of step, plus step; -1 when
// it would not fit an int32.
inline std::int64_t CapacityFor(std::int64_t count, std::int64_t step) {
    if (count < 0) count = 0;
    std::int64_t c = (count / step) * step + step;
    return c > INT32_MAX ? -1 : c;
}

}  // namespace arrayshape
