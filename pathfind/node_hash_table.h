// NodeHashTable: the planner's closed set, hashed on cell coordinates.
//
// The bucket of a cell takes the low bits/2 bits of x and of y side by side, so
// with 8 bits the grid folds into tiles of 16 x 16 cells and neighbouring
// cells never share a bucket.  Nodes are chained through their own bucketNext
// field; the table owns only the bucket array, never the nodes.  Find
// remembers where the node it returned hangs, so that Remove can unlink it
// without walking the chain again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pathfind/node_factory.h"
#include "pathfind/path_node.h"

class NodeHashTable {
public:
    static constexpr int kMaxBits = 24;

    // One bucket, bits 0.
    NodeHashTable();
    // The bucket array is copied; the nodes are shared with the original.
    NodeHashTable(const NodeHashTable& other);
    NodeHashTable& operator=(const NodeHashTable& other);
    virtual ~NodeHashTable();

    // 2^bits empty buckets in place of the old ones; bits above 24 count as
    // 24, below 0 as 0, and odd bits are rounded down to even.  False, with
    // the table unchanged, when the buckets cannot be allocated.
    bool Resize(int newBits);
    std::size_t BucketCount() const noexcept { return std::size_t{1} << bits; }

    std::uint32_t Hash(std::int32_t x, std::int32_t y) const noexcept;

    // The node becomes the head of its bucket's chain: 1.  0 for a null node
    // or one that is already in the chain.
    int Insert(Node* node) noexcept;
    // The node of cell (x, y), or null.
    Node* Find(std::int32_t x, std::int32_t y) noexcept;
    // Unlinks the node the last Find returned: 1, or 0 when there is none.
    int Remove() noexcept;

    std::int32_t Count() const noexcept;
    // Every bucket emptied; the nodes are untouched.
    void Clear() noexcept;
    // Every node given back to the pool (one step each), then Clear.
    void Release(NodeFactory& pool) noexcept;

    // Visits every node, bucket by bucket and along each chain.
    class Iterator {
    public:
        Iterator(const NodeHashTable* table, std::size_t bucket) noexcept;
        Node* operator*() const noexcept { return node_; }
        Iterator& operator++() noexcept;
        bool operator==(const Iterator& other) const noexcept { return node_ == other.node_; }

    private:
        void SkipEmpty() noexcept;
        const NodeHashTable* table_;
        std::size_t bucket_;
        Node* node_;
    };
    Iterator begin() const noexcept { return Iterator(this, 0); }
    Iterator end() const noexcept { return Iterator(this, BucketCount()); }

    Node** buckets = nullptr;
    std::uint8_t bits = 0;

private:
    void Forget() noexcept {
        lastFound_ = nullptr;
        lastLink_ = nullptr;
    }

    Node* lastFound_ = nullptr;   // what the last Find returned
    Node** lastLink_ = nullptr;   // the link that pointed at it then
};
