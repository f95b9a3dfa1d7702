// A B*-tree floorplan over a benchmark's hard and soft blocks: an ordered binary tree whose
// nodes are the blocks, each at one of its leaf's shapes (a hard block as given or turned, a soft
// block at one of the shapes along its hyperbola). Packed, a left child lies right of its
// parent, touching it; a right child above it, at the same x; each block as low as the blocks
// packed before it allow (a contour of their tops). Every tree packs to a floorplan without
// overlaps, and every compacted-to-the-left-and-down floorplan has such a tree: unlike a
// slicing topology, it reaches floorplans that no sequence of cuts makes.
//
// A tree keeps: one root; each block in exactly one node; every link both ways (a node is its
// parent's left or right child exactly when its parent is that parent). Every move keeps them.
#ifndef FLOORPLAN_BSTAR_TREE_H_
#define FLOORPLAN_BSTAR_TREE_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "placement.h"
#include "shape_curve.h"

namespace floorplan {

constexpr int NO_NODE = -1;

struct bstar_node {
  block_number block = 0;
  std::size_t sides = 0;  // which of its leaf's sides it takes
  int parent = NO_NODE;
  int left = NO_NODE;   // packed right of this node, touching it
  int right = NO_NODE;  // packed above this node, at its x
};

class bstar_tree {
 public:
  // The blocks of `leaves` that have shapes, in number order, each at its first sides, node k's
  // children nodes 2k + 1 (left) and 2k + 2 (right).
  explicit bstar_tree(const std::vector<leaf_shapes>& leaves);
  // A tree of the nodes as given, for tests and tools that build one by hand.
  // REQUIRES: the nodes and `root` form a tree as the header says.
  bstar_tree(std::vector<bstar_node> nodes, int root) : nodes_(std::move(nodes)), root_(root) {}

  [[nodiscard]] const std::vector<bstar_node>& nodes() const { return nodes_; }
  [[nodiscard]] const bstar_node& operator[](int node) const { return nodes_[index(node)]; }
  [[nodiscard]] int root() const { return root_; }
  [[nodiscard]] int size() const { return static_cast<int>(nodes_.size()); }

  // Gives the block of `node` its sides number `sides` of its leaf.
  void set_sides(int node, std::size_t sides) { nodes_[index(node)].sides = sides; }
  // Exchanges the blocks (with their sides) of two nodes; the links stay.
  void swap_blocks(int first, int second);
  // Takes the block of `node` out of the tree and returns the node that now holds it, detached
  // from every other: while the node holding it has two children, the block changes places with
  // the block of one of them, the left when `draw` gives an even value, then the node's one
  // child, if any, takes its place.
  // REQUIRES: two nodes or more.
  int remove(int node, const draw_function& draw);
  // Puts the detached node `detached` as the left (or right) child of `target`, whose child on
  // that side, if any, becomes the same child of `detached`.
  // REQUIRES: `detached` returned by remove and not inserted since; `target` another node.
  void insert(int detached, int target, bool as_left);

 private:
  [[nodiscard]] static std::size_t index(int node) { return static_cast<std::size_t>(node); }
  // Makes `replacement` (possibly none) the child of `node`'s parent, or the root, in its place.
  void replace_in_parent(int node, int replacement);

  std::vector<bstar_node> nodes_;
  int root_ = NO_NODE;
};

// Where a packing put each node's block: its lower-left corner and its sides as placed, in
// double, as the shape curves search (a search packs every move, and an 80-bit sum costs twice
// as much); a placement takes them as they are, so what the search measured is what it reports.
struct packed_block {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The packing of a tree, with the room it reuses from one packing to the next.
class bstar_packing {
 public:
  // Packs `tree` over `leaves` (by block number): the place of every node, and the box they
  // take at the origin.
  // REQUIRES: one `leaves` (the same vector, unchanged) for every tree a packing packs: it
  // reads their sides once, in double.
  void pack(const bstar_tree& tree, const std::vector<leaf_shapes>& leaves);

  [[nodiscard]] const std::vector<packed_block>& at() const { return at_; }  // by node
  [[nodiscard]] const std::vector<int>& order() const { return order_; }     // pre-order
  [[nodiscard]] double width() const { return width_; }
  [[nodiscard]] double height() const { return height_; }

 private:
  // A stretch of the contour: from x0 to x1, the top of what lies there is y.
  struct segment {
    double x0;
    double x1;
    double y;
    int next;
  };
  // Lays a block of `width` by `height` at the x where segment `first` starts, as low as the
  // contour lets it, and makes `first` its own top. Returns its y.
  double lay(int first, double width, double height);
  // Reads the sides of every leaf, in double, into sides_.
  void read_sides(const std::vector<leaf_shapes>& leaves);

  const std::vector<leaf_shapes>* sides_read_ = nullptr;
  std::vector<std::size_t> first_sides_;          // by block: its first sides in sides_
  std::vector<std::pair<double, double>> sides_;  // width and height
  std::vector<packed_block> at_;
  std::vector<int> segment_of_;  // by node: the contour stretch its block made
  std::vector<segment> contour_;
  std::size_t segments_ = 0;  // of contour_ in use
  std::vector<int> pending_;
  std::vector<int> order_;
  double width_ = 0;
  double height_ = 0;
};

// The sides that `node` of `tree` takes.
const leaf_sides& sides_of(const bstar_tree& tree, int node,
                           const std::vector<leaf_shapes>& leaves);

// The packed tree as a placement: every block (numbered, in the tree's pre-order) where the
// packing put it, no cuts, its bounding box (the box the blocks take) and what it leaves as dead
// space.
placement placement_of(const bstar_tree& tree, const bstar_packing& packed,
                       const std::vector<leaf_shapes>& leaves);

// A tree of the blocks of `layout` (numbered placed modules, every block of `leaves` with shapes
// once) that packs them where they lie when they lie packed left and down as a tree packs them:
// from the block at the origin, each node's left child is the lowest block not yet in the tree
// that touches its right side, and its right child the lowest above it at its x. A block no such
// step reaches goes where its left side touches a node's right side or its x is a node's, else
// at the end of the root's row. Each block takes the sides of its leaf nearest its own.
// REQUIRES: `layout` places every block of `leaves` that has shapes, and no other.
bstar_tree tree_of_placement(const placement& layout, const std::vector<leaf_shapes>& leaves);

// `leaves` with, for each soft block of `layout` (numbered placed modules), the sides it takes
// there beside its leaf's own: a floorplan whose soft blocks were sized between their leaf's
// shapes reads back as a tree over these leaves that packs them as sized.
std::vector<leaf_shapes> leaves_with_sides_of(const placement& layout,
                                              std::vector<leaf_shapes> leaves);

}  // namespace floorplan

#endif  // FLOORPLAN_BSTAR_TREE_H_
