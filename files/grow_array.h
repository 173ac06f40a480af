// The engine's growable array of records (interim: enough of it for the
// render context's batch list until the files unit brings the full one).
//
// A block of `capacity` constructed elements of which the first `count` are in
// use.  Growing to hold index n - 1 gives `minCapacity` when n is at most that,
// else the next multiple of `growStep` above n; slots past `count` stay
// constructed and are reused.
#pragma once

#include <cstdint>
#include <utility>

#include "config/build_constants.h"

template <typename T>
struct GrowArray {
    T* items = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::int32_t growStep = build::kGrowArrayStep;
    std::int32_t minCapacity = build::kGrowArrayMinCapacity;

    GrowArray() = default;
    GrowArray(const GrowArray& other) { *this = other; }
    GrowArray& operator=(const GrowArray& other) {
        if (this == &other) return *this;
        Reserve(other.capacity);
        for (std::int32_t i = 0; i < other.count; ++i) items[i] = other.items[i];
        count = other.count;
        return *this;
    }
    ~GrowArray() { Release(); }

    // Makes room for an element at index n - 1.
    void Reserve(std::int32_t n) {
        if (n < capacity) return;
        std::int32_t grown = n <= minCapacity ? minCapacity : (n / growStep + 1) * growStep;
        T* block = new T[grown];
        for (std::int32_t i = 0; i < count; ++i) block[i] = std::move(items[i]);
        delete[] items;
        items = block;
        capacity = grown;
    }
    void Append(const T& value) {
        Reserve(count + 1);
        items[count++] = value;
    }
    // The last element moves into the hole.
    void RemoveAt(std::int32_t i) {
        --count;
        if (i != count) items[i] = items[count];
    }
    void Release() {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};
