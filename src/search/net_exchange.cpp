#include "net_exchange.h"

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace floorplan {

namespace {

// The floorplan as a tree over the positions of the topology it was given: a cut's operands may
// be exchanged, and the blocks laid out again from any subtree's corner.
class exchange_tree {
 public:
  explicit exchange_tree(const placed_floorplan& placed)
      : given_(placed), nodes_(placed.topology.size()), work_(placed.layout) {
    const symbols& topology = placed.topology;
    std::size_t leaves = 0;
    for (std::size_t position = 0; position < topology.size(); ++position) {
      node& here = nodes_[position];
      here.start = position;
      if (is_cut_operator(topology[position])) {
        here.second = position - 1;
        here.first = nodes_[position - 1].start - 1;
        here.start = nodes_[here.first].start;
      } else {
        here.module = leaves++;
      }
    }
    assert(leaves == placed.layout.modules.size());
    std::size_t cut = 0;
    read_slots(root(), placed.layout.bounding_box, cut);
  }

  [[nodiscard]] std::size_t root() const { return nodes_.size() - 1; }
  [[nodiscard]] bool is_cut(std::size_t position) const {
    return is_cut_operator(given_.topology[position]);
  }
  // The placement as it now lies, its modules in the order of the topology given.
  [[nodiscard]] const placement& work() const { return work_; }

  // Exchanges the operands of the cut at `position`, or of every cut of the direction `cut`
  // within it, and lays its blocks out again. Done twice, it undoes itself.
  void exchange(std::size_t position) {
    std::swap(nodes_[position].first, nodes_[position].second);
    lay_out(position, nodes_[position].at);
  }
  void exchange_within(std::size_t position, symbol cut) {
    for (std::size_t k = nodes_[position].start; k <= position; ++k) {
      if (given_.topology[k] == cut) std::swap(nodes_[k].first, nodes_[k].second);
    }
    lay_out(position, nodes_[position].at);
  }

  // The floorplan as it now lies, its modules and cuts in its own topology's order.
  [[nodiscard]] placed_floorplan written() const {
    placed_floorplan result;
    result.layout.bounding_box = given_.layout.bounding_box;
    result.layout.dead_area = given_.layout.dead_area;
    write(root(), result);
    return result;
  }

 private:
  struct node {
    std::size_t start = 0;  // where its subtree starts in the topology given
    std::size_t first = 0;  // of a cut, its operands' positions, as they now lie
    std::size_t second = 0;
    std::size_t module = 0;  // of a leaf, its module's number in the placement given
    std::size_t cut = 0;     // of a cut, its number in the placement given
    rectangle slot;          // what its cut gives it, where it now lies
    corner at{0, 0};         // its slot's lower-left corner
  };

  // Notes the slots that each cut of the subtree at `position` gives its operands, the cuts
  // numbered in pre-order from `cut`.
  void read_slots(std::size_t position, const rectangle& slot, std::size_t& cut) {
    node& here = nodes_[position];
    here.slot = slot;
    here.at = {slot.x, slot.y};
    if (!is_cut(position)) return;
    here.cut = cut++;
    const placed_cut& placed = given_.layout.cuts[here.cut];
    read_slots(here.first, placed.first, cut);
    read_slots(here.second, placed.second, cut);
  }

  // Places the subtree at `position` from `at`: a cut's first operand at its corner, its second
  // beside the first's slot.
  void lay_out(std::size_t position, corner at) {
    node& here = nodes_[position];
    here.at = at;
    here.slot.x = at.x;
    here.slot.y = at.y;
    if (!is_cut(position)) {
      rectangle& shape = work_.modules[here.module].shape;
      shape.x = at.x;
      shape.y = at.y;
      return;
    }
    lay_out(here.first, at);
    const char cut = cut_character(given_.topology[position]);
    lay_out(here.second, second_operand_corner(cut, nodes_[here.first].slot));
  }

  // Appends the subtree at `position` to `result` in its topology's order.
  void write(std::size_t position, placed_floorplan& result) const {
    const node& here = nodes_[position];
    if (!is_cut(position)) {
      result.layout.modules.push_back(work_.modules[here.module]);
      result.topology.push_back(given_.topology[position]);
      return;
    }
    placed_cut placed = given_.layout.cuts[here.cut];
    placed.region.x = here.at.x;
    placed.region.y = here.at.y;
    placed.first = nodes_[here.first].slot;
    placed.second = nodes_[here.second].slot;
    result.layout.cuts.push_back(placed);
    write(here.first, result);
    write(here.second, result);
    result.topology.push_back(given_.topology[position]);
  }

  const placed_floorplan& given_;
  std::vector<node> nodes_;
  placement work_;
};

}  // namespace

placed_floorplan exchange_for_nets(const placed_floorplan& placed,
                                   const std::function<long double(const placement&)>& wirelength) {
  if (!placed.layout.unplaced.empty() || placed.layout.modules.empty()) return placed;
  exchange_tree tree(placed);
  long double length = wirelength(tree.work());
  bool changed = false;
  // Each move undoes itself: one that does not shorten the nets is made again.
  const auto keep_if_shorter = [&](const std::function<void()>& move) {
    move();
    const long double after = wirelength(tree.work());
    if (after < length * NET_EXCHANGE_GAIN) {
      length = after;
      changed = true;
      return true;
    }
    move();
    return false;
  };
  for (int round = 0; round < MOST_NET_EXCHANGE_ROUNDS; ++round) {
    bool shortened = false;
    for (std::size_t position = 0; position < placed.topology.size(); ++position) {
      if (!tree.is_cut(position)) continue;
      shortened |= keep_if_shorter([&] { tree.exchange(position); });
      for (const symbol cut : {SIDE_BY_SIDE_CUT, STACKED_CUT}) {
        shortened |= keep_if_shorter([&] { tree.exchange_within(position, cut); });
      }
    }
    if (!shortened) break;
  }
  return changed ? tree.written() : placed;
}

}  // namespace floorplan
