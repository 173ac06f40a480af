// FixedDeque: a ring buffer of fixed capacity with insertion and removal at any
// logical position; the planner keeps its open list in one, sorted.
//
// Logical position i is items[(head + i) mod capacity].  Adding at either end
// moves head or tail around the ring; adding or removing in the middle copies
// the elements, in order, into the second array and swaps the two, which
// leaves the elements starting at index 0.  head equals tail both when the
// deque is empty and when it is full, so a flag tells the two apart.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

template <class T>
class FixedDeque {
public:
    FixedDeque() = default;
    virtual ~FixedDeque() { FreeArrays(); }
    FixedDeque(const FixedDeque&) = delete;
    FixedDeque& operator=(const FixedDeque&) = delete;

    // New, empty arrays of n entries, replacing the old ones.  False when n is
    // not positive or the arrays cannot be allocated; the deque then has none.
    bool Allocate(std::int32_t n) {
        FreeArrays();
        if (n <= 0) return false;
        T* a = new (std::nothrow) T[static_cast<std::size_t>(n)];
        T* b = a ? new (std::nothrow) T[static_cast<std::size_t>(n)] : nullptr;
        if (!b) {
            delete[] a;
            return false;
        }
        items = a;
        scratch = b;
        capacity = n;
        return true;
    }

    // Number of elements; a full deque holds capacity of them.
    std::int32_t Size() const noexcept {
        if (empty) return 0;
        if (head == tail) return capacity;
        return tail > head ? tail - head : tail - head + capacity;
    }
    bool Full() const noexcept { return capacity == 0 || (!empty && head == tail); }

    // The element at a logical position in [0, Size()).
    T& At(std::int32_t position) noexcept { return items[Index(position)]; }
    const T& At(std::int32_t position) const noexcept { return items[Index(position)]; }

    // Inserts before the element at position (position == Size() appends): 1,
    // or 0 when the deque is full or the position is outside [0, Size()].
    int Insert(const T& item, std::int32_t position) {
        if (Full()) return 0;
        const std::int32_t size = Size();
        if (position < 0 || position > size) return 0;
        if (position == 0 && !empty) {
            head = Previous(head);
            items[head] = item;
        } else if (position == size) {
            items[tail] = item;
            tail = Next(tail);
        } else {
            std::int32_t n = 0;
            for (std::int32_t i = 0; i < position; ++i) scratch[n++] = At(i);
            scratch[n++] = item;
            for (std::int32_t i = position; i < size; ++i) scratch[n++] = At(i);
            Compacted(n);
        }
        empty = 0;
        return 1;
    }

    // Removes the element at position: 1, or 0 when there is none there.
    int Erase(std::int32_t position) {
        if (empty) return 0;
        const std::int32_t size = Size();
        if (position < 0 || position >= size) return 0;
        if (position == size - 1) {
            tail = Previous(tail);
        } else if (position == 0) {
            head = Next(head);
        } else {
            std::int32_t n = 0;
            for (std::int32_t i = 0; i < size; ++i)
                if (i != position) scratch[n++] = At(i);
            Compacted(n);
        }
        if (head == tail) empty = 1;
        return 1;
    }

    // Removes and returns the back element; T() when the deque is empty.
    T TakeBack() noexcept {
        if (empty) return T();
        tail = Previous(tail);
        T item = items[tail];
        if (tail == head) empty = 1;
        return item;
    }

    // Empty again; the arrays stay.
    void Clear() noexcept {
        head = 0;
        tail = 0;
        empty = 1;
    }

    T* items = nullptr;
    T* scratch = nullptr;
    std::int32_t capacity = 0;
    std::int32_t head = 0;   // index of the first element
    std::int32_t tail = 0;   // index one past the last element, wrapping
    std::uint8_t empty = 1;

private:
    std::int32_t Index(std::int32_t position) const noexcept {
        std::int64_t i = static_cast<std::int64_t>(head) + position;
        return static_cast<std::int32_t>(i >= capacity ? i - capacity : i);
    }
    std::int32_t Next(std::int32_t i) const noexcept { return i + 1 == capacity ? 0 : i + 1; }
    std::int32_t Previous(std::int32_t i) const noexcept { return i == 0 ? capacity - 1 : i - 1; }

    // The n elements now lie in scratch from index 0: make it the ring.  A
    // deque filled this way wraps its tail to 0, so it reads as full.
    void Compacted(std::int32_t n) noexcept {
        std::swap(items, scratch);
        head = 0;
        tail = n == capacity ? 0 : n;
    }

    void FreeArrays() noexcept {
        delete[] items;
        delete[] scratch;
        items = nullptr;
        scratch = nullptr;
        capacity = 0;
        Clear();
    }
};
