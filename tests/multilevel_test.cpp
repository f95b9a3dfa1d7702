#include "multilevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "legal_floorplan.h"
#include "random_netlist.h"
#include "wirelength.h"

namespace floorplan {

namespace {

TEST(MultilevelTest, DeclusteredPutsEachClustersTopologyInItsPlace) {
  cluster_level level;
  level.members = {{0, 3, 4}, {1}, {2, 5}};
  const symbols top = {2, 0, STACKED_CUT, 1, SIDE_BY_SIDE_CUT};
  const std::vector<symbols> inside = {
      {2, 0, SIDE_BY_SIDE_CUT, 1, STACKED_CUT}, {0}, {1, 0, STACKED_CUT}};
  const symbols expected = {5,           2, STACKED_CUT,     4, 0, SIDE_BY_SIDE_CUT, 3, STACKED_CUT,
                            STACKED_CUT, 1, SIDE_BY_SIDE_CUT};
  EXPECT_EQ(declustered(top, level, inside), expected);
}

// Of the shapes of one topology, the one that fits the outline, though another of the same area
// comes first; without an outline, the least area within the aspect bounds.
TEST(MultilevelTest, PlaceLevelChoosesTheShapeThatFits) {
  netlist blocks;
  blocks.add_block(hard_block("a", 10, 2));
  blocks.add_block(hard_block("b", 10, 2));
  blocks.add_block(terminal_block("p"));
  const symbols topology = {0, 1, SIDE_BY_SIDE_CUT};
  struct fit_case {
    std::optional<fixed_outline> outline;
    long double width;
    long double height;
  };
  const fit_case cases[] = {{fixed_outline{20, 3}, 20, 2}, {fixed_outline{5, 20}, 4, 10}};
  for (const fit_case& each : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(each.outline->width)));
    const placement layout = place_level(blocks, topology, each.outline);
    EXPECT_EQ(layout.bounding_box.width, each.width);
    EXPECT_EQ(layout.bounding_box.height, each.height);
    expect_legal(blocks, layout);
  }
}

// Sources of one run apart for every cluster and level, and for each level's refinement, and
// apart for other seeds.
TEST(MultilevelTest, ClusterSeedsDrawApart) {
  std::set<std::uint32_t> seeds;
  std::size_t made = 0;
  for (const std::uint32_t run : {1U, 2U, 3U}) {
    for (std::size_t level = 0; level < 3; ++level) {
      for (std::size_t cluster = 0; cluster < 200; ++cluster) {
        seeds.insert(cluster_seed(run, level, cluster));
        ++made;
      }
      seeds.insert(refinement_seed(run, level));
      ++made;
    }
  }
  EXPECT_EQ(seeds.size(), made);
}

struct level_case {
  const char* name;
  random_netlist_shape shape;
  long double weight;
  long double whitespace;  // in percent; none when 0
  bool fits;               // the outline leaves room enough that the floorplan must fit
};

// The plan of `each`: small clusters, its weight, and a square outline of its whitespace.
multilevel_plan level_case_plan(const netlist& blocks, const level_case& each) {
  multilevel_plan plan;
  plan.clustering = {10, 3, 6, 1.5L};
  plan.weight = each.weight;
  if (each.whitespace > 0) {
    const long double side = std::sqrt(blocks.block_area() * (1 + each.whitespace / 100));
    plan.outline = fixed_outline{side, side};
  }
  return plan;
}

// Every level's floorplan, as the refinement's seam sees it, is a topology over that level's
// blocks, placed legally; the end is a legal floorplan of every block, inside an outline that
// leaves room.
TEST(MultilevelTest, EveryLevelIsLegal) {
  const level_case cases[] = {
      {"area", {80, 0, 100, false}, 0, 0, false},
      {"nets in a tight outline", {60, 8, 80, false}, 0.5L, 10, false},
      {"soft, area in a roomy outline", {70, 4, 90, true}, 0, 80, true},
  };
  for (const level_case& each : cases) {
    SCOPED_TRACE(each.name);
    const netlist blocks = random_netlist(5, each.shape);
    multilevel_plan plan = level_case_plan(blocks, each);
    std::vector<std::size_t> levels_seen;
    std::vector<netlist> level_blocks;
    plan.refine = [&](std::size_t level, const netlist& at, const std::vector<leaf_shapes>&,
                      std::uint32_t, symbols& topology) {
      levels_seen.push_back(level);
      EXPECT_TRUE(covers_every_block(at, topology)) << "level " << level;
      expect_legal(at, place_level(at, topology, plan.outline));
    };
    const multilevel_result result = multilevel_floorplan(blocks, plan, 11);
    ASSERT_GE(result.levels.size(), 2U);
    std::vector<std::size_t> expected_levels;
    for (std::size_t level = result.levels.size() + 1; level-- > 0;)
      expected_levels.push_back(level);
    EXPECT_EQ(levels_seen, expected_levels);
    EXPECT_TRUE(covers_every_block(blocks, result.topology));
    expect_legal(blocks, result.layout);
    if (each.fits) {
      EXPECT_LE(result.layout.bounding_box.width, plan.outline->width * (1 + 1e-9L));
      EXPECT_LE(result.layout.bounding_box.height, plan.outline->height * (1 + 1e-9L));
    }
  }
}

}  // namespace

namespace {

// The topology and every module's place, to the last bit, as one text.
std::string floorplan_text(const multilevel_result& result) {
  std::ostringstream text;
  text.precision(21);
  for (const symbol code : result.topology) text << code << ' ';
  for (const placed_module& module : result.layout.modules) {
    text << '\n'
         << module.block << ' ' << module.shape.x << ' ' << module.shape.y << ' '
         << module.shape.width << ' ' << module.shape.height << ' ' << module.turned;
  }
  return text.str();
}

// The clusters of a level run on any number of threads, each from its own source: the same
// floorplan to the last bit (a source shared among clusters, or results written by finishing
// order, differ; under ThreadSanitizer a race shows too, as does a progress told without the
// lock).
TEST(MultilevelJobsTest, SameFloorplanOnAnyThreads) {
  const netlist blocks = random_netlist(9, {36, 6, 50, true});
  multilevel_plan plan;
  plan.clustering = {6, 4, 8, 1.5L};
  plan.weight = 0.5L;
  plan.refine = blocks_refinement(plan);
  std::string alone;
  for (const std::size_t jobs : {1, 2, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    plan.jobs = jobs;
    // Told one at a time, whatever the threads: the count needs no lock of its own.
    std::size_t told = 0;
    plan.progress = [&told](const multilevel_progress& /*now*/) { ++told; };
    const multilevel_result result = multilevel_floorplan(blocks, plan, 4);
    const std::string text = floorplan_text(result);
    if (jobs == 1) alone = text;
    EXPECT_EQ(text, alone);
    std::size_t clusters = 1;  // the top
    for (const cluster_level& level : result.levels) clusters += level.members.size();
    EXPECT_EQ(told, clusters);
  }
}

// Two clusters alike in all but their blocks' names, in regions alike, floorplan their members
// from sources of their own: the same source for both would give the same topology twice.
TEST(MultilevelTest, TwinClustersDrawFromSourcesOfTheirOwn) {
  netlist blocks;
  for (int i = 0; i < 12; ++i) {
    blocks.add_block(hard_block("b" + std::to_string(i), 10 + 2 * (i % 6), 30 - 3 * (i % 6)));
  }
  for (block_number twin = 0; twin < 12; twin += 6) {
    for (block_number i = 0; i < 6; ++i) {
      for (int again = 0; again < 3; ++again)
        blocks.nets.push_back({"", {{twin + i}, {twin + (i + 1) % 6}}});
    }
  }
  multilevel_plan plan;
  plan.clustering = {2, 6, 6, 1.5L};
  const multilevel_result result = multilevel_floorplan(blocks, plan, 3);
  ASSERT_EQ(result.levels.size(), 1U);
  ASSERT_EQ(result.levels[0].members,
            (std::vector<std::vector<block_number>>{{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}));
  // Side by side: the first cluster's eleven symbols, the second's, and the cut.
  ASSERT_EQ(result.topology.size(), 23U);
  symbols first(result.topology.begin(), result.topology.begin() + 11);
  symbols second(result.topology.begin() + 11, result.topology.begin() + 22);
  for (symbol& code : second) {
    if (!is_cut_operator(code)) code -= 6;
  }
  EXPECT_NE(first, second);
  expect_legal(blocks, result.layout);
}

}  // namespace

namespace {

// Whether the root curve of `topology` over `leaves` holds a shape of `width` by `height`.
bool offers(const std::vector<leaf_shapes>& leaves, const symbols& topology, long double width,
            long double height) {
  shape_curves curves(leaves);
  curves.evaluate(topology);
  return std::any_of(curves.root_curve().begin(), curves.root_curve().end(),
                     [&](const shape_point& point) {
                       return static_cast<long double>(point.width) == width &&
                              static_cast<long double>(point.height) == height;
                     });
}

// A cluster's leaf offers its own floorplan's shapes, each from the floorplan as found or turned
// over as its sides say, none beaten by another, mirrored in the diagonal, with the least area
// of all among them (a wrong `turned` would decluster a cluster the wrong way round; a leaf
// missing its least area would leave the level above its best packing).
TEST(MultilevelTest, ClusterLeafOffersItsFloorplansShapes) {
  struct leaf_case {
    const char* name;
    random_netlist_shape shape;
    symbols topology;
  };
  const leaf_case cases[] = {
      {"two side by side", {2, 0, 0, false}, {0, 1, SIDE_BY_SIDE_CUT}},
      {"a chain of five",
       {5, 0, 0, false},
       {0, 1, STACKED_CUT, 2, SIDE_BY_SIDE_CUT, 3, STACKED_CUT, 4, SIDE_BY_SIDE_CUT}},
      {"soft among hard",
       {6, 0, 0, true},
       {0, 1, SIDE_BY_SIDE_CUT, 2, 3, STACKED_CUT, SIDE_BY_SIDE_CUT, 4, 5, SIDE_BY_SIDE_CUT,
        STACKED_CUT}},
      {"a balanced tree of eight",
       {8, 0, 0, false},
       {0, 1, STACKED_CUT, 2, 3, STACKED_CUT, SIDE_BY_SIDE_CUT, 4, 5, SIDE_BY_SIDE_CUT, 6, 7,
        STACKED_CUT, STACKED_CUT, SIDE_BY_SIDE_CUT}},
  };
  for (const leaf_case& each : cases) {
    SCOPED_TRACE(each.name);
    const netlist blocks = random_netlist(21, each.shape);
    const std::vector<leaf_shapes> members = block_leaves(blocks);
    symbols turned = each.topology;
    for (symbol& code : turned) {
      if (is_cut_operator(code)) code = code == STACKED_CUT ? SIDE_BY_SIDE_CUT : STACKED_CUT;
    }
    const leaf_shapes leaf = cluster_leaf(members, each.topology, blocks.block_area());
    ASSERT_FALSE(leaf.shapes.empty());
    ASSERT_LE(leaf.shapes.size(), CLUSTER_LEAF_SHAPES);
    EXPECT_EQ(leaf.area, static_cast<double>(blocks.block_area()));
    for (std::size_t i = 0; i < leaf.shapes.size(); ++i) {
      const leaf_sides& sides = leaf.sides[static_cast<std::size_t>(leaf.shapes[i].first)];
      EXPECT_EQ(leaf.shapes[i].width, static_cast<double>(sides.width));
      EXPECT_EQ(leaf.shapes[i].height, static_cast<double>(sides.height));
      EXPECT_TRUE(offers(members, sides.turned ? turned : each.topology, sides.width, sides.height))
          << sides.width << " x " << sides.height << (sides.turned ? " turned" : "");
      if (i > 0) {
        EXPECT_GT(leaf.shapes[i].width, leaf.shapes[i - 1].width);
        EXPECT_LT(leaf.shapes[i].height, leaf.shapes[i - 1].height);
      }
      const shape_point& mirror = leaf.shapes[leaf.shapes.size() - 1 - i];
      EXPECT_EQ(mirror.width, leaf.shapes[i].height);
    }
    shape_curves curves(members);
    curves.evaluate(each.topology);
    double least = HUGE_VAL;
    for (const shape_point& point : curves.root_curve()) {
      least = std::min(least, point.width * point.height);
    }
    double leaf_least = HUGE_VAL;
    for (const shape_point& point : leaf.shapes) {
      leaf_least = std::min(leaf_least, point.width * point.height);
    }
    EXPECT_EQ(leaf_least, least);
  }
}

// Going down, each level's floorplan takes every cluster as the level above placed it, so its
// area never grows (a cluster declustered the wrong way round, or a shape the cluster's own
// floorplan cannot take, would); the clusters' progress is told level by level, each cluster
// once, the top last.
TEST(MultilevelTest, DeclusteringKeepsEachLevelsArea) {
  const netlist blocks = random_netlist(13, {160, 6, 200, false});
  multilevel_plan plan;
  plan.clustering = {12, 6, 10, 1.5L};
  std::vector<multilevel_progress> told;
  plan.progress = [&told](const multilevel_progress& now) { told.push_back(now); };
  const multilevel_result result = multilevel_floorplan(blocks, plan, 7);
  ASSERT_GE(result.levels.size(), 2U);
  ASSERT_EQ(result.level_areas.size(), result.levels.size() + 1);
  for (std::size_t level = 0; level < result.levels.size(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_LE(result.level_areas[level], result.level_areas[level + 1] * (1 + 1e-9L));
  }
  EXPECT_GE(result.level_areas[0], blocks.block_area());
  expect_legal(blocks, result.layout);
  std::size_t at = 0;
  for (std::size_t level = 0; level < result.levels.size(); ++level) {
    const std::size_t clusters = result.levels[level].members.size();
    for (std::size_t done = 1; done <= clusters; ++done, ++at) {
      ASSERT_LT(at, told.size());
      EXPECT_EQ(told[at].level, level);
      EXPECT_EQ(told[at].done, done);
      EXPECT_EQ(told[at].clusters, clusters);
    }
  }
  ASSERT_EQ(told.size(), at + 1);
  EXPECT_EQ(told.back().level, result.levels.size());
  EXPECT_EQ(progress_text(told.back()),
            "multilevel, level 3 of 3: the top floorplan of the clusters");
  EXPECT_EQ(progress_text(told.front()), "multilevel, level 1 of 3: 1 of " +
                                             std::to_string(result.levels[0].members.size()) +
                                             " clusters floorplanned");
}

// The top is searched from several seeds and the best kept: search k draws alike whatever the
// number of searches, so each further search can only keep the top's area or shrink it, and
// among a few seeds some search beats the first (searches all from one seed, or the last one
// kept rather than the best, show here).
TEST(MultilevelTest, MoreTopSearchesKeepTheBestTop) {
  const netlist blocks = random_netlist(21, {90, 0, 100, false});
  multilevel_plan plan;
  plan.clustering = {20, 5, 8, 1.5L};
  std::vector<long double> areas;
  for (std::size_t searches = 1; searches <= 5; ++searches) {
    SCOPED_TRACE("searches " + std::to_string(searches));
    plan.top_searches = searches;
    const multilevel_result result = multilevel_floorplan(blocks, plan, 5);
    ASSERT_EQ(result.levels.size(), 1U);
    areas.push_back(result.level_areas[1]);
    if (searches > 1) {
      EXPECT_LE(areas.back(), areas[searches - 2]);
    }
    expect_legal(blocks, result.layout);
  }
  EXPECT_LT(areas.back(), areas.front());
}

// Where the plan judges the blocks' floorplan, the top search kept is the one whose declustered
// floorplan the judge finds least, whatever the top's own costs say: a judge of the area keeps
// a floorplan no larger than the top's best gives, one that prefers the largest keeps a larger
// one, and the choice is the same on any number of threads (the judge left unasked, or asked
// of the top's floorplan in place of the blocks', shows here).
TEST(MultilevelTest, AJudgeChoosesTheTopByTheBlocksFloorplan) {
  const netlist blocks = random_netlist(21, {90, 0, 100, false});
  multilevel_plan plan;
  plan.clustering = {20, 5, 8, 1.5L};
  plan.top_searches = 5;
  const auto area = [](const placement& layout) {
    return layout.bounding_box.width * layout.bounding_box.height;
  };
  const multilevel_result usual = multilevel_floorplan(blocks, plan, 5);
  plan.judge = area;
  const multilevel_result least = multilevel_floorplan(blocks, plan, 5);
  expect_legal(blocks, least.layout);
  EXPECT_LE(area(least.layout), area(usual.layout));
  plan.judge = [&area](const placement& layout) { return -area(layout); };
  const multilevel_result largest = multilevel_floorplan(blocks, plan, 5);
  expect_legal(blocks, largest.layout);
  EXPECT_GT(area(largest.layout), area(usual.layout));
  plan.jobs = 4;
  EXPECT_EQ(multilevel_floorplan(blocks, plan, 5).topology, largest.topology);
}

// A top of more clusters than the plan's large top is searched once, on the large top's
// schedule; a top of no more clusters takes the usual schedule and searches. The steps come
// from each top search's observer: a shorter last stage alone spares exactly its moves, the
// walk and the stages drawing alike (the threshold taken the wrong way, the large top's
// schedule not passed on, or its searches as many as a small top's, show here).
TEST(MultilevelTest, ALargeTopTakesItsShorterSchedule) {
  const netlist blocks = random_netlist(21, {90, 0, 100, false});
  multilevel_plan plan;
  plan.clustering = {20, 5, 8, 1.5L};
  plan.large_top = blocks.size();
  const multilevel_result usual = multilevel_floorplan(blocks, plan, 5);
  ASSERT_EQ(usual.levels.size(), 1U);
  ASSERT_EQ(usual.top_steps.size(), MULTILEVEL_TOP_SEARCHES);
  const std::size_t clusters = usual.levels.back().members.size();
  ASSERT_GE(clusters, 3U);
  plan.large_top_schedule = {THOROUGH_MOVES_PER_MODULE, THOROUGH_COOLING, 2};
  plan.large_top = clusters;
  EXPECT_EQ(multilevel_floorplan(blocks, plan, 5).top_steps, usual.top_steps);
  plan.large_top = clusters - 1;
  const multilevel_result large = multilevel_floorplan(blocks, plan, 5);
  ASSERT_EQ(large.top_steps.size(), 1U);
  const int last = last_stage_moves(static_cast<int>(clusters));
  EXPECT_EQ(usual.top_steps[0] - large.top_steps[0], last - last / 2);
  expect_legal(blocks, large.layout);
  // Fewer moves per module: every stage shorter, so the search too.
  plan.large_top_schedule = MULTILEVEL_LARGE_TOP_SCHEDULE;
  EXPECT_LT(multilevel_floorplan(blocks, plan, 5).top_steps[0], large.top_steps[0]);
}

}  // namespace

namespace {

// The picture's regions of the top level's clusters: one for each, holding exactly the blocks
// of its cluster, none overlapping another (a block counted in the cluster of a level below, or
// a box grown from the wrong corner, shows here).
TEST(MultilevelTest, TopClusterRegionsHoldTheirOwnBlocks) {
  const netlist blocks = random_netlist(17, {150, 4, 180, true});
  multilevel_plan plan;
  plan.clustering = {12, 6, 10, 1.5L};
  const multilevel_result result = multilevel_floorplan(blocks, plan, 5);
  ASSERT_GE(result.levels.size(), 2U);
  const std::vector<rectangle> regions = top_cluster_regions(blocks, plan, result.layout);
  ASSERT_EQ(regions.size(), result.levels.back().members.size());
  const long double slack =
      1e-9L * (result.layout.bounding_box.width + result.layout.bounding_box.height);
  const auto inside = [slack](const rectangle& shape, const rectangle& region) {
    return shape.x >= region.x - slack && shape.y >= region.y - slack &&
           shape.x + shape.width <= region.x + region.width + slack &&
           shape.y + shape.height <= region.y + region.height + slack;
  };
  std::vector<long double> held(regions.size(), 0);
  for (const placed_module& module : result.layout.modules) {
    auto top = static_cast<std::size_t>(module.block);
    for (const cluster_level& level : result.levels) top = level.cluster_of[top];
    ASSERT_LT(top, regions.size());
    EXPECT_TRUE(inside(module.shape, regions[top])) << "block " << module.block;
    held[top] += module.shape.width * module.shape.height;
  }
  for (std::size_t i = 0; i < regions.size(); ++i) {
    SCOPED_TRACE("cluster " + std::to_string(i));
    // Its box holds its blocks' area, within the floorplan.
    EXPECT_GE(regions[i].width * regions[i].height, held[i] * (1 - 1e-9L));
    EXPECT_TRUE(inside(
        regions[i], {0, 0, result.layout.bounding_box.width, result.layout.bounding_box.height}));
    for (std::size_t j = i + 1; j < regions.size(); ++j) {
      const long double across_x =
          std::min(regions[i].x + regions[i].width, regions[j].x + regions[j].width) -
          std::max(regions[i].x, regions[j].x);
      const long double across_y =
          std::min(regions[i].y + regions[i].height, regions[j].y + regions[j].height) -
          std::max(regions[i].y, regions[j].y);
      EXPECT_TRUE(across_x <= slack || across_y <= slack) << "overlaps cluster " << j;
    }
  }
  EXPECT_TRUE(
      top_cluster_regions(random_netlist(17, {8, 0, 6, false}), plan, result.layout).empty());
}

}  // namespace

namespace {

// The refinement of the blocks' floorplan (the lab's) starts from the floorplan the levels
// declustered, so it ends legal and no larger than that one, inside the outline where that one
// fits, its nets no longer where weighed; and it has moved something.
TEST(MultilevelTest, RefinedBlocksNeverGrow) {
  const level_case cases[] = {
      {"area", {80, 0, 100, false}, 0, 0, false},
      {"nets in a roomy outline", {70, 8, 90, false}, 0.5L, 30, true},
  };
  for (const level_case& each : cases) {
    SCOPED_TRACE(each.name);
    const netlist blocks = random_netlist(6, each.shape);
    multilevel_plan plan = level_case_plan(blocks, each);
    const multilevel_result declustered_only = multilevel_floorplan(blocks, plan, 3);
    plan.refine = blocks_refinement(plan);
    const multilevel_result refined = multilevel_floorplan(blocks, plan, 3);
    ASSERT_TRUE(covers_every_block(blocks, refined.topology));
    expect_legal(blocks, refined.layout);
    EXPECT_NE(refined.topology, declustered_only.topology);
    const auto area = [](const placement& layout) {
      return layout.bounding_box.width * layout.bounding_box.height;
    };
    EXPECT_LE(area(refined.layout), area(declustered_only.layout) * (1 + 1e-12L));
    if (each.fits) {
      EXPECT_LE(refined.layout.bounding_box.width, plan.outline->width * (1 + 1e-9L));
      EXPECT_LE(refined.layout.bounding_box.height, plan.outline->height * (1 + 1e-9L));
    }
    if (each.weight > 0) {
      const auto hpwl = [&](const placement& layout) {
        return half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
      };
      EXPECT_LE(hpwl(refined.layout), hpwl(declustered_only.layout) * (1 + 1e-9L));
    }
  }
}

// The lab's refinement moves the blocks' floorplan (level 0) and no level above it, where the
// leaves are clusters, whose floorplans the declustering takes as they are.
TEST(MultilevelTest, BlocksRefinementRefinesTheBlocksAlone) {
  const netlist blocks = random_netlist(7, {40, 0, 0, false});
  const symbols chain = chain_of_blocks(blocks, SIDE_BY_SIDE_CUT);
  const level_refinement refine = blocks_refinement(multilevel_plan{});
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  symbols above = chain;
  refine(1, blocks, leaves, 5, above);
  EXPECT_EQ(above, chain);
  symbols refined = chain;
  refine(0, blocks, leaves, 5, refined);
  EXPECT_NE(refined, chain);
  EXPECT_TRUE(covers_every_block(blocks, refined));
}

}  // namespace

}  // namespace floorplan
