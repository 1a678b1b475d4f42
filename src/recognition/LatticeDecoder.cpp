/*
 * Finds up to five readings of a line by treating each item's candidates as nodes in a
 * left-to-right lattice. Items are grouped into positions by their right edges, and each candidate
 * links back to all candidates of the nearest earlier position that ends before its left edge, or
 * else to the start node. A forward pass over the positions, in order, gives each node the mean
 * score of its best path from the start and prunes each position to ten incoming links. A backward
 * best-first search from the end node then collects complete paths, which are returned sorted by
 * mean candidate score.
 */
#include "recognition/LatticeDecoder.h"

#include <algorithm>
#include <limits>
#include <list>

namespace lumigrab::ocr {

namespace {

// The limit applies to all links into one position together, not to each node.
constexpr int kLinksKept = 10;
constexpr std::size_t kPathsWanted = 5;
// Start and end use negative sentinels, so they never index atPosition.
constexpr int kStartPosition = -1;
constexpr int kEndPosition = -2;

struct Node;

struct Link {
    Node* source;
    Node* target;
    double score = 0;
};

// accumulated and count describe the node's best incoming path: the mean of its candidate scores
// and the number of nodes it covers, with the start counting as zero.
struct Node {
    cv::Rect rect;
    int position = 0;
    std::string text;
    double score = 0;
    int predecessor = kStartPosition;
    double accumulated = 0;
    int count = 0;
    Link* best = nullptr;
    std::vector<Link*> incoming;
};

int RightEdge(const LatticeItem& item) {
    return item.rect.x + item.rect.width - 1;
}

// nodes grow at the front as the search walks back. sum holds the scores of the nodes already
// expanded, and priority adds the front node's forward mean to that sum.
struct Path {
    std::vector<Node*> nodes;  // front first
    double sum = 0;
    double priority = 0;

    int CharacterNodes() const {
        return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const Node* n) {
            return n->position != kStartPosition && n->position != kEndPosition;
        }));
    }
};

}  // namespace

std::vector<LatticePath> DecodeLattice(std::vector<LatticeItem> items) {
    if (items.empty())
        return {};
    for (LatticeItem& item : items) {
        for (LatticeCandidate& candidate : item.candidates)
            candidate.score *= 10;
    }
    // The stable sort keeps input order among items that share a right edge.
    std::stable_sort(items.begin(), items.end(), [](const LatticeItem& a, const LatticeItem& b) {
        return RightEdge(a) < RightEdge(b);
    });
    // Positions: one per distinct right edge, left to right.
    std::vector<int> positionOf(items.size());
    std::vector<int> rightOfPosition;
    // For example, right edges 9, 9 and 19 give positions 0, 0 and 1.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (rightOfPosition.empty() || rightOfPosition.back() != RightEdge(items[i]))
            rightOfPosition.push_back(RightEdge(items[i]));
        positionOf[i] = static_cast<int>(rightOfPosition.size()) - 1;
    }
    const int positions = static_cast<int>(rightOfPosition.size());
    int leftmost = items.front().rect.x;
    for (const LatticeItem& item : items)
        leftmost = std::min(leftmost, item.rect.x);

    // Nodes (stable addresses) and the position each one follows.
    std::list<Node> storage;
    Node& start = storage.emplace_back();
    start.position = kStartPosition;
    start.text = "<s>";
    std::vector<std::vector<Node*>> atPosition(positions);
    for (std::size_t i = 0; i < items.size(); ++i) {
        int predecessor = kStartPosition;
        // Scans leftward for the nearest position ending before the item starts and right of the
        // leftmost x. An item at the leftmost x, or with no such position, attaches to the start
        // node, so it still has an incoming link.
        if (items[i].rect.x != leftmost) {
            for (int p = positionOf[i] - 1; p >= 0; --p) {
                if (rightOfPosition[p] < items[i].rect.x && rightOfPosition[p] > leftmost) {
                    predecessor = p;
                    break;
                }
            }
        }
        for (const LatticeCandidate& candidate : items[i].candidates) {
            Node& node = storage.emplace_back();
            node.position = positionOf[i];
            node.text = candidate.text;
            node.score = candidate.score;
            node.predecessor = predecessor;
            node.rect = items[i].rect;
            atPosition[positionOf[i]].push_back(&node);
        }
    }
    Node& end = storage.emplace_back();
    end.position = kEndPosition;
    end.text = "</s>";
    // Only nodes at the rightmost position link to the end.
    end.predecessor = positions - 1;

    std::list<Link> links;
    auto connect = [&](Node& target) {
        const std::vector<Node*> sources = target.predecessor == kStartPosition
                                               ? std::vector<Node*>{&start}
                                               : atPosition[target.predecessor];
        for (Node* source : sources)
            target.incoming.push_back(&links.emplace_back(Link{source, &target}));
    };
    for (std::vector<Node*>& nodes : atPosition) {
        for (Node* node : nodes)
            connect(*node);
    }
    connect(end);

    // Forward pass: the ten best links into each position stay.
    auto forward = [](const std::vector<Node*>& nodes) {
        std::vector<Link*> all;
        for (Node* node : nodes) {
            for (Link* link : node->incoming) {
                const Node& source = *link->source;
                // The source's mean is extended by this node's score. For example, with count 2,
                // accumulated 7 and node score 4, the link scores (2*7+4)/3 = 6. A link from the
                // start scores just the node's own score.
                link->score =
                    (source.count * source.accumulated + node->score) / (source.count + 1);
                all.push_back(link);
            }
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const Link* a, const Link* b) { return a->score > b->score; });
        // Pruning is done per position: a node may lose all its incoming links to better nodes at
        // the same position.
        if (all.size() > static_cast<std::size_t>(kLinksKept))
            all.resize(kLinksKept);
        for (Node* node : nodes) {
            std::erase_if(node->incoming, [&all](Link* link) {
                return std::find(all.begin(), all.end(), link) == all.end();
            });
            node->best = nullptr;
            for (Link* link : node->incoming) {
                if (node->best == nullptr || link->score > node->best->score)
                    node->best = link;
            }
            if (node->best != nullptr) {
                node->accumulated = node->best->score;
                node->count = node->best->source->count + 1;
            } else {
                // A node left without links gets the lowest value, so partial paths ending at it
                // rank last. Expanding such a node adds nothing, so those paths disappear.
                node->accumulated = std::numeric_limits<double>::lowest();
            }
        }
    };
    // Predecessors always lie at lower positions, so processing positions left to right finalizes
    // every source's accumulated and count before they are used.
    for (const std::vector<Node*>& nodes : atPosition)
        forward(nodes);
    forward({&end});

    // Backward best-first search from the end node.
    std::vector<Path> partial = {Path{{&end}, 0.0, end.accumulated}};
    std::vector<Path> complete;
    while (!partial.empty() && complete.size() < kPathsWanted) {
        const auto chosen =
            std::max_element(partial.begin(), partial.end(),
                             [](const Path& a, const Path& b) { return a.priority < b.priority; });
        const Path expanded = *chosen;
        partial.erase(chosen);
        Node* first = expanded.nodes.front();
        for (Link* link : first->incoming) {
            Path longer;
            longer.nodes.reserve(expanded.nodes.size() + 1);
            longer.nodes.push_back(link->source);
            longer.nodes.insert(longer.nodes.end(), expanded.nodes.begin(), expanded.nodes.end());
            // Each expansion adds the score of the node just left. The start's score is never
            // added, so a complete path's sum is the total of its character nodes' scores.
            longer.sum = expanded.sum + first->score;
            longer.priority = longer.sum + link->source->accumulated;
            partial.push_back(std::move(longer));
        }
        for (auto it = partial.begin(); it != partial.end();) {
            if (it->nodes.front() == &start) {
                complete.push_back(std::move(*it));
                it = partial.erase(it);
            } else {
                ++it;
            }
        }
        // Dividing by the number of character nodes lets paths of different lengths compare per
        // character.
        auto rank = [](const Path& path) {
            const int n = path.CharacterNodes();
            return n > 0 ? path.priority / n : path.priority;
        };
        std::stable_sort(partial.begin(), partial.end(),
                         [&rank](const Path& a, const Path& b) { return rank(a) > rank(b); });
        // The beam shrinks as complete paths fill up. Once five are complete, room is zero and the
        // loop ends.
        const std::size_t room =
            complete.size() < kPathsWanted ? kPathsWanted - complete.size() : 0;
        if (partial.size() > room)
            partial.resize(room);
    }

    std::vector<LatticePath> result;
    for (const Path& path : complete) {
        LatticePath reading;
        const int n = path.CharacterNodes();
        // A path with no character nodes scores 0.
        reading.score = n > 0 ? path.sum / n : 0.0;
        for (const Node* node : path.nodes) {
            if (node->position != kStartPosition && node->position != kEndPosition) {
                reading.text += node->text;
                reading.pieces.push_back(node->text);
                reading.rects.push_back(node->rect);
            }
        }
        result.push_back(std::move(reading));
    }
    // The final order is by mean score, not by the order in which the search completed the paths.
    std::stable_sort(result.begin(), result.end(),
                     [](const LatticePath& a, const LatticePath& b) { return a.score > b.score; });
    return result;
}

}  // namespace lumigrab::ocr
