#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <vector>

#include "world/Circle.h"
#include "world/RouteEstimate.h"

namespace Vantorin {

// How a route search walks its graph.
struct RouteRules {
    // A region's links are walked in ascending order of cost; the first one
    // that costs more than this ends the walk.
    float reach = std::numeric_limits<float>::infinity();
    // The search nodes the search may keep (the start needs none); a search
    // that needs one more fails.
    int poolNodes = INT_MAX;
    RouteEstimate estimate;
};

// What a route search found and what it took.
struct RouteStats {
    bool found = false;
    // The route's cost, the sum of its links' costs.
    float cost = 0.0f;
    // Search nodes kept, one per region reached, the start's excluded.
    int nodesUsed = 0;
    // Regions whose links were walked (one walked again counts again).
    int expanded = 0;
    // The search failed for want of a pool node.
    bool poolRanDry = false;
};

// The search node of each region reached: open addressing over one block,
// doubled when half full.
template <class Node>
class RouteNodeIndex {
public:
    // Most searches reach a few dozen regions: room for them from the start.
    static constexpr size_t kFirstNodes = 32;

    RouteNodeIndex() : slots_(kFirstSlots, Slot{Node(), -1}) {}

    // The node stored for `key`, or -1.
    int Find(const Node& key) const {
        for (size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.node < 0) return -1;
            if (slot.key == key) return slot.node;
        }
    }

    // `key` must not be stored yet.
    void Add(const Node& key, int node) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        size_t at = Home(key);
        while (slots_[at].node >= 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = Slot{key, node};
        ++count_;
    }

private:
    static constexpr size_t kFirstSlots = 2 * kFirstNodes;

    struct Slot {
        Node key;
        int node;
    };

    size_t Home(const Node& key) const {
        // Pointers are aligned: the multiply spreads their high bits down.
        const unsigned long long mixed =
            (unsigned long long)(std::hash<Node>()(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> 32) & (slots_.size() - 1);
    }

    void Grow() {
        std::vector<Slot> old(slots_.size() * 2, Slot{Node(), -1});
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.node >= 0) Add(slot.key, slot.node);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// The cheapest route from `start` to `goal` over a graph with links of
// non-negative cost: A* with `rules.estimate`, which must never overestimate
// the cost of a route to the goal (the goal's own estimate is 0). Regions are taken from the open
// set in order of estimated total cost (equal totals in the order they were reached); the goal ends
// the search when it is taken, so its own links cost nothing. Each region reached takes one search
// node; one reached more cheaply than before is opened again, even after its links were walked.
// `route` receives the regions from the start to the goal (only the start
// when they are equal), or is emptied when there is no route or the pool ran
// dry.
//
// The graph provides:
//   using Node = ...;                 // hashable and comparable, copied freely
//   Circle CircleOf(Node) const;      // for the estimate
//   template <class Visit> void ForEachLink(Node, Visit) const;
//       // calls visit(float cost, Node to) in ascending order of cost
//       // until it returns false
template <class Graph>
RouteStats SearchRoute(const Graph& graph, typename Graph::Node start, typename Graph::Node goal,
                       const RouteRules& rules, std::vector<typename Graph::Node>& route) {
    using Node = typename Graph::Node;
    RouteStats stats;
    route.clear();
    if (start == goal) {
        stats.found = true;
        route.push_back(start);
        return stats;
    }

    // One per region reached; a region reached more cheaply takes its new
    // parent and cost in place.
    struct SearchNode {
        int parent;
        Node node;
        float g;
        float h;
        // The open entry that stands for the node; older ones are stale.
        int entry;
    };
    struct OpenEntry {
        float f;
        int order;
        int node;
    };
    // A heap whose top is the smallest total, the earliest entered on ties.
    const auto later = [](const OpenEntry& a, const OpenEntry& b) {
        return a.f > b.f || (a.f == b.f && a.order > b.order);
    };

    const Circle goalCircle = graph.CircleOf(goal);
    std::vector<SearchNode> nodes;
    nodes.reserve(RouteNodeIndex<Node>::kFirstNodes);
    RouteNodeIndex<Node> nodeOf;
    std::vector<OpenEntry> open;
    open.reserve(RouteNodeIndex<Node>::kFirstNodes);
    int entries = 0;
    const float startEstimate = rules.estimate(graph.CircleOf(start), goalCircle);
    nodes.push_back({-1, start, 0.0f, startEstimate, entries});
    nodeOf.Add(start, 0);
    open.push_back({startEstimate, entries++, 0});

    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const OpenEntry taken = open.back();
        open.pop_back();
        if (nodes[size_t(taken.node)].entry != taken.order) continue;
        const SearchNode current = nodes[size_t(taken.node)];
        if (current.node == goal) {
            stats.found = true;
            stats.cost = current.g;
            for (int at = taken.node; at >= 0; at = nodes[size_t(at)].parent)
                route.push_back(nodes[size_t(at)].node);
            std::reverse(route.begin(), route.end());
            return stats;
        }
        ++stats.expanded;
        graph.ForEachLink(current.node, [&](float cost, Node to) {
            // Also ends the walk at a NaN cost.
            if (!(cost <= rules.reach)) return false;
            const float g = current.g + cost;
            int index = nodeOf.Find(to);
            if (index < 0) {
                if (stats.nodesUsed >= rules.poolNodes) {
                    stats.poolRanDry = true;
                    return false;
                }
                ++stats.nodesUsed;
                index = int(nodes.size());
                nodeOf.Add(to, index);
                const float h = to == goal ? 0.0f : rules.estimate(graph.CircleOf(to), goalCircle);
                nodes.push_back({taken.node, to, g, h, entries});
            } else {
                SearchNode& known = nodes[size_t(index)];
                if (!(g < known.g)) return true;
                known.parent = taken.node;
                known.g = g;
                known.entry = entries;
            }
            open.push_back({g + nodes[size_t(index)].h, entries++, index});
            std::push_heap(open.begin(), open.end(), later);
            return true;
        });
        if (stats.poolRanDry) return stats;
    }
    return stats;
}

}  // namespace Vantorin
