#include "bstar_tree.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace floorplan {

namespace {

constexpr int NO_SEGMENT = -1;
// How near, as a share of its x, a stretch of the contour may start to a block's right side and
// still lie beside the block: far below any side, far above the rounding of a sum of sides.
constexpr double CONTOUR_HAIR = 1e-8;

}  // namespace

bstar_tree::bstar_tree(const std::vector<leaf_shapes>& leaves) {
  for (block_number number = 0; number < leaves.size(); ++number) {
    if (leaves[number].shapes.empty()) continue;
    bstar_node each;
    each.block = number;
    nodes_.push_back(each);
  }
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    const std::size_t left = 2 * k + 1;
    const std::size_t right = 2 * k + 2;
    if (left < nodes_.size()) {
      nodes_[k].left = static_cast<int>(left);
      nodes_[left].parent = static_cast<int>(k);
    }
    if (right < nodes_.size()) {
      nodes_[k].right = static_cast<int>(right);
      nodes_[right].parent = static_cast<int>(k);
    }
  }
  root_ = nodes_.empty() ? NO_NODE : 0;
}

void bstar_tree::swap_blocks(int first, int second) {
  bstar_node& one = nodes_[index(first)];
  bstar_node& other = nodes_[index(second)];
  std::swap(one.block, other.block);
  std::swap(one.sides, other.sides);
}

void bstar_tree::replace_in_parent(int node, int replacement) {
  const int parent = nodes_[index(node)].parent;
  if (replacement != NO_NODE) nodes_[index(replacement)].parent = parent;
  if (parent == NO_NODE) {
    root_ = replacement;
  } else if (nodes_[index(parent)].left == node) {
    nodes_[index(parent)].left = replacement;
  } else {
    nodes_[index(parent)].right = replacement;
  }
}

int bstar_tree::remove(int node, const draw_function& draw) {
  assert(size() >= 2);
  int at = node;
  while (nodes_[index(at)].left != NO_NODE && nodes_[index(at)].right != NO_NODE) {
    const int child = draw() % 2 == 0 ? nodes_[index(at)].left : nodes_[index(at)].right;
    swap_blocks(at, child);
    at = child;
  }
  bstar_node& leaving = nodes_[index(at)];
  replace_in_parent(at, leaving.left != NO_NODE ? leaving.left : leaving.right);
  leaving.parent = NO_NODE;
  leaving.left = NO_NODE;
  leaving.right = NO_NODE;
  return at;
}

void bstar_tree::insert(int detached, int target, bool as_left) {
  assert(detached != target);
  bstar_node& below = nodes_[index(detached)];
  bstar_node& above = nodes_[index(target)];
  int& slot = as_left ? above.left : above.right;
  const int child = slot;
  slot = detached;
  below.parent = target;
  (as_left ? below.left : below.right) = child;
  if (child != NO_NODE) nodes_[index(child)].parent = detached;
}

const leaf_sides& sides_of(const bstar_tree& tree, int node,
                           const std::vector<leaf_shapes>& leaves) {
  const bstar_node& each = tree[node];
  return leaves[each.block].sides[each.sides];
}

double bstar_packing::lay(int first, double width, double height) {
  segment& own = contour_[static_cast<std::size_t>(first)];
  const double x0 = own.x0;
  const double x1 = x0 + width;
  double top = own.y;
  // Sides summed along two rows of blocks meet a hair apart: a stretch that starts within a
  // hair of the block's end lies beside it, not under it.
  const double reach = x1 - x1 * CONTOUR_HAIR;
  // The stretches the block covers whole go; the one it covers in part keeps the rest.
  int next = own.next;
  while (next != NO_SEGMENT && contour_[static_cast<std::size_t>(next)].x0 < reach) {
    segment& covered = contour_[static_cast<std::size_t>(next)];
    top = std::max(top, covered.y);
    if (covered.x1 > x1) {
      covered.x0 = x1;
      break;
    }
    next = covered.next;
  }
  if (own.x1 > x1) {
    // The block is narrower than the stretch it starts on: the rest of it stays as it was. The
    // contour has room for it (one stretch more than the blocks), so `own` stays where it is.
    contour_[segments_] = {x1, own.x1, own.y, next};
    next = static_cast<int>(segments_++);
  }
  own.x1 = x1;
  own.y = top + height;
  own.next = next;
  return top;
}

void bstar_packing::read_sides(const std::vector<leaf_shapes>& leaves) {
  sides_read_ = &leaves;
  first_sides_.clear();
  sides_.clear();
  for (const leaf_shapes& leaf : leaves) {
    first_sides_.push_back(sides_.size());
    for (const leaf_sides& each : leaf.sides) {
      sides_.emplace_back(static_cast<double>(each.width), static_cast<double>(each.height));
    }
  }
}

void bstar_packing::pack(const bstar_tree& tree, const std::vector<leaf_shapes>& leaves) {
  if (sides_read_ != &leaves) read_sides(leaves);
  const auto count = static_cast<std::size_t>(tree.size());
  // Every entry is written below before it is read: no packing needs them cleared.
  at_.resize(count);
  segment_of_.resize(count);
  order_.resize(count);
  pending_.resize(count);
  contour_.resize(count + 1);
  contour_[0] = {0, HUGE_VAL, 0, NO_SEGMENT};
  segments_ = 1;
  width_ = 0;
  height_ = 0;
  std::size_t waiting = 0;
  std::size_t laid = 0;
  if (tree.root() != NO_NODE) pending_[waiting++] = tree.root();
  while (waiting > 0) {
    const int node = pending_[--waiting];
    const bstar_node& each = tree[node];
    // A left child starts where its parent's stretch ends, a right child where it starts: the
    // parent's stretch is still whole then, as the blocks of a left subtree all lie right of it.
    int first = 0;
    if (each.parent != NO_NODE) {
      const int parents = segment_of_[static_cast<std::size_t>(each.parent)];
      first = tree[each.parent].left == node ? contour_[static_cast<std::size_t>(parents)].next
                                             : parents;
    }
    const std::pair<double, double>& sides = sides_[first_sides_[each.block] + each.sides];
    packed_block& placed = at_[static_cast<std::size_t>(node)];
    placed.x = contour_[static_cast<std::size_t>(first)].x0;
    placed.width = sides.first;
    placed.height = sides.second;
    placed.y = lay(first, placed.width, placed.height);
    segment_of_[static_cast<std::size_t>(node)] = first;
    order_[laid++] = node;
    width_ = std::max(width_, placed.x + placed.width);
    height_ = std::max(height_, placed.y + placed.height);
    // The left subtree before the right one.
    if (each.right != NO_NODE) pending_[waiting++] = each.right;
    if (each.left != NO_NODE) pending_[waiting++] = each.left;
  }
}

namespace {

// The sides of `leaf` nearest `shape`'s, as they lie.
std::size_t nearest_sides(const leaf_shapes& leaf, const rectangle& shape) {
  std::size_t nearest = 0;
  long double least = HUGE_VALL;
  for (std::size_t k = 0; k < leaf.sides.size(); ++k) {
    const long double apart = std::fabs(leaf.sides[k].width - shape.width) +
                              std::fabs(leaf.sides[k].height - shape.height);
    if (apart < least) {
      least = apart;
      nearest = k;
    }
  }
  return nearest;
}

// A tree being read off a placement: a node for each module, in the placement's order, and
// which of them the tree holds so far.
struct tree_reading {
  const placement& layout;
  std::vector<bstar_node> nodes;
  std::vector<bool> in_tree;
  // Sums of sides reckoned in another order differ in their last bits.
  long double slack = 0;

  tree_reading(const placement& placed, const std::vector<leaf_shapes>& leaves)
      : layout(placed),
        nodes(placed.modules.size()),
        in_tree(placed.modules.size(), false),
        slack(1e-9L * (placed.bounding_box.width + placed.bounding_box.height)) {
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const placed_module& module = layout.modules[k];
      nodes[k].block = static_cast<block_number>(module.block);
      nodes[k].sides = nearest_sides(leaves[nodes[k].block], module.shape);
    }
  }

  [[nodiscard]] const rectangle& shape(std::size_t k) const { return layout.modules[k].shape; }
  [[nodiscard]] const rectangle& shape_of(int node) const {
    return shape(static_cast<std::size_t>(node));
  }

  // The node nearest the origin (the first of them), or none where there are none.
  [[nodiscard]] int nearest_origin() const {
    int root = NO_NODE;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const bool nearer =
          root == NO_NODE || shape(k).x + shape(k).y < shape_of(root).x + shape_of(root).y;
      if (nearer) root = static_cast<int>(k);
    }
    return root;
  }

  // Where the packing would lay node `k` after the nodes of `laid`: on the highest top among
  // them that it faces across x.
  [[nodiscard]] long double laid_height(std::size_t k, const std::vector<int>& laid) const {
    const rectangle& at = shape(k);
    long double height = 0;
    for (const int node : laid) {
      const rectangle& below = shape_of(node);
      if (below.x < at.x + at.width - slack && at.x < below.x + below.width - slack) {
        height = std::max(height, below.y + below.height);
      }
    }
    return height;
  }

  // The lowest node not in the tree at `x` whose bottom lies from `from` up to `to`, and that
  // the packing lays where it lies when it comes after the nodes of `laid`: a block resting on
  // one not laid yet would drop below its place.
  [[nodiscard]] int lowest_at(long double x, long double from, long double to,
                              const std::vector<int>& laid) const {
    int found = NO_NODE;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const rectangle& at = shape(k);
      if (in_tree[k] || std::fabs(at.x - x) > slack || at.y < from - slack || at.y > to) continue;
      if (found != NO_NODE && at.y >= shape_of(found).y) continue;
      if (std::fabs(laid_height(k, laid) - at.y) <= slack) found = static_cast<int>(k);
    }
    return found;
  }

  void link(int parent, int child, bool as_left) {
    (as_left ? nodes[static_cast<std::size_t>(parent)].left
             : nodes[static_cast<std::size_t>(parent)].right) = child;
    nodes[static_cast<std::size_t>(child)].parent = parent;
    in_tree[static_cast<std::size_t>(child)] = true;
  }

  // Grows the tree from `root` as the packing would place it, the nodes in the order laid
  // (`order`, the tree's pre-order). A node's right child is chosen once its left subtree is
  // whole, as the packing lays it then.
  void grow(int root, std::vector<int>& order) {
    in_tree[static_cast<std::size_t>(root)] = true;
    // Each node with whether its left child has been chosen.
    std::vector<std::pair<int, bool>> pending{{root, false}};
    order.push_back(root);
    while (!pending.empty()) {
      auto& [node, left_done] = pending.back();
      const rectangle& at = shape_of(node);
      const int parent = node;
      int child = NO_NODE;
      if (!left_done) {
        left_done = true;
        child = lowest_at(at.x + at.width, -HUGE_VALL, at.y + at.height - slack, order);
        if (child != NO_NODE) link(parent, child, true);
      } else {
        pending.pop_back();
        child = lowest_at(at.x, at.y + at.height, HUGE_VALL, order);
        if (child != NO_NODE) link(parent, child, false);
      }
      if (child == NO_NODE) continue;
      order.push_back(child);
      pending.emplace_back(child, false);
    }
  }

  // Links the node `k`, which no step reached: beside the last node of `order` whose right
  // side or x it shares (more of what it rests on is laid before it), else at the end of the
  // root's row.
  void attach(std::size_t k, int root, const std::vector<int>& order) {
    for (auto last = order.rbegin(); last != order.rend(); ++last) {
      const int node = *last;
      const bstar_node& each = nodes[static_cast<std::size_t>(node)];
      const rectangle& at = shape_of(node);
      if (each.left == NO_NODE && std::fabs(at.x + at.width - shape(k).x) <= slack) {
        link(node, static_cast<int>(k), true);
        return;
      }
      if (each.right == NO_NODE && std::fabs(at.x - shape(k).x) <= slack) {
        link(node, static_cast<int>(k), false);
        return;
      }
    }
    int parent = root;
    while (nodes[static_cast<std::size_t>(parent)].left != NO_NODE) {
      parent = nodes[static_cast<std::size_t>(parent)].left;
    }
    link(parent, static_cast<int>(k), true);
  }
};

}  // namespace

bstar_tree tree_of_placement(const placement& layout, const std::vector<leaf_shapes>& leaves) {
  tree_reading reading(layout, leaves);
  const int root = reading.nearest_origin();
  if (root == NO_NODE) return {std::move(reading.nodes), root};
  std::vector<int> order;
  reading.grow(root, order);
  // The blocks no step reached, from the left.
  for (std::size_t k = 0; k < reading.nodes.size(); ++k) {
    if (reading.in_tree[k]) continue;
    reading.attach(k, root, order);
    order.push_back(static_cast<int>(k));
  }
  return {std::move(reading.nodes), root};
}

std::vector<leaf_shapes> leaves_with_sides_of(const placement& layout,
                                              std::vector<leaf_shapes> leaves) {
  for (const placed_module& module : layout.modules) {
    leaf_shapes& leaf = leaves[static_cast<block_number>(module.block)];
    if (leaf.soft()) leaf.sides.push_back({module.shape.width, module.shape.height, module.turned});
  }
  return leaves;
}

placement placement_of(const bstar_tree& tree, const bstar_packing& packed,
                       const std::vector<leaf_shapes>& leaves) {
  placement layout;
  layout.bounding_box = {0, 0, static_cast<long double>(packed.width()),
                         static_cast<long double>(packed.height())};
  long double blocks_area = 0;
  for (const int node : packed.order()) {
    const packed_block& at = packed.at()[static_cast<std::size_t>(node)];
    placed_module module;
    module.shape = {static_cast<long double>(at.x), static_cast<long double>(at.y),
                    static_cast<long double>(at.width), static_cast<long double>(at.height)};
    module.turned = sides_of(tree, node, leaves).turned;
    module.orientation = module.turned ? 1 : 0;
    module.block = static_cast<int>(tree[node].block);
    layout.modules.push_back(module);
    blocks_area += module.shape.width * module.shape.height;
  }
  layout.dead_area = layout.bounding_box.width * layout.bounding_box.height - blocks_area;
  return layout;
}

}  // namespace floorplan
