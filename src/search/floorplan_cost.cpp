#include "floorplan_cost.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "wirelength.h"

namespace floorplan {

namespace {

// The curves sum sides in double, the report's placement in long double: a floorplan counts as
// fitting only by a margin wider than the two ever differ, so that it fits as placed too.
constexpr long double FIT_MARGIN = 1e-9L;

// The box of the points given so far: empty until the first.
struct box {
  bool any = false;
  point low;
  point high;
  void add(const point& at) {
    low = any ? point{std::min(low.x, at.x), std::min(low.y, at.y)} : at;
    high = any ? point{std::max(high.x, at.x), std::max(high.y, at.y)} : at;
    any = true;
  }
  [[nodiscard]] long double half_perimeter() const {
    return any ? (high.x - low.x) + (high.y - low.y) : 0;
  }
};

// The most a net's wirelength can be while its blocks lie inside a box of `reach_width` by
// `reach_height` at the floorplan's corner: that box, widened by how far its pins may lie off
// their blocks, and of its terminals.
long double most_net_wirelength(const netlist& blocks, const net& each, long double reach_width,
                                long double reach_height) {
  box reach;
  // The farthest a pin lies past its block: in parts of a side, and in length.
  long double off_block = 0;
  long double off_block_length = 0;
  bool on_blocks = false;
  for (const pin& at : each.pins) {
    const block& on = blocks[at.block];
    if (on.kind == block_kind::terminal) {
      if (on.position) reach.add(*on.position);
      continue;
    }
    on_blocks = true;
    const long double farthest = std::max(std::fabs(at.percent.x), std::fabs(at.percent.y)) / 100;
    off_block = std::max(off_block, farthest - 0.5L);
    off_block_length = std::max({off_block_length, std::fabs(at.offset.x), std::fabs(at.offset.y)});
  }
  if (on_blocks) {
    // No side of a block inside the box is longer than the box's longer side, and a length
    // from the centre reaches no farther past the block than itself.
    const long double margin = off_block * std::max(reach_width, reach_height) + off_block_length;
    reach.add({-margin, -margin});
    reach.add({reach_width + margin, reach_height + margin});
  }
  return reach.half_perimeter();
}

// The longest side any slicing floorplan of the blocks can have: every block's longest side
// end to end.
long double longest_span(const netlist& blocks) {
  long double span = 0;
  for (const block& each : blocks.blocks()) {
    if (each.kind == block_kind::hard) {
      span += std::max(each.width, each.height);
    } else if (each.kind == block_kind::soft) {
      span +=
          std::max(soft_sides(each, each.min_ratio).width, soft_sides(each, each.max_ratio).height);
    }
  }
  return span;
}

}  // namespace

weighted_cost::weighted_cost(const netlist& blocks, long double weight,
                             std::optional<fixed_outline> outline)
    : weighing_{weight, 1, 1}, outline_(outline), nets_(blocks), spots_(blocks.size()) {
  assert(weight >= 0 && weight <= 1);
  if (outline_) {
    // A floorplan inside the outline lies inside the part of it that the blocks can span: the
    // bounds on what a fitting floorplan costs stay near its own scale for an outline of one
    // enormous side.
    const long double span = longest_span(blocks);
    reach_width_ = std::min(outline_->width, span);
    reach_height_ = std::min(outline_->height, span);
    for (const net& each : blocks.nets) {
      most_wirelength_ += most_net_wirelength(blocks, each, reach_width_, reach_height_);
    }
  }
}

long double outline_excess(const fixed_outline& outline, long double width, long double height) {
  // Side by side, so that no product of sides leaves the range of a long double, however
  // small or large the outline.
  // A side within the outline's lies past it by the log of 1, which is 0 exactly.
  const auto past = [](long double side, long double outline_side) {
    return side > outline_side ? std::log(side / outline_side) : 0.0L;
  };
  return past(width, outline.width) + past(height, outline.height);
}

long double outline_penalty(const fixed_outline& outline, long double width, long double height) {
  return OUTLINE_PENALTY * outline_excess(outline, width, height);
}

bool weighted_cost::fits(long double width, long double height) const {
  return width <= outline_->width * (1 - FIT_MARGIN) &&
         height <= outline_->height * (1 - FIT_MARGIN);
}

bool weighted_cost::misses_past_margin(long double width, long double height) const {
  return width > outline_->width * (1 + FIT_MARGIN) || height > outline_->height * (1 + FIT_MARGIN);
}

bool weighted_cost::fits_as_placed(const shape_curves& curves, long double width,
                                   long double height) const {
  if (fits(width, height)) return true;
  if (misses_past_margin(width, height)) return false;
  // Within the margin, as a floorplan that touches the outline is (blocks of whole sides in an
  // outline of whole sides, say): judged as the report judges it, from its placement.
  const rectangle extent = curves.place().bounding_box;
  return extent.width <= outline_->width && extent.height <= outline_->height;
}

long double weighted_cost::fitting_bound() const {
  return weighing_.area_term(1 - weighing_.weight, reach_width_, reach_height_) +
         weighing_.wirelength_term(most_wirelength_);
}

long double weighted_cost::missing_area_cost(long double width, long double height) const {
  const long double area_weight = fitting_first_ ? 1 : 1 - weighing_.weight;
  return fitting_bound() + weighing_.area_term(area_weight, width, height);
}

long double weighted_cost::missing_cost(long double width, long double height) const {
  return missing_area_cost(width, height) + outline_penalty(*outline_, width, height);
}

long double weighted_cost::total(const floorplan_measures& measured) const {
  if (!measured.fits) {
    return missing_cost(measured.width, measured.height) +
           (fitting_first_ ? 0 : weighing_.wirelength_term(measured.wirelength));
  }
  return weighing_.fitting_cost(measured);
}

std::size_t weighted_cost::least_shape(const std::vector<shape_point>& root) const {
  std::size_t chosen = 0;
  long double least = HUGE_VALL;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const auto width = static_cast<long double>(root[k].width);
    const auto height = static_cast<long double>(root[k].height);
    long double cost = 0;
    if (fits(width, height)) {
      cost = weighing_.area_term(1 - weighing_.weight, width, height);
    } else {
      // A miss's penalty only adds to what it costs before it: one that cannot beat the least
      // so far is passed over without reckoning how far it misses.
      const long double before = missing_area_cost(width, height);
      if (!(before < least)) continue;
      cost = before + outline_penalty(*outline_, width, height);
    }
    if (cost < least) {
      least = cost;
      chosen = k;
    }
  }
  return chosen;
}

long double weighted_cost::area_limit(const cost_limit& limit) const {
  if (weighing_.weight >= 1) return HUGE_VALL;
  return (limit.from + limit.allowance) * weighing_.mean_area / (1 - weighing_.weight);
}

long double weighted_cost::incremental_lower_bound(const shape_curves& curves) const {
  // What cost() measures before it places the floorplan, but for a shape within the margin of
  // the outline, which only its placement judges: it costs the less of a fit and a miss.
  const std::vector<shape_point>& root = curves.incremental_root_curve();
  const shape_point& shape = root[outline_ ? least_shape(root) : curves.chosen()];
  floorplan_measures measured;
  measured.width = static_cast<long double>(shape.width);
  measured.height = static_cast<long double>(shape.height);
  measured.area = outline_ ? measured.width * measured.height : curves.cost();
  if (!outline_ || fits(measured.width, measured.height)) return total(measured);
  measured.fits = false;
  const long double missing = total(measured);
  if (misses_past_margin(measured.width, measured.height)) return missing;
  measured.fits = true;
  return std::min(missing, total(measured));
}

bool weighted_cost::measure_wirelength(const cost_limit& limit) {
  // Each net adds to the sum, so the cost of what is summed so far is a floor of the whole.
  constexpr std::size_t NETS_PER_CHECK = 32;
  double sum = 0;
  for (std::size_t first = 0; first < nets_.nets(); first += NETS_PER_CHECK) {
    const std::size_t end = std::min(first + NETS_PER_CHECK, nets_.nets());
    sum = nets_.add_wirelength(spots_, first, end, sum);
    measures_.wirelength = static_cast<long double>(sum);
    if (end < nets_.nets() && limit.passed_by(total(measures_))) return false;
  }
  return true;
}

long double weighted_cost::cost(shape_curves& curves, const cost_limit& limit) {
  gave_up_ = curves.gave_up();
  gave_up_unplaced_ = false;
  if (gave_up_) return HUGE_VALL;
  const std::vector<shape_point>& root = curves.root_curve();
  if (outline_) curves.choose(least_shape(root));
  const shape_point& shape = root[curves.chosen()];
  // Without an outline the area is the curves' own cost, penalised beyond the aspect bounds.
  measures_.width = static_cast<long double>(shape.width);
  measures_.height = static_cast<long double>(shape.height);
  measures_.area = outline_ ? measures_.width * measures_.height : curves.cost();
  measures_.fits = !outline_ || fits_as_placed(curves, measures_.width, measures_.height);
  measures_.wirelength = 0;
  // Fitting first, a miss costs by its area and how far it misses alone: it needs no placement.
  measures_.wirelength_reckoned = weighing_.weight > 0 && (measures_.fits || !fitting_first_);
  if (measures_.wirelength_reckoned) {
    // The wirelength only adds to the cost: a floorplan that passes the limit without it is
    // not placed.
    const long double floor = total(measures_);
    gave_up_ = limit.passed_by(floor);
    gave_up_unplaced_ = gave_up_;
    if (gave_up_) return floor;
    const shape_curves::leaves_box placed = curves.place_leaves(spots_);
    measures_.width = static_cast<long double>(placed.width);
    measures_.height = static_cast<long double>(placed.height);
    measures_.fits = !outline_ || fits_as_placed(curves, measures_.width, measures_.height);
    gave_up_ = !measure_wirelength(limit);
    if (gave_up_) return total(measures_);
  }
  if (!normalised_) walk_.push_back(measures_);
  return total(measures_);
}

long double weighted_cost::cost(const floorplan_measures& measured) {
  gave_up_ = false;
  gave_up_unplaced_ = false;
  measures_ = measured;
  if (!normalised_) walk_.push_back(measures_);
  return total(measures_);
}

long double weighted_cost::placed_cost(const placement& layout) {
  floorplan_measures measured;
  measured.width = layout.bounding_box.width;
  measured.height = layout.bounding_box.height;
  measured.area = measured.width * measured.height;
  measured.fits =
      !outline_ || (measured.width <= outline_->width && measured.height <= outline_->height);
  measured.wirelength_reckoned = weighing_.weight > 0 && (measured.fits || !fitting_first_);
  if (measured.wirelength_reckoned) {
    for (const placed_module& module : layout.modules) {
      if (module.block < 0) continue;
      const rectangle& shape = module.shape;
      spots_[static_cast<std::size_t>(module.block)] = {
          {static_cast<double>(shape.x), static_cast<double>(shape.y)},
          {static_cast<double>(shape.width), static_cast<double>(shape.height)},
          module.turned};
    }
    measured.wirelength = static_cast<long double>(nets_.wirelength(spots_));
  }
  return total(measured);
}

bool weighted_cost::fit_first() {
  if (!outline_) return false;
  fitting_first_ = true;
  return true;
}

void weighted_cost::normalise(std::vector<long double>& walked) {
  assert(walked.size() == walk_.size());
  long double areas = 0;
  long double lengths = 0;
  for (const floorplan_measures& each : walk_) {
    areas += each.area;
    lengths += each.wirelength;
  }
  const auto count = static_cast<long double>(walk_.size());
  // A walk of no wirelength (no nets, or none that spans two pins) leaves it as it is.
  if (areas > 0 && std::isfinite(areas)) weighing_.mean_area = areas / count;
  if (lengths > 0 && std::isfinite(lengths)) weighing_.mean_wirelength = lengths / count;
  normalised_ = true;
  for (std::size_t k = 0; k < walked.size(); ++k) walked[k] = total(walk_[k]);
  walk_.clear();
  walk_.shrink_to_fit();
}

}  // namespace floorplan
