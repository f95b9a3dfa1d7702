// What a search minimises, asked of one object. Every search asks it of a floorplan's measures
// (its sides, whether it fits, its wirelength): the area alone, penalised beyond the aspect
// bounds, or a weighted sum of area and half-perimeter wirelength, each divided by its mean over
// the floorplans of the first random walk, with a penalty for a floorplan that does not fit a
// fixed outline. The formula is written once, in cost_weighing and weighted_cost's total; the
// slicing search also asks it of its shape curves as they evaluated a floorplan in place, which
// lets it give up early: a search that wants a cost only below a limit says so (cost_limit), the
// cost may then stop short once it is sure the floorplan passes it, and the curves may give up
// on an area beyond area_limit.
#ifndef FLOORPLAN_FLOORPLAN_COST_H_
#define FLOORPLAN_FLOORPLAN_COST_H_

#include <cmath>
#include <optional>
#include <vector>

#include "benchmark.h"
#include "placed_nets.h"
#include "placement.h"
#include "shape_curve.h"

namespace floorplan {

// What a weighted cost measured of the floorplan it reckoned last.
struct floorplan_measures {
  long double area = 0;              // of the chosen root shape
  long double wirelength = 0;        // HPWL of the blocks as placed, when reckoned; else 0
  bool wirelength_reckoned = false;  // not when the weight is 0, nor for most floorplans that miss
  long double width = 0;             // the floorplan's sides as placed
  long double height = 0;
  bool fits = true;  // inside the outline; true when there is none
};

// The costs a search still wants of a move: those that rise over `from` by at most
// `allowance`, reckoned as the search reckons it. Any cost is wanted under the default limit.
struct cost_limit {
  long double from = 0;
  long double allowance = HUGE_VALL;
  // Whether `cost`, or any cost at least as high, is past the limit.
  [[nodiscard]] bool passed_by(long double cost) const { return cost - from > allowance; }
};

// How the weighted cost weighs its terms: W, and the means A0 and L0 it divides area and
// wirelength by (1 until the first random walk sets them).
struct cost_weighing {
  long double weight = 0;           // W
  long double mean_area = 1;        // A0
  long double mean_wirelength = 1;  // L0
  // `area_weight` times the area of `width` by `height`, over A0.
  [[nodiscard]] long double area_term(long double area_weight, long double width,
                                      long double height) const {
    return area_weight * width * height / mean_area;
  }
  // W HPWL / L0; nothing when W is 0, whatever the wirelength (none reckoned, say).
  [[nodiscard]] long double wirelength_term(long double wirelength) const {
    return weight > 0 ? weight * wirelength / mean_wirelength : 0;
  }
  // What a floorplan that fits costs, by what was measured of it: (1 - W) area / A0 +
  // W HPWL / L0. Every search's cost and the choice among starts reckon it here.
  [[nodiscard]] long double fitting_cost(const floorplan_measures& measured) const {
    return area_term(1 - weight, measured.area, 1) + wirelength_term(measured.wirelength);
  }
};

// The area alone: the least area within the aspect bounds, a floorplan beyond them costing its
// area times a penalty, as the curves reckon it.
class floorplan_cost {
 public:
  explicit floorplan_cost(const aspect_bounds& bounds = {}) : bounds_(bounds) {}
  floorplan_cost(const floorplan_cost&) = delete;
  floorplan_cost& operator=(const floorplan_cost&) = delete;
  virtual ~floorplan_cost() = default;

  // Whether the cost is the area alone, the curves' own: a search may then evaluate a move
  // incrementally, beside the current floorplan, and give up on one whose least area already
  // passes a bound.
  [[nodiscard]] virtual bool area_only() const { return true; }
  // The cost of a floorplan by what was measured of it: its area and sides, and for the
  // weighted cost its fit and its wirelength when weighed. A weighted cost counts it among the
  // first walk's until normalise, and tells `measured` as its measures() from then on.
  virtual long double cost(const floorplan_measures& measured) {
    return measured.area * aspect_penalty(measured.width / measured.height, bounds_);
  }
  // The cost of `layout`, a placement of the blocks, by what is measured of it as placed: its
  // bounding box's sides, and for the weighted cost its fit and its wirelength. It tells nothing to
  // measures() and counts nothing among the first walk's.
  virtual long double placed_cost(const placement& layout) {
    return cost_of_sides(layout.bounding_box.width, layout.bounding_box.height);
  }
  // The cost of the floorplan that `curves` evaluated last.
  // REQUIRES: that evaluation made in place, not refused, not given up.
  long double cost(shape_curves& curves) { return cost(curves, cost_limit{}); }
  // The same, but once it is sure the cost passes `limit` it may stop short: gave_up() then
  // tells so, and the cost returned, past the limit, is all that can be read. The curves may
  // have given up, under a bound of area_limit(limit) at least (or of the limit itself, for
  // the area alone).
  // REQUIRES: that evaluation made in place, not refused.
  virtual long double cost(shape_curves& curves, const cost_limit& /*limit*/) {
    return curves.cost();
  }
  // Whether the cost has an incremental lower bound (see incremental_lower_bound) for a search
  // to turn a move away on before it evaluates the move in place.
  [[nodiscard]] virtual bool has_incremental_lower_bound() const { return false; }
  // A lower bound of the cost of the floorplan that `curves` evaluated last incrementally,
  // beside the kept topology, cuts as written: no more than the cost it has once evaluated in
  // place.
  // REQUIRES: has_incremental_lower_bound(); that evaluation not given up.
  [[nodiscard]] virtual long double incremental_lower_bound(const shape_curves& curves) const {
    return curves.cost();
  }
  // Whether the last cost stopped short (see cost).
  [[nodiscard]] virtual bool gave_up() const { return false; }
  // Whether it stopped short before it placed the floorplan, on what its area alone tells.
  [[nodiscard]] virtual bool gave_up_unplaced() const { return false; }
  // An area beyond which every floorplan's cost passes `limit`, for the curves to give up
  // above; without end when there is none. The curves' own cost is its own limit; one that
  // is not knows none unless it says so.
  [[nodiscard]] virtual long double area_limit(const cost_limit& limit) const {
    return area_only() ? limit.from + limit.allowance : HUGE_VALL;
  }
  // Told the costs of the first random walk's floorplans, in the order they were reckoned (the
  // first the floorplan it starts from): sets the normalisation from them and reckons them
  // again under it. The area alone leaves them as they are.
  virtual void normalise(std::vector<long double>& /*walked*/) {}
  // What the report calls the cost of the floorplan reckoned last, whose cost is `cost`: its
  // area.
  [[nodiscard]] virtual long double reported(long double cost) const { return cost; }
  // The measures of the floorplan reckoned last; null for the area alone.
  [[nodiscard]] virtual const floorplan_measures* measures() const { return nullptr; }
  // From now on, a floorplan that misses the outline costs by its area and how far it misses
  // alone, more than any that fits as before. Returns false, changing nothing, when there is no
  // outline. Costs reckoned before are not comparable with those reckoned after.
  virtual bool fit_first() { return false; }
  // The outline the floorplan must fit in; none for the area alone.
  [[nodiscard]] virtual std::optional<fixed_outline> outline() const { return std::nullopt; }
  // Whether the cost weighs wirelength at all.
  [[nodiscard]] virtual bool weighs_wirelength() const { return false; }
  // How the cost weighs its terms; none for the area alone.
  [[nodiscard]] virtual std::optional<cost_weighing> weighing() const { return std::nullopt; }
  // What one area costs as a floorplan that misses the outline is reckoned while fitting first:
  // 1 over A0. 1 for the area alone.
  [[nodiscard]] virtual long double area_scale() const { return 1; }

 private:
  // The area of `width` by `height`, penalised beyond the aspect bounds.
  [[nodiscard]] long double cost_of_sides(long double width, long double height) const {
    return width * height * aspect_penalty(width / height, bounds_);
  }

  aspect_bounds bounds_;
};

// The penalty of a floorplan past the outline: this times how far it lies past, the log of its
// width over the outline's (when wider) plus that of its height (when higher), which is the log
// of the area of the least box holding both over the outline's.
constexpr long double OUTLINE_PENALTY = 32;

// How far a floorplan of `width` by `height` lies past `outline` (0: it fits), as the penalty
// counts it.
long double outline_excess(const fixed_outline& outline, long double width, long double height);
// The penalty of a floorplan of `width` by `height` past `outline`: OUTLINE_PENALTY times its
// excess.
long double outline_penalty(const fixed_outline& outline, long double width, long double height);

// (1 - W) * area / A0 + W * HPWL / L0, A0 and L0 the means of the first random walk (1 until
// it ends). With an outline, the root shape is the one that fits of least area, else the one
// least penalised; a floorplan that does not fit costs more than any that does: the mark of
// the worst cost a fitting floorplan can have (its area and wirelength bounded by the outline,
// or by the longest side the blocks can span where that is shorter), its own terms, and the
// penalty. Once asked to seek a fit first, a miss's terms are its whole area alone, so that it
// is not placed. Without an outline, the area is the curves' own cost.
class weighted_cost : public floorplan_cost {
 public:
  // REQUIRES: 0 <= weight <= 1; the outline's sides positive.
  weighted_cost(const netlist& blocks, long double weight, std::optional<fixed_outline> outline);

  [[nodiscard]] bool area_only() const override { return false; }
  using floorplan_cost::cost;
  long double cost(shape_curves& curves, const cost_limit& limit) override;
  // The area as measured, without the aspect penalty: an outline, or the wirelength, bounds it.
  long double cost(const floorplan_measures& measured) override;
  // Its wirelength measured on the modules as placed, each by its block number; without an
  // outline, its area unpenalised (the sizing asks it only within the aspect bounds).
  long double placed_cost(const placement& layout) override;
  [[nodiscard]] bool gave_up() const override { return gave_up_; }
  [[nodiscard]] bool gave_up_unplaced() const override { return gave_up_unplaced_; }
  // Every term of a cost is at least (1 - W) area / A0.
  [[nodiscard]] long double area_limit(const cost_limit& limit) const override;
  // Its cost without wirelength, from the root curve alone.
  [[nodiscard]] bool has_incremental_lower_bound() const override { return true; }
  [[nodiscard]] long double incremental_lower_bound(const shape_curves& curves) const override;
  void normalise(std::vector<long double>& walked) override;
  [[nodiscard]] long double reported(long double /*cost*/) const override { return measures_.area; }
  [[nodiscard]] const floorplan_measures* measures() const override { return &measures_; }
  bool fit_first() override;
  [[nodiscard]] std::optional<cost_weighing> weighing() const override { return weighing_; }
  [[nodiscard]] std::optional<fixed_outline> outline() const override { return outline_; }
  [[nodiscard]] long double area_scale() const override { return 1 / weighing_.mean_area; }
  [[nodiscard]] bool weighs_wirelength() const override { return weighing_.weight > 0; }

 private:
  // The cost of `measured` under the normalisation as it stands.
  [[nodiscard]] long double total(const floorplan_measures& measured) const;
  // The root shape of least cost of `root`, the first of those that tie.
  [[nodiscard]] std::size_t least_shape(const std::vector<shape_point>& root) const;
  // Measures the wirelength of the floorplan placed in spots_ into measures_, net by net;
  // returns false, with what it summed so far, once the cost passes `limit` for it.
  bool measure_wirelength(const cost_limit& limit);
  // Whether a shape of `width` by `height` lies inside the outline, with a margin for rounding.
  [[nodiscard]] bool fits(long double width, long double height) const;
  // Whether a shape of `width` by `height` lies past the outline by more than the margin, so
  // that no placement of it fits.
  [[nodiscard]] bool misses_past_margin(long double width, long double height) const;
  // Whether the chosen root shape of `curves`, of `width` by `height`, fits: by the margin, or
  // within it when its placement lies inside the outline.
  [[nodiscard]] bool fits_as_placed(const shape_curves& curves, long double width,
                                    long double height) const;
  // The worst cost a floorplan inside the outline can have, under the normalisation as it stands.
  [[nodiscard]] long double fitting_bound() const;
  // The cost of a floorplan of `width` by `height` that does not fit.
  [[nodiscard]] long double missing_cost(long double width, long double height) const;
  // The same before its penalty, which only adds to it.
  [[nodiscard]] long double missing_area_cost(long double width, long double height) const;

  cost_weighing weighing_;
  std::optional<fixed_outline> outline_;
  long double most_wirelength_ = 0;  // of any floorplan inside the outline
  long double reach_width_ = 0;      // the outline's sides, or the longest the blocks span
  long double reach_height_ = 0;
  bool normalised_ = false;
  bool fitting_first_ = false;
  bool gave_up_ = false;                  // the last cost stopped short
  bool gave_up_unplaced_ = false;         // before it placed the floorplan
  std::vector<floorplan_measures> walk_;  // until normalised
  floorplan_measures measures_;
  placed_nets nets_;
  std::vector<shape_curves::leaf_spot> spots_;  // by block number, reused for each wirelength
};

}  // namespace floorplan

#endif  // FLOORPLAN_FLOORPLAN_COST_H_
