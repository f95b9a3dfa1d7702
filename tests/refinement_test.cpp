#include "refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "anneal.h"
#include "draw_source.h"
#include "legal_floorplan.h"
#include "multilevel.h"
#include "random_netlist.h"
#include "root_cost.h"
#include "wirelength.h"

namespace floorplan {

namespace {

bool fits(const placement& layout, const fixed_outline& outline) {
  return layout.bounding_box.width <= outline.width * (1 + 1e-9L) &&
         layout.bounding_box.height <= outline.height * (1 + 1e-9L);
}

// The measure the refinement keeps from rising, reckoned from the placement: within the
// outline the area of a fit, else the box that holds the floorplan and the outline; without one
// the area, penalised beyond the aspect bounds.
long double placed_measure(const placement& layout, const refinement_plan& plan) {
  const long double width = layout.bounding_box.width;
  const long double height = layout.bounding_box.height;
  if (!plan.outline) return width * height * aspect_penalty(width / height, plan.bounds);
  if (fits(layout, *plan.outline)) return width * height;
  return std::max(width, plan.outline->width) * std::max(height, plan.outline->height);
}

long double placed_wirelength(const netlist& blocks, const placement& layout) {
  return half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
}

struct refine_case {
  const char* name;
  random_netlist_shape shape;
  long double weight;
  bool outline;  // the start's own box: it fits, and must go on fitting
};

// From a shuffled floorplan, the refinement keeps every block once and apart, never lets the
// measure rise (nor the wirelength, where weighed), keeps a floorplan that fits inside its
// outline, and tells the measures it went from and to as the placements show them. An exchange
// of two subtrees one of which holds the other loses blocks; a move kept though it is worse, or
// though its nets grow longer, shows in the measures.
TEST(RefinementTest, KeepsEveryBlockAndNeverRises) {
  const refine_case cases[] = {
      {"area alone", {60, 0, 0, false}, 0, false},
      {"soft blocks", {50, 0, 0, true}, 0, false},
      {"in its outline", {60, 0, 0, false}, 0, true},
      {"nets weighed", {60, 6, 90, false}, 0.5L, false},
      {"nets weighed in its outline", {60, 6, 90, false}, 0.5L, true},
  };
  for (const refine_case& each : cases) {
    SCOPED_TRACE(each.name);
    const netlist blocks = random_netlist(3, each.shape);
    draw_source source(5);
    symbols topology = shuffled(chain_of_blocks(blocks, SIDE_BY_SIDE_CUT), source.draw());
    refinement_plan plan;
    plan.weight = each.weight;
    plan.bounds = {1.0L / 3, 3};
    plan.moves = 3000;
    plan.window = 12;
    const placement start = place_level(blocks, topology, std::nullopt, plan.bounds);
    if (each.outline) {
      plan.outline = fixed_outline{start.bounding_box.width, start.bounding_box.height};
    }
    const placement before = place_level(blocks, topology, plan.outline, plan.bounds);
    const refinement_outcome outcome =
        refine_floorplan(blocks, block_leaves(blocks), topology, plan, 9);
    ASSERT_TRUE(covers_every_block(blocks, topology));
    const placement after = place_level(blocks, topology, plan.outline, plan.bounds);
    expect_legal(blocks, after);
    const long double from = placed_measure(before, plan);
    const long double to = placed_measure(after, plan);
    EXPECT_NEAR(static_cast<double>(outcome.from), static_cast<double>(from),
                static_cast<double>(1e-9L * from));
    EXPECT_NEAR(static_cast<double>(outcome.to), static_cast<double>(to),
                static_cast<double>(1e-9L * to));
    EXPECT_LE(to, from * (1 + 1e-12L));
    // A shuffled floorplan leaves the descent much to win.
    EXPECT_LT(to, 0.95L * from);
    EXPECT_GT(outcome.kept, 0U);
    if (plan.outline) {
      EXPECT_TRUE(fits(after, *plan.outline));
    }
    if (each.weight > 0) {
      EXPECT_LE(placed_wirelength(blocks, after), placed_wirelength(blocks, before) * (1 + 1e-9L));
    }
  }
}

// The same seed, the same moves: the same floorplan; another seed draws other moves.
TEST(RefinementTest, FollowsItsSeed) {
  const netlist blocks = random_netlist(4, {40, 0, 0, false});
  const symbols chain = chain_of_blocks(blocks, STACKED_CUT);
  refinement_plan plan;
  plan.moves = 500;
  plan.window = 10;
  const auto refined = [&](std::uint32_t seed) {
    symbols topology = chain;
    refine_floorplan(blocks, block_leaves(blocks), topology, plan, seed);
    return topology;
  };
  EXPECT_EQ(refined(1), refined(1));
  EXPECT_NE(refined(1), refined(2));
}

// Of the root's shapes, the fit of least area, though a miss of less area comes first; a
// curve that never fits measures by the least box that holds a shape and the outline.
TEST(RefinementTest, OutlineMeasureTakesTheFitOfLeastArea) {
  const std::vector<shape_point> root = {{2, 10, 0, -1, 0}, {4, 6, 1, -1, 0}, {6, 5, 2, -1, 0}};
  struct measure_case {
    fixed_outline outline;
    long double measure;
    std::size_t chosen;
  };
  const measure_case cases[] = {
      {{5, 8}, 24, 1},  // the first misses though its area is 20
      {{7, 7}, 24, 1},  // both the second and the third fit
      {{1, 1}, 20, 0},  // none fits: the box that holds the outline is the shape itself
  };
  for (const measure_case& each : cases) {
    SCOPED_TRACE(static_cast<double>(each.outline.width));
    std::size_t chosen = 99;
    EXPECT_EQ(outline_measure(root, each.outline, chosen), each.measure);
    EXPECT_EQ(chosen, each.chosen);
  }
}

}  // namespace

}  // namespace floorplan
