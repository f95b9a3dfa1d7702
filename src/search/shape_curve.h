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
#ifndef FLOORPLAN_SHAPE_CURVE_H_
#define FLOORPLAN_SHAPE_CURVE_H_

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "benchmark.h"
#include "floorplan.h"
#include "placement.h"
#include "shape_limits.h"
#include "topology.h"

// One shape of a curve, with where it comes from: the points of the operands' curves it
// combines and how ('V' side by side, 'H' stacked), or, for a module, its orientation
// (0 as read, 1 turned) and no cut.
struct shape_point {
  double width = 0;
  double height = 0;
  int first = -1;
  int second = -1;
  char cut = 0;
};

// What a leaf can be: its shapes in increasing width, each with the sides that the placement
// gives it (exact, where the curve holds them as a double holds them), and the area of the
// block. A leaf point's `first` is the index of its sides. No shapes: the leaf has no usable
// block, and a topology that names it is refused.
struct leaf_sides {
  long double width = 0;
  long double height = 0;
  bool turned = false;  // a hard block turned by a quarter turn
};
struct leaf_shapes {
  std::vector<shape_point> shapes;
  std::vector<leaf_sides> sides;  // by the shapes' `first`
  double area = 0;
  char name = EMPTY_MARK;  // a module's name; EMPTY_MARK for a numbered block
  // A soft block's own area and bounds on its height over width, which its shapes sample: the
  // sizing of a chosen floorplan (soft_sizing.h) gives it sides between them. A hard block's
  // leaf has a soft_area of 0.
  long double soft_area = 0;
  long double min_ratio = 0;
  long double max_ratio = 0;
  [[nodiscard]] bool soft() const { return soft_area > 0; }
};

// The leaves of a module file, by the code of their names (0 to 255): each module in both
// orientations, a name taking the last record that bears it. A module whose shape is not
// positive and finite as a double (see has_plain_shape) gives no shapes.
std::vector<leaf_shapes> module_leaves(node* const* modules);

// The leaves of a benchmark as a search weighs them, by block number: each hard block in both
// orientations, each soft block in at most 2 * SOFT_SEARCH_SHAPES shapes along its area's
// hyperbola, its two extremes and evenly spread ratios between them, either way round (in a set
// of at most SOFT_FINE_MOST_BLOCKS blocks, where curves are few, as finely as sizing_leaves
// gives them); a terminal gives no shapes. A block whose sides a double cannot hold gives none
// either (see block_leaf_fault). A soft block's shapes stay few whatever its bounds, so that curves
// over them stay short; the sizing of the chosen floorplan (soft_sizing.h) gives it its sides.
constexpr int SOFT_SEARCH_SHAPES = 7;
constexpr std::size_t SOFT_FINE_MOST_BLOCKS = 35;
std::vector<leaf_shapes> block_leaves(const netlist& blocks);

// The same leaves with each soft block's shapes close enough that the dead space a shape between
// two of them costs is below a quarter of a percent of the block (in MOST_SOFT_SIZING_STEPS steps
// of ratio at most either way round): what the sizing of one floorplan weighs. The hard ones stay
// as they are. A `step` of ratio other than SOFT_SIZING_STEP spaces the shapes by it instead.
constexpr int MOST_SOFT_SIZING_STEPS = 1000;
constexpr long double SOFT_SIZING_STEP = 1.005L;
std::vector<leaf_shapes> sizing_leaves(const std::vector<leaf_shapes>& leaves,
                                       long double step = SOFT_SIZING_STEP);

// Why the hard or soft block `number` cannot be a leaf of the curves: its sides, as a double
// holds them, are not positive and finite. Empty when it can.
std::string block_leaf_fault(const netlist& blocks, block_number number);

// A rectangle that the floorplan must fit in, its lower-left corner at the floorplan's. The
// curves' cost may aim at one (shape_curves::aim_at); one of no sides is no outline.
struct fixed_outline {
  long double width = 0;
  long double height = 0;
};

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
  [[nodiscard]] bool gave_up() const { return gave_up_; }
  // Whether the last evaluation beside the kept topology made a curve of more than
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

  // The root's curve of the last evaluation beside the kept topology, in increasing width: the
  // curve an evaluation in place of the same topology makes.
  // REQUIRES: that evaluation the last one, not given up, not overgrown.
  [[nodiscard]] const std::vector<shape_point>& beside_root_curve() const { return *beside_root_; }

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
  [[nodiscard]] symbols chosen_symbols() const;
  // The same, as a module file's topology.
  [[nodiscard]] std::string chosen_topology() const { return characters_of(chosen_symbols()); }

  // Where the chosen root shape puts every module (same geometry as place_floorplan).
  [[nodiscard]] placement place() const;

  // The same places of the leaves alone, reckoned in double from the curves' shapes, into
  // `spots` by leaf number (the others stand as they were): what a cost that measures each
  // floorplan by its blocks' places reads, at a fraction of place()'s cost. Returns the box
  // they take, at the origin.
  struct leaf_spot {
    std::array<double, 2> corner{};  // x and y of the lower-left corner
    std::array<double, 2> sides{};   // width and height
    bool turned = false;
  };
  struct leaves_box {
    double width = 0;
    double height = 0;
  };
  leaves_box place_leaves(std::vector<leaf_spot>& spots);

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

  // Where the cuts' curves are held: cells that never move, each free, taken by the evaluation
  // under way, or held by the kept one.
  class curve_store {
   public:
    // A free cell, now taken by the evaluation under way; a new one when none is free.
    int take() {
      if (free_.empty()) {
        free_.push_back(static_cast<int>(cells_.size()));
        cells_.emplace_back();
      }
      const int cell = free_.back();
      free_.pop_back();
      taken_.push_back(cell);
      return cell;
    }
    curve& at(int cell) { return cells_[static_cast<std::size_t>(cell)]; }
    // The evaluation under way is undone: the cells it took are free again.
    void give_back_taken() {
      free_.insert(free_.end(), taken_.begin(), taken_.end());
      taken_.clear();
    }
    // The evaluation under way is kept: the cells it took stay held.
    void keep_taken() { taken_.clear(); }
    // A cell that the kept evaluation no longer holds.
    void release(int cell) { free_.push_back(cell); }
    // How many cells there are, free or not.
    [[nodiscard]] std::size_t size() const { return cells_.size(); }

   private:
    std::deque<curve> cells_;  // a deque never moves what it holds
    std::vector<int> free_;
    std::vector<int> taken_;  // by the evaluation under way
  };

  // The subtree that ends at a position of an evaluated topology.
  struct vertex {
    const curve* at = nullptr;  // its curve
    double area = 0;            // the area of its modules
    double least = 0;           // the least area of its curve's shapes
    // Where it starts: 32 bits make a vertex 32 bytes, which evaluations copy by the hundred.
    std::uint32_t start = 0;
    int cell = -1;  // the cell of store_ that holds a cut's curve; -1 for a leaf
  };

  // Puts back what the last evaluation, not kept, wrote over the kept one.
  void restore();
  // Sets the bound above which an evaluation gives up.
  void set_bound(long double give_up_above);
  // Readies an evaluation beside the kept topology: the kept evaluation put back and indexed.
  void begin_beside(long double give_up_above);
  // One of trial_, neither of the two given.
  curve& spare_trial(const curve* taken, const curve* also_taken);
  // Where the first operand of the cut at `cut` ends: its second operand ends just before the
  // cut, and the first just before the second's start.
  [[nodiscard]] std::size_t first_operand(std::size_t cut) const {
    return vertices_[cut - 1].start - 1;
  }
  // Finds, for the kept topology, each vertex's parent.
  void index_kept();
  // Makes the cut at `cut` the parent of its operands.
  void index_operands(std::size_t cut) {
    parent_[cut - 1] = cut;
    parent_[first_operand(cut)] = cut;
  }
  // Finds, for the kept topology, the least area of what lies beside each vertex from
  // `position` up to the root and its ancestors: only an evaluation's paths up read it.
  void index_path(std::size_t position);
  // From the subtree at `position` of the kept topology, whose curve is now `changed` (least
  // area `least`), combines anew each ancestor below `stop` with its kept operand; `beside`
  // is added to the kept least area beside each. Returns the curve of the last one combined
  // (`changed` when none is), or null when giving up. Leaves the position combined last in
  // `position` and its least area in `least`.
  const curve* climb(std::size_t& position, const curve* changed, double& least, std::size_t stop,
                     double beside, const curve* keep_apart);
  // Makes the curve of the cut `cut` ("H" or "V") over its operands' curves, or of both ways
  // when cuts are taken either way. Returns the least area of its shapes.
  double combine(symbol cut, const curve& first, const curve& second, curve& out);
  // Whether an evaluation beside the kept topology drops the shapes that cannot lead to a cost
  // within its bound before combining them: when cuts are taken either way, whose curves are
  // long, and under a bound. Thinned curves are short, and a thinning of pruned operands would
  // not be the thinning of whole ones.
  [[nodiscard]] bool prunes() const {
    return ways_ == cut_ways::either && pruning_ && bounded_ && most_points_ == 0;
  }
  // Thins the shapes from `begin` to `end` to most_points_, when they are more, in place.
  // Returns where those kept end. Curves over hard blocks alone pass through untouched.
  shape_point* thin(shape_point* begin, shape_point* end) {
    return most_points_ == 0 ? end : thin_bounded(begin, end);
  }
  shape_point* thin_bounded(shape_point* begin, shape_point* end);
  // Copies to `into` the shapes of `operand` that can lead to a cost within the bound with
  // `outside` beside them. Returns false, giving up, when none can.
  bool prune(const curve& operand, double outside, curve& into);
  // Settles the cost of an evaluation that pruned, from its root curve: gives up when it lies
  // above the bound. Returns false when the evaluation must be made again whole.
  bool settle_pruned(const curve& root);
  // Whether the least area `least` of a cut's new curve and the least area `beside` it pass
  // the bound, which they then make the cost.
  bool gives_up(double least, double beside);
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
  // Places the subtree at `position` in its curve's shape `point` from (x, y). Returns the
  // region it takes: its curve's shape for a module file's, whose placements stand as they
  // always have; for numbered blocks the box of the sides placed, summed in long double, so
  // that the rounding of the curves' doubles never makes two blocks overlap.
  rectangle place(std::size_t position, std::size_t point, long double x, long double y,
                  placement& result) const;
  void choose_cuts(std::size_t position, std::size_t point, symbols& topology) const;
  // The leaf numbered `code`; an empty one beyond the numbers held.
  [[nodiscard]] const leaf_shapes& leaf(symbol code) const {
    const auto number = static_cast<std::size_t>(code);
    return number < leaves_.size() ? leaves_[number] : no_leaf_;
  }

  std::vector<leaf_shapes> leaves_;  // by number
  // Whether each leaf's sides are turned, by leaf number from turned_from_ on and then by the
  // sides' index: what place_leaves reads of a leaf, held close together.
  std::vector<std::size_t> turned_from_;
  std::vector<unsigned char> turned_;
  leaf_shapes no_leaf_;
  curve_store store_;            // cuts' curves
  std::vector<unsigned> marks_;  // by cell of store_: the last keep that found it in use
  unsigned mark_ = 0;            // the last keep's mark
  curve room_;                   // where a cut's curve is made before it is copied out
  curve pruned_changed_;         // a cut's operands beside the kept topology, pruned: the
  curve pruned_kept_;            // changed one, and the kept one
  // Curves that the evaluations beside the kept topology make, and what index_kept and
  // index_path find, by position of the kept topology: the parent (the root's: the topology's
  // length) and, along the last paths indexed, the least area beside.
  std::array<curve, 4> trial_;
  const curve* beside_root_ = nullptr;  // of trial_: the last evaluation beside's root
  std::vector<std::size_t> parent_;
  std::vector<std::size_t> path_;  // where index_path walks up
  // What place_leaves gives each position: its curve's point and its lower-left corner.
  std::vector<std::size_t> spot_point_;
  std::vector<std::pair<double, double>> spot_corner_;
  std::vector<double> beside_;
  bool indexed_ = false;  // parent_ holds for the kept topology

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
  bool whole_ = false;
  bool kept_valid_ = false;     // an evaluation was kept
  bool last_valid_ = false;     // the last evaluation was not refused and did not give up
  bool last_kept_ = true;       // nothing of the last evaluation is to be put back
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
  long double cost_ = 0;
  long double give_up_above_ = HUGE_VALL;
  fixed_outline aim_;  // of no sides: the curves aim at none
  aspect_bounds bounds_;
  bool bounded_ = false;  // give_up_above_ is finite: an evaluation may give up
  bool gave_up_ = false;
  bool overgrown_ = false;
  cut_ways ways_;
  bool pruning_ = true;      // off while an evaluation that pruned too much is made again
  bool exact_sums_ = false;  // numbered blocks: see place()
};

// Whether the module's shape as read is a rectangle that the curves can take: its width and
// height positive and finite as a double holds them.
bool has_plain_shape(const node& module);

// The penalty factor for an aspect ratio outside the bounds: 1 within them, growing with the
// square of the factor by which the ratio lies beyond the nearer bound.
long double aspect_penalty(long double aspect_ratio, const aspect_bounds& bounds = {});

#endif  // FLOORPLAN_SHAPE_CURVE_H_
