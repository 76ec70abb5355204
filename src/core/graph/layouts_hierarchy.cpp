// The hierarchical layout. Both passes walk the tree with their own stacks: a chain of nodes is as
// deep as it is long, and a call per level would overflow the thread's stack on large graphs.

#include "graph/layouts.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

int hierarchy_block_columns(int leaves) {
    if (leaves <= 0) return 0;
    // A long row of leaves would make the picture a thin strip no view can show readably: from nine
    // on they fill a block about twice as wide as high.
    const int square = static_cast<int>(std::ceil(std::sqrt(2.0 * leaves)));
    return std::max(std::min(leaves, 8), square);
}

namespace {

int block_rows(std::size_t leaves) {
    const int columns = hierarchy_block_columns(static_cast<int>(leaves));
    return columns == 0 ? 0 : static_cast<int>((static_cast<int>(leaves) + columns - 1) / columns);
}

// A node's width in columns: the largest of 5, the columns of the block of its leaf children on
// short links, and the summed widths of its other children.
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
            const double block = hierarchy_block_columns(static_cast<int>(frame.near_leaves));
            const double width = std::max({5.0, block, frame.deeper});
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

// The trees below the root's children side by side make a strip as wide as all of them: they are
// set on shelves instead, left to right and top to bottom in their order, the shelf width chosen so
// that the whole is about twice as wide as high (as a canvas is). Each tree keeps its own shape.
void shelve_trees(LayoutPositions& places, const std::vector<int>& top, double width, double gap) {
    struct Block {
        double left = std::numeric_limits<double>::infinity();
        double right = -std::numeric_limits<double>::infinity();
        double top = std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
        double width() const { return right - left; }
        double height() const { return bottom - top; }
    };
    std::vector<int> order;
    std::vector<int> block_of(places.size(), -1);
    std::vector<Block> blocks;
    for (std::size_t vertex = 0; vertex < places.size(); ++vertex) {
        if (!places[vertex] || top[vertex] < 0) continue;
        if (block_of[static_cast<std::size_t>(top[vertex])] < 0) {
            block_of[static_cast<std::size_t>(top[vertex])] = static_cast<int>(blocks.size());
            blocks.emplace_back();
            order.push_back(top[vertex]);
        }
    }
    if (blocks.size() < 2) return;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return places[static_cast<std::size_t>(a)]->x < places[static_cast<std::size_t>(b)]->x; });
    for (std::size_t vertex = 0; vertex < places.size(); ++vertex) {
        if (!places[vertex] || top[vertex] < 0) continue;
        Block& block = blocks[static_cast<std::size_t>(block_of[static_cast<std::size_t>(top[vertex])])];
        // A node takes a column and a gap around its place.
        block.left = std::min(block.left, places[vertex]->x - width / 2.0);
        block.right = std::max(block.right, places[vertex]->x + width / 2.0);
        block.top = std::min(block.top, places[vertex]->y - gap / 2.0);
        block.bottom = std::max(block.bottom, places[vertex]->y + gap / 2.0);
    }
    double first_top = std::numeric_limits<double>::infinity();
    double centre_x = 0.0;
    double total = 0.0;
    double widest = 0.0;
    {
        double left = std::numeric_limits<double>::infinity();
        double right = -std::numeric_limits<double>::infinity();
        for (const Block& block : blocks) {
            first_top = std::min(first_top, block.top);
            left = std::min(left, block.left);
            right = std::max(right, block.right);
            total += block.width();
            widest = std::max(widest, block.width());
        }
        centre_x = (left + right) / 2.0;
    }

    // Shelves for a shelf width: each shelf's blocks and its width and height.
    struct Shelf {
        std::vector<int> tops;
        double width = 0.0;
        double height = 0.0;
    };
    const auto shelve = [&](double limit) {
        std::vector<Shelf> shelves(1);
        for (int tree : order) {
            const Block& block = blocks[static_cast<std::size_t>(block_of[static_cast<std::size_t>(tree)])];
            if (!shelves.back().tops.empty() && shelves.back().width + block.width() > limit) shelves.emplace_back();
            Shelf& shelf = shelves.back();
            shelf.tops.push_back(tree);
            shelf.width += block.width();
            shelf.height = std::max(shelf.height, block.height());
        }
        return shelves;
    };
    constexpr double TARGET_ASPECT = 2.0;
    std::vector<Shelf> best;
    double best_score = std::numeric_limits<double>::infinity();
    // Shelf widths from the widest tree to all of them in one row, in small steps.
    for (double limit = widest;; limit *= 1.08) {
        std::vector<Shelf> shelves = shelve(limit);
        double shelves_width = 0.0;
        double shelves_height = 0.0;
        for (const Shelf& shelf : shelves) {
            shelves_width = std::max(shelves_width, shelf.width);
            shelves_height += shelf.height;
        }
        const double score = std::abs(std::log(shelves_width / shelves_height / TARGET_ASPECT));
        if (score < best_score) {
            best_score = score;
            best = std::move(shelves);
        }
        if (limit >= total) break;
    }

    std::vector<Position> shift(blocks.size());
    double y = first_top;
    for (const Shelf& shelf : best) {
        double x = centre_x - shelf.width / 2.0;
        for (int tree : shelf.tops) {
            const auto index = static_cast<std::size_t>(block_of[static_cast<std::size_t>(tree)]);
            shift[index] = Position{x - blocks[index].left, y - blocks[index].top};
            x += blocks[index].width();
        }
        y += shelf.height;
    }
    for (std::size_t vertex = 0; vertex < places.size(); ++vertex) {
        if (!places[vertex] || top[vertex] < 0) continue;
        const Position& by = shift[static_cast<std::size_t>(block_of[static_cast<std::size_t>(top[vertex])])];
        places[vertex] = Position{places[vertex]->x + by.x, places[vertex]->y + by.y};
    }
}

}  // namespace

LayoutPositions hierarchy_pos(const LayoutGraph& graph, double width, double gap, Position centre, bool shelves) {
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
        // Short-link children in rows one gap apart below the node, each row centred under it.
        const auto columns = static_cast<std::size_t>(hierarchy_block_columns(static_cast<int>(children.short_count)));
        for (std::size_t first = 0; first < children.short_count; first += columns) {
            const std::size_t in_row = std::min(columns, children.short_count - first);
            const double y = at.y + static_cast<double>(first / columns + 1) * gap;
            double start = at.x - static_cast<double>(in_row) * width / 2.0;
            for (std::size_t i = first; i < first + in_row; ++i) {
                places[static_cast<std::size_t>(children.ordered[i].vertex)] = Position{start + width / 2.0, y};
                start += width;
            }
        }
        // The others five gaps down, or below the block when it is deeper.
        const double long_rows = std::max(5, block_rows(children.short_count) + 1);
        double start = at.x - widths[static_cast<std::size_t>(vertex)] * width / 2.0;
        for (std::size_t i = children.short_count; i < children.ordered.size(); ++i) {
            const double span = widths[static_cast<std::size_t>(children.ordered[i].vertex)] * width;
            places[static_cast<std::size_t>(children.ordered[i].vertex)] =
                Position{start + span / 2.0, at.y + long_rows * gap};
            start += span;
        }
        return std::move(children.ordered);
    };

    const int root = walk.root();
    placed[static_cast<std::size_t>(root)] = 1;
    places[static_cast<std::size_t>(root)] = Position{centre.x, centre.y - widths[static_cast<std::size_t>(root)] * gap};
    // The root's child each node descends from.
    std::vector<int> top(walk.vertex_count(), -1);
    stack.push_back({root, place_children(root)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            stack.pop_back();
            continue;
        }
        const int child = frame.children[frame.next++].vertex;
        top[static_cast<std::size_t>(child)] = frame.vertex == root ? child : top[static_cast<std::size_t>(frame.vertex)];
        stack.push_back({child, place_children(child)});
    }

    places.pop_back();  // the virtual root
    top.pop_back();
    if (shelves) shelve_trees(places, top, width, gap);
    return places;
}

}  // namespace korval
