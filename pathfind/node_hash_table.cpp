// The closed set's buckets.  They are allocated zeroed with calloc: a large
// table costs no time until its buckets are used.
#include "pathfind/node_hash_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// calloc zeroes every bucket, so each bucket starts as an empty chain.
Node** AllocateBuckets(std::size_t count) {
    return static_cast<Node**>(std::calloc(count, sizeof(Node*)));
}

Node** CopyBuckets(const NodeHashTable& other) {
    Node** copy = AllocateBuckets(other.BucketCount());
    // Throws before the target is touched, so a failed assignment leaves the table as it was.
    if (!copy) throw std::bad_alloc();
    if (other.buckets) std::memcpy(copy, other.buckets, other.BucketCount() * sizeof(Node*));
    return copy;
}

}  // namespace

NodeHashTable::NodeHashTable() : buckets(AllocateBuckets(1)) {
    if (!buckets) throw std::bad_alloc();
}

NodeHashTable::NodeHashTable(const NodeHashTable& other) : buckets(CopyBuckets(other)), bits(other.bits) {}

NodeHashTable& NodeHashTable::operator=(const NodeHashTable& other) {
    if (this == &other) return *this;
    Node** copy = CopyBuckets(other);
    std::free(buckets);
    buckets = copy;
    bits = other.bits;
    // The remembered link pointed into the freed array; forgetting it keeps Remove from writing
    // there.
    Forget();
    return *this;
}

NodeHashTable::~NodeHashTable() { std::free(buckets); }

bool NodeHashTable::Resize(int newBits) {
    if (newBits > kMaxBits) newBits = kMaxBits;
    if (newBits < 0) newBits = 0;
    // An even count lets Hash give x and y the same number of bits: 9 becomes 8, which gives 256
    // buckets.
    newBits &= ~1;
    Node** fresh = AllocateBuckets(std::size_t{1} << newBits);
    if (!fresh) return false;
    std::free(buckets);
    buckets = fresh;
    bits = static_cast<std::uint8_t>(newBits);
    // Nodes chained in the old buckets drop out of the table, and their bucketNext fields are left
    // as they were.
    Forget();
    return true;
}

std::uint32_t NodeHashTable::Hash(std::int32_t x, std::int32_t y) const noexcept {
    const unsigned half = bits / 2u;
    // With bits 8, half is 4 and mask 15, so cell (21, 35) maps to 5 | 3 << 4 = 53; with bits 0
    // the mask is 0 and every cell lands in bucket 0.
    const std::uint32_t mask = (std::uint32_t{1} << half) - 1u;
    return (static_cast<std::uint32_t>(x) & mask) | ((static_cast<std::uint32_t>(y) & mask) << half);
}

int NodeHashTable::Insert(Node* node) noexcept {
    if (!node) return 0;
    Node** head = &buckets[Hash(node->x, node->y)];
    // A duplicate is judged by pointer, not by cell, so a second node for the same cell is
    // accepted.
    for (Node* n = *head; n; n = n->bucketNext)
        if (n == node) return 0;
    node->bucketNext = *head;
    *head = node;
    return 1;
}

Node* NodeHashTable::Find(std::int32_t x, std::int32_t y) noexcept {
    // Cleared first, so after a miss Remove answers 0.
    Forget();
    for (Node** link = &buckets[Hash(x, y)]; *link; link = &(*link)->bucketNext) {
        if ((*link)->x == x && (*link)->y == y) {
            lastFound_ = *link;
            // link is either the bucket slot or the bucketNext field of the node before, so Remove
            // can unlink by overwriting it in place.
            lastLink_ = link;
            return lastFound_;
        }
    }
    return nullptr;
}

int NodeHashTable::Remove() noexcept {
    if (!lastFound_) return 0;
    Node** link = lastLink_;
    if (*link != lastFound_) {
        // Something went in before the node since it was found: look again.
        link = &buckets[Hash(lastFound_->x, lastFound_->y)];
        while (*link && *link != lastFound_) link = &(*link)->bucketNext;
        if (!*link) {
            Forget();
            return 0;
        }
    }
    *link = lastFound_->bucketNext;
    lastFound_->bucketNext = nullptr;
    Forget();
    return 1;
}

std::int32_t NodeHashTable::Count() const noexcept {
    std::int32_t n = 0;
    // Visits every bucket, so the cost grows with 2^bits even when the table holds few nodes.
    for (Iterator it = begin(); it != end(); ++it) ++n;
    return n;
}

void NodeHashTable::Clear() noexcept {
    // Only used buckets are written, so the untouched pages of a large table
    // stay unmapped.
    const std::size_t count = BucketCount();
    for (std::size_t i = 0; i < count; ++i)
        if (buckets[i]) buckets[i] = nullptr;
    Forget();
}

void NodeHashTable::Release(NodeFactory& pool) noexcept {
    // One GiveBack per node suits a pool that only counts: n nodes lower nextFree by n.
    for (Iterator it = begin(); it != end(); ++it) pool.GiveBack();
    Clear();
}

NodeHashTable::Iterator::Iterator(const NodeHashTable* table, std::size_t bucket) noexcept
    : table_(table), bucket_(bucket), node_(nullptr) {
    // A start bucket of BucketCount leaves node_ null, which is how end() is built; operator==
    // compares only nodes, so any exhausted iterator equals end.
    if (bucket_ < table_->BucketCount()) {
        node_ = table_->buckets[bucket_];
        SkipEmpty();
    }
}

NodeHashTable::Iterator& NodeHashTable::Iterator::operator++() noexcept {
    if (node_) {
        node_ = node_->bucketNext;
        SkipEmpty();
    }
    return *this;
}

void NodeHashTable::Iterator::SkipEmpty() noexcept {
    const std::size_t count = table_->BucketCount();
    while (!node_ && ++bucket_ < count) node_ = table_->buckets[bucket_];
}
