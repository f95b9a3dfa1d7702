#include "compaction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry.h"
#include "placement.h"

namespace floorplan {

namespace {

placement layout_of(const std::vector<rectangle>& shapes) {
  placement layout;
  long double width = 0;
  long double height = 0;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    placed_module module;
    module.block = static_cast<int>(k);
    module.shape = shapes[k];
    layout.modules.push_back(module);
    width = std::max(width, shapes[k].x + shapes[k].width);
    height = std::max(height, shapes[k].y + shapes[k].height);
  }
  layout.bounding_box = {0, 0, width, height};
  layout.dead_area = width * height - layout.module_area();
  return layout;
}

// Blocks in the cells of a grid, each smaller than its cell and somewhere inside it: apart,
// with gaps of every size between them.
placement scattered(std::mt19937& random, int columns, int rows) {
  std::uniform_real_distribution<double> share(0.2, 1);
  std::vector<rectangle> shapes;
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      const long double width = 10 * share(random);
      const long double height = 10 * share(random);
      const long double x = 10 * column + (10 - width) * (share(random) - 0.2) / 0.8;
      const long double y = 10 * row + (10 - height) * (share(random) - 0.2) / 0.8;
      shapes.push_back({x, y, width, height});
    }
  }
  return layout_of(shapes);
}

long double area(const placement& layout) {
  return layout.bounding_box.width * layout.bounding_box.height;
}

TEST(CompactionTest, PushesBlocksAsFarAsTheBlocksTheyFaceAllow) {
  struct pushed_case {
    const char* name;
    std::vector<rectangle> before;
    std::vector<rectangle> after;  // pushed left, then down
  };
  const pushed_case cases[] = {
      {"a lone block goes to the corner", {{5, 3, 2, 2}}, {{0, 0, 2, 2}}},
      {"a row closes its gaps", {{1, 0, 2, 2}, {5, 0, 1, 1}}, {{0, 0, 2, 2}, {2, 0, 1, 1}}},
      {"a block stops against the one it faces, not one beside",
       {{0, 0, 2, 2}, {4, 1, 2, 2}, {3, 5, 1, 1}},
       {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 1, 1}}},
      {"a block that faces none across goes past",
       {{0, 0, 3, 1}, {4, 2, 1, 1}},
       {{0, 0, 3, 1}, {0, 1, 1, 1}}},
      {"a block below one it does not face goes past it",
       {{0, 2, 3, 1}, {4, 0, 1, 1}},
       {{0, 1, 3, 1}, {0, 0, 1, 1}}},
  };
  for (const pushed_case& each : cases) {
    SCOPED_TRACE(each.name);
    const placement after = pushed_down(pushed_left(layout_of(each.before)));
    ASSERT_EQ(after.modules.size(), each.after.size());
    for (std::size_t k = 0; k < each.after.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(after.modules[k].shape.x, each.after[k].x);
      EXPECT_EQ(after.modules[k].shape.y, each.after[k].y);
    }
  }
  // Right and up, inside a box of 10 by 10.
  const placement up = pushed_up(pushed_right(layout_of({{0, 0, 2, 2}, {3, 0, 1, 1}}), 10), 10);
  EXPECT_EQ(up.modules[0].shape.x, 7);
  EXPECT_EQ(up.modules[0].shape.y, 8);
  EXPECT_EQ(up.modules[1].shape.x, 9);
  EXPECT_EQ(up.modules[1].shape.y, 9);
}

// Over scattered blocks, the compaction keeps every block, its sides, apart from every other and
// inside the box it may take, and never costs more than what it started from.
TEST(CompactionTest, NeverOverlapsNeverLeavesTheOutlineNeverCostsMore) {
  std::mt19937 random(39);
  const placement_cost by_area = [](const placement& layout) { return area(layout); };
  // Wirelength of a chain through the blocks in order: a cost that pushes may raise.
  const placement_cost by_chain = [](const placement& layout) {
    long double length = 0;
    for (std::size_t k = 1; k < layout.modules.size(); ++k) {
      const rectangle& a = layout.modules[k - 1].shape;
      const rectangle& b = layout.modules[k].shape;
      length += std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
    }
    return length;
  };
  for (int trial = 0; trial < 30; ++trial) {
    const placement before = scattered(random, 1 + trial % 6, 1 + trial % 5);
    const fixed_outline outline{before.bounding_box.width + 3, before.bounding_box.height + 1};
    for (const placement_cost* cost : {&by_area, &by_chain}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (cost == &by_area ? ", area" : ", chain"));
      const placement after = compacted(before, *cost, outline).value_or(before);
      EXPECT_LE((*cost)(after), (*cost)(before));
      ASSERT_EQ(after.modules.size(), before.modules.size());
      const rectangle box{0, 0, outline.width, outline.height};
      for (std::size_t k = 0; k < after.modules.size(); ++k) {
        const rectangle& shape = after.modules[k].shape;
        EXPECT_EQ(after.modules[k].block, before.modules[k].block);
        EXPECT_EQ(shape.width, before.modules[k].shape.width);
        EXPECT_EQ(shape.height, before.modules[k].shape.height);
        EXPECT_TRUE(inside(shape, box, 0)) << k;
        EXPECT_TRUE(inside(shape, after.bounding_box, 0)) << k;
        for (std::size_t j = 0; j < k; ++j) {
          EXPECT_EQ(overlap(shape, after.modules[j].shape), 0) << k << " and " << j;
        }
      }
      EXPECT_NEAR(static_cast<double>(after.dead_area),
                  static_cast<double>(area(after) - after.module_area()), 1e-9);
    }
    // Left and down shrink the box of scattered blocks; area alone keeps that.
    EXPECT_LT(area(compacted(before, by_area, outline).value()), area(before));
  }
}

// A cost that any push raises leaves the floorplan as it was.
TEST(CompactionTest, KeepsTheFloorplanWhereEveryPushCostsMore) {
  const placement before = layout_of({{1, 1, 2, 2}, {4, 1, 1, 1}});
  const placement_cost spread = [](const placement& layout) {
    const rectangle& a = layout.modules[0].shape;
    const rectangle& b = layout.modules[1].shape;
    return -(std::fabs(a.x - b.x) + std::fabs(a.y - b.y)) + (a.x == 1 && a.y == 1 ? -100 : 0);
  };
  EXPECT_FALSE(compacted(before, spread, fixed_outline{10, 10}).has_value());
}

// Blocks already against the lower-left corner and each other: no push moves one, so no step is
// kept (the report would otherwise claim a compaction that changed nothing).
TEST(CompactionTest, KeepsNoStepWhereNoBlockMoves) {
  const placement_cost by_area = [](const placement& layout) { return area(layout); };
  const placement packed = layout_of({{0, 0, 2, 2}, {2, 0, 1, 1}, {0, 2, 3, 1}});
  EXPECT_FALSE(compacted(packed, by_area, std::nullopt).has_value());
  EXPECT_FALSE(compacted(packed, by_area, fixed_outline{3, 3}).has_value());
}

}  // namespace

}  // namespace floorplan
