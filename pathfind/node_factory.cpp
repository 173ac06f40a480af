// The node pool: one array of separately allocated nodes and a counter.
#include "pathfind/node_factory.h"

#include <new>

NodeFactory::~NodeFactory() { Release(); }

// Deletes each node before the pointer array; until Reserve succeeds again, Take answers null.
void NodeFactory::Release() noexcept {
    if (nodes) {
        for (std::int32_t i = 0; i < capacity; ++i) delete nodes[i];
        delete[] nodes;
    }
    nodes = nullptr;
    capacity = 0;
    nextFree = 0;
}

int NodeFactory::Reserve(std::int32_t n) {
    // Checked before Release, so a bad count keeps the current pool.
    if (n <= 0) return 0;
    Release();
    Node** fresh = new (std::nothrow) Node*[static_cast<std::size_t>(n)];
    if (!fresh) return 0;
    for (std::int32_t i = 0; i < n; ++i) {
        fresh[i] = new (std::nothrow) Node;
        if (!fresh[i]) {
            // Frees only the nodes made so far; the old pool is already gone, so the factory stays
            // empty.
            for (std::int32_t k = 0; k < i; ++k) delete fresh[k];
            delete[] fresh;
            return 0;
        }
    }
    nodes = fresh;
    capacity = n;
    return 1;
}

Node* NodeFactory::Take() noexcept {
    if (!nodes || nextFree >= capacity) return nullptr;
    return nodes[nextFree++];
}

// It does not track which node comes back: after Take, Take, GiveBack, the next Take hands out
// nodes[1] again.
void NodeFactory::GiveBack() noexcept {
    if (nextFree > 0) --nextFree;
}
