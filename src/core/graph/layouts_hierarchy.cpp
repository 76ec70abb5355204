// The hierarchical layout. Both passes walk the tree with their own stacks: a chain of nodes is as
// deep as it is long, and a call per level would overflow the thread's stack on large graphs.

#include "graph/layouts.h"

#include <algorithm>

namespace korval {

namespace {

// The tree's view of a layout graph: the real vertices, then the virtual root.
class HierarchyWalk {
public:
    explicit HierarchyWalk(const LayoutGraph& graph) : m_graph(graph), m_root(graph.size()) {
        if (graph.neighbors.empty()) build_neighbors_from_edges();
        for (int vertex : graph.root_links)
            if (vertex >= 0 && vertex < m_root) m_root_neighbors.push_back({vertex, LONG_LINK_WEIGHT});
        m_mark.assign(static_cast<std::size_t>(m_root) + 1, 0);
    }

    int root() const { return m_root; }
    std::size_t vertex_count() const { return static_cast<std::size_t>(m_root) + 1; }

    struct Children {
        std::vector<LayoutNeighbor> ordered;  // short links first, then long ones, each in key order
        std::size_t short_count = 0;
    };

    // The neighbours of `vertex` not yet flagged in `taken`, flagged now, in placing order. Each is
    // ordered by the sorted names of itself and of its fellow children that are its neighbours, then
    // by its own name.
    Children take_children(int vertex, std::vector<char>& taken) {
        Children children;
        for (const LayoutNeighbor& neighbor : neighbors(vertex)) {
            auto& flag = taken[static_cast<std::size_t>(neighbor.vertex)];
            if (flag || neighbor.vertex == vertex) continue;
            flag = 1;
            children.ordered.push_back(neighbor);
        }
        if (children.ordered.empty()) return children;

        ++m_stamp;
        for (const LayoutNeighbor& child : children.ordered) m_mark[static_cast<std::size_t>(child.vertex)] = m_stamp;
        struct Keyed {
            QStringList key;
            LayoutNeighbor child;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(children.ordered.size());
        for (const LayoutNeighbor& child : children.ordered) {
            QStringList key{name(child.vertex)};
            for (const LayoutNeighbor& other : neighbors(child.vertex))
                if (other.vertex != child.vertex && m_mark[static_cast<std::size_t>(other.vertex)] == m_stamp)
                    key.push_back(name(other.vertex));
            std::sort(key.begin(), key.end());
            keyed.push_back({std::move(key), child});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            const bool a_short = is_short(a.child);
            if (a_short != is_short(b.child)) return a_short;
            if (a.key != b.key) return a.key < b.key;
            return name(a.child.vertex) < name(b.child.vertex);
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            children.ordered[i] = keyed[i].child;
            if (is_short(keyed[i].child)) ++children.short_count;
        }
        return children;
    }

    static bool is_short(const LayoutNeighbor& link) { return link.weight != LONG_LINK_WEIGHT; }

private:
    const std::vector<LayoutNeighbor>& neighbors(int vertex) const {
        if (vertex == m_root) return m_root_neighbors;
        const auto& lists = m_graph.neighbors.empty() ? m_own_neighbors : m_graph.neighbors;
        static const std::vector<LayoutNeighbor> none;
        return static_cast<std::size_t>(vertex) < lists.size() ? lists[static_cast<std::size_t>(vertex)] : none;
    }

    QString name(int vertex) const { return m_graph.names[vertex]; }

    void build_neighbors_from_edges() {
        m_own_neighbors.assign(static_cast<std::size_t>(m_root), {});
        for (const LayoutEdge& edge : m_graph.edges) {
            if (edge.first == edge.second || edge.first < 0 || edge.second < 0 || edge.first >= m_root ||
                edge.second >= m_root)
                continue;
            m_own_neighbors[static_cast<std::size_t>(edge.first)].push_back({edge.second, edge.weight});
            m_own_neighbors[static_cast<std::size_t>(edge.second)].push_back({edge.first, edge.weight});
        }
        for (auto& list : m_own_neighbors)
            std::sort(list.begin(), list.end(),
                      [](const LayoutNeighbor& a, const LayoutNeighbor& b) { return a.vertex < b.vertex; });
    }

    const LayoutGraph& m_graph;
    int m_root;
    std::vector<LayoutNeighbor> m_root_neighbors;
    std::vector<std::vector<LayoutNeighbor>> m_own_neighbors;
    std::vector<unsigned> m_mark;
    unsigned m_stamp = 0;
};

// A node's width in columns: the largest of 5, its leaf children on short links, and the summed
// widths of its other children.
std::vector<double> hierarchy_widths(HierarchyWalk& walk) {
    std::vector<double> widths(walk.vertex_count(), 0.0);
    std::vector<char> taken(walk.vertex_count(), 0);
    struct Frame {
        int vertex;
        HierarchyWalk::Children children;
        std::size_t next = 0;
        double near_leaves = 0.0;
        double deeper = 0.0;
    };
    std::vector<Frame> stack;
    taken[static_cast<std::size_t>(walk.root())] = 1;
    stack.push_back({walk.root(), walk.take_children(walk.root(), taken)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.ordered.size()) {
            const double width = std::max({5.0, frame.near_leaves, frame.deeper});
            widths[static_cast<std::size_t>(frame.vertex)] = width;
            stack.pop_back();
            if (!stack.empty()) stack.back().deeper += width;
            continue;
        }
        const LayoutNeighbor child = frame.children.ordered[frame.next++];
        HierarchyWalk::Children grandchildren = walk.take_children(child.vertex, taken);
        if (!grandchildren.ordered.empty() || !HierarchyWalk::is_short(child))
            stack.push_back({child.vertex, std::move(grandchildren)});  // `frame` is not used after this
        else
            frame.near_leaves += 1.0;
    }
    return widths;
}

}  // namespace

LayoutPositions hierarchy_pos(const LayoutGraph& graph, double width, double gap, Position centre) {
    HierarchyWalk walk(graph);
    const std::vector<double> widths = hierarchy_widths(walk);
    std::vector<std::optional<Position>> places(walk.vertex_count());
    std::vector<char> placed(walk.vertex_count(), 0);

    struct Frame {
        int vertex;
        std::vector<LayoutNeighbor> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    // Places the children of a placed node and returns them in the order they are descended into.
    const auto place_children = [&](int vertex) {
        HierarchyWalk::Children children = walk.take_children(vertex, placed);
        const Position at = *places[static_cast<std::size_t>(vertex)];
        double start = at.x - static_cast<double>(children.short_count) * width / 2.0;
        for (std::size_t i = 0; i < children.short_count; ++i) {
            places[static_cast<std::size_t>(children.ordered[i].vertex)] = Position{start + width / 2.0, at.y + gap};
            start += width;
        }
        start = at.x - widths[static_cast<std::size_t>(vertex)] * width / 2.0;
        for (std::size_t i = children.short_count; i < children.ordered.size(); ++i) {
            const double span = widths[static_cast<std::size_t>(children.ordered[i].vertex)] * width;
            places[static_cast<std::size_t>(children.ordered[i].vertex)] =
                Position{start + span / 2.0, at.y + 5.0 * gap};
            start += span;
        }
        return std::move(children.ordered);
    };

    const int root = walk.root();
    placed[static_cast<std::size_t>(root)] = 1;
    places[static_cast<std::size_t>(root)] = Position{centre.x, centre.y - widths[static_cast<std::size_t>(root)] * gap};
    stack.push_back({root, place_children(root)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            stack.pop_back();
            continue;
        }
        const int child = frame.children[frame.next++].vertex;
        stack.push_back({child, place_children(child)});
    }

    places.pop_back();  // the virtual root
    return places;
}

}  // namespace korval
