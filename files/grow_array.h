// GrowArray: the engine's growable array of records.
//
// A block of constructed elements with a count in use at its front.  Room is
// made in coarse steps: a block is never smaller than minCapacity, and past
// that it grows to the next multiple of growStep above the size asked for, so
// appending costs a reallocation only once per growStep elements.  Slots past
// the count keep constructed elements, which later appends reuse.  Removal
// moves the last element into the hole, so order is not kept.  Copying copies
// the elements in use and keeps the target's own steps.
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "config/build_constants.h"

template <typename T>
class GrowArray {
public:
    GrowArray() = default;
    GrowArray(std::int32_t step, std::int32_t minimum) : growStep(step), minCapacity(minimum) {}
    GrowArray(const GrowArray& other) { CopyFrom(other); }
    GrowArray& operator=(const GrowArray& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~GrowArray() { Release(); }

    // Makes room for an element at index n - 1 and beyond: nothing happens
    // while n is below the capacity.
    void Reserve(std::int32_t n) {
        if (n < capacity) return;
        std::int64_t wanted = n <= minCapacity ? minCapacity
                                               : (static_cast<std::int64_t>(n) / growStep + 1) * growStep;
        if (wanted > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
        T* block = new T[static_cast<std::size_t>(wanted)];
        for (std::int32_t i = 0; i < count; ++i) block[i] = std::move(items[i]);
        delete[] items;
        items = block;
        capacity = static_cast<std::int32_t>(wanted);
    }

    T& Append(const T& value) {
        Reserve(count + 1);
        items[count] = value;
        return items[count++];
    }

    // The last element moves into slot i.
    void RemoveAt(std::int32_t i) {
        --count;
        if (i != count) items[i] = items[count];
    }

    // Destroys every element and the block.
    void Release() {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    T& operator[](std::int32_t i) { return items[i]; }
    const T& operator[](std::int32_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    T* items = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::int32_t growStep = build::kGrowArrayStep;
    std::int32_t minCapacity = build::kGrowArrayMinCapacity;

private:
    void CopyFrom(const GrowArray& other) {
        if (other.capacity > 0) Reserve(other.capacity);
        for (std::int32_t i = 0; i < other.count; ++i) items[i] = other.items[i];
        count = other.count;
    }
};
