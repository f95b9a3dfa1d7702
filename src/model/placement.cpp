#include "placement.h"

#include <cstring>
#include <limits>

namespace floorplan {

namespace {

bool same_value(long double a, long double b) {
  return std::memcmp(&a, &b, std::numeric_limits<long double>::digits / 8 + 2) == 0;
}

struct slot_pair {
  int first = -1;  // a slot of the first operand's record; -1 when no pair wrote
  int second = -1;
};

// One evaluation of a cut's slot, replayed from `width` and `height` over the children's slot
// pairs in the evaluation's order and by its rule; returns the last pair that wrote the slot.
slot_pair replay(const tree& cut, long double& width, long double& height) {
  const node& first = *cut.left->block;
  const node& second = *cut.right->block;
  slot_pair last;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (first.x[i] == 0 || second.x[j] == 0) continue;
      if (offer_shape(width, height, combined_shape(cut.type, first, i, second, j))) last = {i, j};
    }
  }
  return last;
}

// The pair that last wrote the cut's slot. A cut below the root is evaluated once, from its
// empty slots. The root is evaluated again in the passes after the last cut, until an evaluation
// leaves it as it was; its last writer is the last of that evaluation.
slot_pair chosen_pair(const tree& cut, bool is_root) {
  long double width = 0;
  long double height = 0;
  slot_pair last = replay(cut, width, height);
  if (!is_root) return last;
  // Bounded as the evaluation's passes are: the expression has fewer than 128 characters.
  for (int pass = 0; pass < 128; ++pass) {
    const long double before_width = width;
    const long double before_height = height;
    const slot_pair again = replay(cut, width, height);
    if (again.first >= 0) last = again;
    if (same_value(width, before_width) && same_value(height, before_height)) break;
  }
  return last;
}

class placer {
 public:
  explicit placer(placement& result) : result_(result) {}

  // Places `vertex` in the shape of its record's slot `slot`, with its lower-left corner at
  // (x, y). Returns the rectangle it takes.
  rectangle place(const tree& vertex, int slot, long double x, long double y, bool is_root) {
    const rectangle shape{x, y, vertex.block->x[slot], vertex.block->y[slot]};
    if (!is_cut_operator(vertex.type)) {
      result_.modules.push_back({vertex.type, shape, slot, slot == 1});
      return shape;
    }
    const std::size_t index = result_.cuts.size();
    result_.cuts.push_back({vertex.type, vertex.level, shape, {}, {}});
    const slot_pair pair = shape.width == 0 ? slot_pair{} : chosen_pair(vertex, is_root);
    if (pair.first < 0) {
      leave_out(vertex);
      return shape;
    }
    const rectangle first = place(*vertex.left, pair.first, x, y, false);
    const corner at = second_operand_corner(vertex.type, first);
    const rectangle second = place(*vertex.right, pair.second, at.x, at.y, false);
    placed_cut& cut = result_.cuts[index];
    cut.first = first;
    cut.second = second;
    result_.dead_area += dead_area(cut);
    return shape;
  }

 private:
  void leave_out(const tree& vertex) {
    if (vertex.right == nullptr) return;
    if (!is_cut_operator(vertex.type)) {
      result_.unplaced += vertex.type;
      return;
    }
    leave_out(*vertex.left);
    leave_out(*vertex.right);
  }

  placement& result_;
};

}  // namespace

corner second_operand_corner(char cut, const rectangle& first) {
  if (cut == 'V') return {first.x + first.width, first.y};
  return {first.x, first.y + first.height};
}

long double dead_area(const placed_cut& cut) {
  return cut.region.width * cut.region.height - cut.first.width * cut.first.height -
         cut.second.width * cut.second.height;
}

long double placement::module_area() const {
  long double total = 0;
  for (const placed_module& module : modules) total += module.shape.width * module.shape.height;
  return total;
}

placement place_floorplan(const tree& root) {
  placement result;
  result.bounding_box = placer(result).place(root, 0, 0, 0, true);
  return result;
}

}  // namespace floorplan
