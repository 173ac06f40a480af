// NodeFactory: the planner's pool of preallocated nodes.  Set-up allocates
// every node the search may need, so the search itself never allocates:
// nodes are handed out in index order and giving one back only lowers the
// counter, which is all the planner needs because it returns its nodes all at
// once when a search ends.
#pragma once

#include <cstdint>

#include "pathfind/path_node.h"

class NodeFactory {
public:
    NodeFactory() = default;
    virtual ~NodeFactory();
    NodeFactory(const NodeFactory&) = delete;
    NodeFactory& operator=(const NodeFactory&) = delete;

    // A fresh pool of n nodes, the old nodes deleted: 1.  n of 0 or less keeps
    // the current pool and answers 0; so does a pool that cannot be allocated,
    // which leaves the factory empty.
    int Reserve(std::int32_t n);
    // The next node in index order, or null when the pool is used up.
    Node* Take() noexcept;
    // One node given back: nextFree steps down, never below 0.
    void GiveBack() noexcept;

    std::int32_t capacity = 0;
    Node** nodes = nullptr;      // each node allocated on its own
    std::int32_t nextFree = 0;   // index of the next node to hand out

private:
    void Release() noexcept;
};
