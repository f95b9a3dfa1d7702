// Shape curves of a slicing floorplan: for every vertex of a topology, every shape (width and
// height) that no other shape of its combinations beats in both dimensions, each module in both
// orientations. Each curve is kept in increasing width, so decreasing height, and a cut's curve
// comes from its operands' in time linear in their lengths. The floorplan's cost is the least
// area of a root shape whose aspect ratio lies within the bounds; when none does, the least
// area times a penalty that grows with the distance from the bound.
//
// Curves may also take each cut either way, side by side or stacked, whatever its operator:
// then a curve holds the shapes of every choice of its cuts' directions that no other beats,
// and the choice behind the chosen shape is read back as a topology.
//
// A topology is a sequence of symbols (see topology.h): each leaf the number of a leaf of the
// curves, which are held by number, so any number of blocks with any names can be evaluated.
//
// The curves hold their shapes in double, which a search evaluates faster than long double; the
// cost is reckoned in long double from the root's shape, and the placement puts each leaf in its
// own sides as given.
//
// shape_curves is the evaluation of topologies, whole or incremental (from the one it keeps,
// whose curves it takes for every subtree that a move leaves alone), with the bound above which
// it gives up. It composes the parts that do the rest: the leaves (shape_leaves.h), the walks
// that combine two curves (curve_walks.h), the cells that hold the cuts' curves (curve_store.h),
// the cost of a root curve (root_cost.h) and the placement of a chosen root shape
// (curve_placement.h).
#ifndef FLOORPLAN_SHAPE_CURVE_H_
#define FLOORPLAN_SHAPE_CURVE_H_

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "curve_placement.h"
#include "curve_store.h"
#include "curve_vertex.h"
#include "floorplan.h"
#include "give_up_bound.h"
#include "placement.h"
#include "root_cost.h"
#include "shape_leaves.h"
#include "shape_limits.h"
#include "topology.h"

namespace floorplan {

// How curves take a topology's cuts: each as its operator says, or each either way.
enum class cut_ways { as_written, either };

// Taken either way, a cut's curve may hold many more shapes than its operands together, and a
// topology's curves can grow beyond all measure. An evaluation refuses a topology whose curves
// would hold more than this many shapes at one cut.
constexpr std::size_t MOST_SHAPES_EITHER_WAY = 1024;

// Over soft blocks, every cut's curve is thinned to at most this many shapes (see
// shape_curves::most_points), so that a run's curves hold a bounded number of shapes whatever
// the blocks' bounds. Over hard blocks alone, curves are whole.
constexpr std::size_t MOST_SOFT_CURVE_POINTS = 40;

class shape_curves {
 public:
  // Curves over the records of `modules`; a name takes the last record that bears it. The
  // records are read here, once: their shapes as they are now are the leaves' curves. With
  // cut_ways::either, a cut's curve holds every shape of both its combinations that no other
  // beats, whichever operator the topology gives it.
  explicit shape_curves(node* const* modules, cut_ways ways = cut_ways::as_written)
      : shape_curves(module_leaves(modules), ways) {}
  // Curves over `leaves`, by number; thinned to MOST_SOFT_CURVE_POINTS when any leaf is soft.
  explicit shape_curves(std::vector<leaf_shapes> leaves, cut_ways ways = cut_ways::as_written);
  shape_curves(const shape_curves&) = delete;
  shape_curves& operator=(const shape_curves&) = delete;

  // Evaluates the postfix `topology`. Returns false when a name is borne by no module or a
  // module's shape is not positive and finite, or, with cuts taken either way, when a cut's
  // curve would hold more than MOST_SHAPES_EITHER_WAY shapes; nothing can be read of the
  // curves then. The curve of every subtree that the kept topology (see keep) holds too is
  // taken from there, not recomputed.
  //
  // Once a cut's curve shows that the cost must exceed `give_up_above`, the evaluation stops
  // there: its least area, with the least area of each subtree beside it and its ancestors
  // (or, for one not evaluated yet, the area of its modules), adds up to more. gave_up()
  // tells so, cost() is that bound, above `give_up_above`, and nothing else can be read. A
  // search need not know more of a move it will not take.
  // REQUIRES: a valid postfix expression.
  bool evaluate(const symbols& topology, long double give_up_above = HUGE_VALL);
  // The same for a module file's topology.
  bool evaluate(const std::string& topology, long double give_up_above = HUGE_VALL) {
    return evaluate(symbols_of(topology), give_up_above);
  }
  [[nodiscard]] bool gave_up() const { return bound_.gave_up(); }
  // Whether the last incremental evaluation made a curve of more than
  // MOST_SHAPES_EITHER_WAY shapes: it says nothing then, and only an evaluation in place can
  // tell whether the topology is refused.
  [[nodiscard]] bool overgrown() const { return overgrown_; }

  // Evaluates the kept topology with its subtrees that end at `first_end` and `second_end`
  // exchanged, as evaluate() would that topology, and gives up alike; the kept evaluation
  // stays as it is. Only the cost, gave_up() and overgrown() can be read after it, and keep()
  // keeps nothing: a search that takes the move evaluates it to move to it.
  // REQUIRES: a topology kept; the subtree that ends at `first_end` lies before the one that
  // ends at `second_end`, and neither is the whole topology.
  void evaluate_exchange(std::size_t first_end, std::size_t second_end,
                         long double give_up_above = HUGE_VALL);

  // Evaluates the kept topology with each operator of the subtree that ends at `end` the other
  // one, as evaluate_exchange does an exchange: the subtree's curve turned over its diagonal.
  // REQUIRES: a topology kept; cuts taken as written (taken either way, a turn changes nothing).
  void evaluate_turn(std::size_t end, long double give_up_above = HUGE_VALL);

  // The root's curve of the last incremental evaluation, in increasing width: the
  // curve an evaluation in place of the same topology makes.
  // REQUIRES: that evaluation the last one, not given up, not overgrown.
  [[nodiscard]] const std::vector<shape_point>& incremental_root_curve() const {
    return *incremental_root_;
  }

  // Keeps the topology evaluated last, unless it was refused, as the one whose subtrees later
  // evaluations take: a search keeps each topology it moves to and evaluates its moves from
  // there. The topology kept before is let go.
  void keep();

  // The root's curve, in increasing width.
  [[nodiscard]] const std::vector<shape_point>& root_curve() const { return *vertices_.back().at; }
  // The curve of the subtree that ends at `position` of the topology evaluated last.
  // REQUIRES: that evaluation made in place, not refused, not given up.
  [[nodiscard]] const std::vector<shape_point>& curve_at(std::size_t position) const {
    return *vertices_[position].at;
  }

  // The root shape that the cost takes, and the cost.
  [[nodiscard]] std::size_t chosen() const { return chosen_; }
  [[nodiscard]] long double cost() const { return cost_; }
  // From the next evaluation on, the cost is the least area of the box that holds both a root
  // shape and the outline `aim` (its sides positive), whatever the shape's aspect ratio: the
  // outline's own area for a floorplan that fits it. The default aim, of no sides, makes the
  // cost the least area within the aspect bounds again.
  void aim_at(const fixed_outline& aim) { aim_ = aim; }
  // From the next evaluation on, the aspect bounds of the cost are `bounds`.
  void bound_aspect(const aspect_bounds& bounds) { bounds_ = bounds; }
  // The aspect bounds of the cost.
  [[nodiscard]] const aspect_bounds& aspect() const { return bounds_; }
  // Makes the root shape `point` the chosen one, for a cost that chooses its own: place() and
  // chosen_symbols() follow it; cost() stays as reckoned.
  // REQUIRES: the last evaluation made in place, not refused, not given up; a point of the root.
  void choose(std::size_t point) { chosen_ = point; }

  // The topology evaluated last with each operator the direction in which the chosen root
  // shape takes its cut: curves that take cuts as written offer the chosen shape among its
  // own. (They may also offer one within the aspect bounds that the other directions beat.)
  // Taken as written, that is the topology itself.
  // REQUIRES: the last evaluation made in place, not refused, not given up.
  [[nodiscard]] symbols chosen_symbols() const { return chosen_cuts(evaluated(), chosen_); }
  // The same, as a module file's topology.
  [[nodiscard]] std::string chosen_topology() const { return characters_of(chosen_symbols()); }

  // Where the chosen root shape puts every module (same geometry as place_floorplan).
  [[nodiscard]] placement place() const { return placer_.place(evaluated(), chosen_); }

  // The same places of the leaves alone, reckoned in double from the curves' shapes, into
  // `spots` by leaf number (the others stand as they were): what a cost that measures each
  // floorplan by its blocks' places reads, at a fraction of place()'s cost. Returns the box
  // they take, at the origin.
  using leaf_spot = curve_placement::leaf_spot;
  using leaves_box = curve_placement::leaves_box;
  leaves_box place_leaves(std::vector<leaf_spot>& spots) {
    return placer_.place_leaves(evaluated(), chosen_, spots);
  }

  // From the next evaluation on, each cut's curve longer than `most` shapes (at least 5) is
  // thinned to at most that many: its narrowest and widest shapes, the first and last of least
  // area, and shapes evenly spread by their place between; 0: curves are whole. A curve and its
  // mirror image are thinned alike, so that a turned subtree's curve stays the turn of its
  // curve. The least area of a thinned curve is that of the whole one.
  void set_most_points(std::size_t most) { most_points_ = most; }
  [[nodiscard]] std::size_t most_points() const { return most_points_; }
  // The longest curve of a cut that the evaluations over soft blocks have made, after thinning.
  [[nodiscard]] std::size_t longest_curve() const { return longest_curve_; }

  // How many cut curves the evaluations have made room for, in use or free: never more than
  // the cuts of the kept topology and of the last one together, however long a search runs.
  [[nodiscard]] std::size_t curves_held() const { return store_.size(); }

  // How many shapes of operands' curves the evaluations have combined so far, in all: what they
  // cost, as the curves' lengths decide it.
  [[nodiscard]] std::size_t shapes_combined() const { return shapes_combined_; }

 private:
  using curve = std::vector<shape_point>;
  using vertex = curve_vertex;

  // The last evaluation, as the placement reads it.
  [[nodiscard]] evaluated_topology evaluated() const { return {topology_, vertices_}; }

  // Puts back what the last evaluation, not kept, wrote over the kept one.
  void restore();
  // Sets the bound above which an evaluation gives up.
  void set_bound(long double give_up_above);
  // Readies an incremental evaluation: the kept evaluation put back and indexed.
  void begin_incremental(long double give_up_above);
  // One of trial_, neither of the two given.
  curve& spare_trial(const curve* taken, const curve* also_taken);
  // Finds, for the kept topology, each vertex's parent.
  void index_kept();
  // Makes the cut at `cut` the parent of its operands.
  void index_operands(std::size_t cut) {
    parent_[cut - 1] = cut;
    parent_[first_operand(vertices_, cut)] = cut;
  }
  // Finds, for the kept topology, the least area of what lies outside each vertex from
  // `position` up to the root and its ancestors: only an evaluation's paths up read it.
  void index_path(std::size_t position);
  // From the subtree at `position` of the kept topology, whose curve is now `changed` (least
  // area `least`), combines anew each ancestor below `stop` with its kept operand; `extra_outside`
  // is added to the kept least area outside each. Returns the curve of the last one combined
  // (`changed` when none is), or null when giving up. Leaves the position combined last in
  // `position` and its least area in `least`.
  const curve* climb(std::size_t& position, const curve* changed, double& least, std::size_t stop,
                     double extra_outside, const curve* keep_apart);
  // Makes the curve of the cut `cut` ("H" or "V") over its operands' curves, or of both ways
  // when cuts are taken either way. Returns the least area of its shapes.
  double combine(symbol cut, const curve& first, const curve& second, curve& out);
  // Whether an incremental evaluation drops the shapes that cannot lead to a cost
  // within its bound before combining them: when cuts are taken either way, whose curves are
  // long, and under a bound. Thinned curves are short, and a thinning of pruned operands would
  // not be the thinning of whole ones.
  [[nodiscard]] bool prunes() const {
    return ways_ == cut_ways::either && pruning_ && bound_.bounded() && most_points_ == 0;
  }
  // Thins the shapes from `begin` to `end` to most_points_, when they are more, in place.
  // Returns where those kept end. Curves over hard blocks alone pass through untouched.
  shape_point* thin(shape_point* begin, shape_point* end, double least) {
    return most_points_ == 0 ? end : thin_bounded(begin, end, least);
  }
  shape_point* thin_bounded(shape_point* begin, shape_point* end, double least);
  // Copies to `into` the shapes of `operand` that can lead to a cost within the bound with
  // `outside` beside them. Returns false, giving up, when none can.
  bool prune(const curve& operand, double outside, curve& into);
  // Settles the cost of an evaluation that pruned, from its root curve: gives up when it lies
  // above the bound. Returns false when the evaluation must be made again whole.
  bool settle_pruned(const curve& root);
  // Whether the least area `least` of a cut's new curve and the least area `outside` it pass
  // the bound, which they then make the cost.
  bool gives_up(double least, double outside);
  // The evaluation gives up at the cost `cost`.
  void give_up(long double cost) {
    bound_.give_up();
    cost_ = cost;
  }
  // Where the subtree that ends at `position` starts, and its modules' area, from its operands'.
  void find_start(std::size_t position);
  // Whether the subtree that ends at `position` may differ from the kept evaluation's there:
  // else it lies before the changed stretch or after it, and stands as it was.
  [[nodiscard]] bool changes(std::size_t position) const {
    return position >= changed_from_ && vertices_[position].start < changed_to_;
  }
  // Gives `position` of the topology being evaluated its curve, where it changes: copied
  // where the kept evaluation holds the same subtree elsewhere, else from its operands'.
  // False at a name without a curve, or when giving up: `outside` is at most the area that
  // the rest of the floorplan takes beside the subtree.
  // REQUIRES: changes(position).
  bool resolve(std::size_t position, double outside);

  long double cost_ = 0;
  fixed_outline aim_;  // of no sides: the curves aim at none
  aspect_bounds bounds_;
  give_up_bound bound_;
  leaf_table leaves_;
  curve_placement placer_{leaves_};
  curve_store store_;            // cuts' curves
  std::vector<unsigned> marks_;  // by cell of store_: the last keep that found it in use
  curve room_;                   // where a cut's curve is made before it is copied out
  curve pruned_changed_;         // a cut's operands in an incremental evaluation, pruned: the
  curve pruned_kept_;            // changed one, and the kept one
  // Curves that the incremental evaluations make, and what index_kept and index_path find, by
  // position of the kept topology: the parent (the root's: the topology's length) and, along
  // the last paths indexed, the least area outside.
  std::array<curve, 4> trial_;
  const curve* incremental_root_ = nullptr;  // of trial_: the last incremental evaluation's root
  std::vector<std::size_t> parent_;
  std::vector<std::size_t> path_;  // where index_path walks up
  std::vector<double> path_outside_;

  // The last evaluation, by position. It is written over the kept one: where the topology has
  // the kept one's symbols and subtrees, they stand as they were.
  symbols topology_;
  std::vector<vertex> vertices_;
  // What it wrote over, to put the kept one back: the kept topology's symbols and vertices
  // in the changed stretch, or all of them when `whole_`, and the vertices after the stretch
  // whose subtrees reach into it (the stretch's ancestors), by position.
  symbols saved_symbols_;
  std::vector<vertex> saved_stretch_;
  std::vector<std::pair<std::size_t, vertex>> saved_ancestors_;
  std::vector<int> kept_leaf_;  // by number: a leaf's position in the kept topology, or -1
  // The stretch [changed_from_, changed_to_) outside which the topology being evaluated has
  // the kept one's symbols in the same places.
  std::size_t changed_from_ = 0;
  std::size_t changed_to_ = 0;
  std::size_t chosen_ = 0;
  std::size_t shapes_combined_ = 0;
  std::size_t most_points_ = 0;  // 0: curves whole
  std::size_t longest_curve_ = 0;
  std::vector<std::size_t> picks_;  // the points a thinning keeps
  // The flags and marks of the evaluations, together, where they take the least room.
  unsigned mark_ = 0;  // the last keep's mark
  cut_ways ways_;
  bool indexed_ = false;     // parent_ holds for the kept topology
  bool whole_ = false;       // the last evaluation saved the kept one whole
  bool kept_valid_ = false;  // an evaluation was kept
  bool last_valid_ = false;  // the last evaluation was not refused and did not give up
  bool last_kept_ = true;    // nothing of the last evaluation is to be put back
  bool overgrown_ = false;
  bool pruning_ = true;  // off while an evaluation that pruned too much is made again
};

}  // namespace floorplan

#endif  // FLOORPLAN_SHAPE_CURVE_H_
