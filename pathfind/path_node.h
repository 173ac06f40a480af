// One node of the path search: a cell, its best known cost from the start, its
// place in the open list's order and its predecessor on that path.  Nodes come
// from the planner's pool (node_factory.h); the closed set chains them through
// bucketNext, so a node needs no memory of its own while the search runs.
#pragma once

#include <cstdint>

struct Node {
    Node* parent = nullptr;      // predecessor on the best known path; null for the start
    std::int32_t x = 0;
    std::int32_t y = 0;
    float f = 0.0f;              // ordering value in the open list
    float g = 0.0f;              // cost of the best known path from the start
    Node* bucketNext = nullptr;  // next node in the same closed-set bucket
};
