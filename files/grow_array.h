// GrowArray: the engine's growable array of records.
//
// A plain record (items, count, capacity, growStep, minCapacity) used wherever
// the engine collects an unknown number of things: INI sections and keys, the
// pieces of a split text, the names of a directory listing, the library
// registry.  The block always holds `capacity` constructed elements; slots past
// `count` keep their contents and are reused when the array grows again, so a
// list of texts that is emptied and refilled keeps its text buffers.  A block
// never shrinks; it grows to minCapacity first and then in steps of growStep,
// which keep the number of copies small for the engine's short lists.
#pragma once

#include <cstdint>
#include <new>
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
    GrowArray(std::int32_t step, std::int32_t minimum) : growStep(step), minCapacity(minimum) {}
    GrowArray(const GrowArray& other) : growStep(other.growStep), minCapacity(other.minCapacity) {
        *this = other;
    }
    // Takes the source's elements; the steps stay those of the target.
    GrowArray& operator=(const GrowArray& other) {
        if (this == &other) return *this;
        Reserve(other.capacity);
        for (std::int32_t i = 0; i < other.count; ++i) items[i] = other.items[i];
        count = other.count;
        return *this;
    }
    // Takes the source's block; the source is left empty with its steps.
    GrowArray(GrowArray&& other) noexcept : growStep(other.growStep), minCapacity(other.minCapacity) {
        TakeBlock(other);
    }
    GrowArray& operator=(GrowArray&& other) noexcept {
        if (this != &other) {
            Release();
            TakeBlock(other);
        }
        return *this;
    }
    ~GrowArray() { Release(); }

    // Makes room for an element at index n - 1 and more.
    void Reserve(std::int32_t n) {
        if (n < capacity) return;
        std::int64_t step = growStep > 0 ? growStep : 1;
        std::int64_t newCapacity =
            n <= minCapacity ? minCapacity : (static_cast<std::int64_t>(n) / step + 1) * step;
        if (newCapacity < n) newCapacity = n;  // a minimum set below the need
        MoveTo(newCapacity);
    }

    // Room for n elements in all, appended without growing again, and no
    // more (Append grows once the next index reaches the last place, so that
    // is n + 1 places): for an array filled with a count known beforehand,
    // so that many small arrays (the frames of a mesh) do not each take a
    // block of the minimum capacity.  The steps are left as they are: an
    // array reused for elements appended one by one grows by them again.
    void ReserveExact(std::int32_t n) {
        if (n < capacity) return;
        MoveTo(static_cast<std::int64_t>(n) + 1);
    }

    void Append(const T& value) {
        if (count == INT32_MAX) throw std::bad_alloc();
        // The value may live in this array's own block, which Reserve replaces.
        T copy(value);
        Reserve(count + 1);
        items[count] = std::move(copy);
        ++count;
    }

    // Removes element i by moving the last element into its place; the order of
    // the rest is not kept.
    void RemoveAt(std::int32_t i) {
        if (i < 0 || i >= count) return;
        --count;
        if (i != count) items[i] = items[count];
    }

    // Destroys every element and the block.
    void Release() noexcept {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    T& operator[](std::int32_t i) { return items[i]; }
    const T& operator[](std::int32_t i) const { return items[i]; }

private:
    // Moves the elements into a new block of newCapacity places.
    void MoveTo(std::int64_t newCapacity) {
        if (newCapacity > INT32_MAX) throw std::bad_alloc();
        T* block = new T[static_cast<std::size_t>(newCapacity)];
        for (std::int32_t i = 0; i < count; ++i) block[i] = std::move(items[i]);
        delete[] items;
        items = block;
        capacity = static_cast<std::int32_t>(newCapacity);
    }

    void TakeBlock(GrowArray& other) noexcept {
        items = other.items;
        count = other.count;
        capacity = other.capacity;
        other.items = nullptr;
        other.count = 0;
        other.capacity = 0;
    }
};

