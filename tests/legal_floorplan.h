// Checks of a floorplan of a benchmark's blocks that the multilevel search and its refinement
// both keep: every hard and soft block placed once in its own sides, none over another, and a
// topology over exactly those blocks; and a plain floorplan of them to start from.
#ifndef FLOORPLAN_TESTS_LEGAL_FLOORPLAN_H_
#define FLOORPLAN_TESTS_LEGAL_FLOORPLAN_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "benchmark.h"
#include "placement.h"
#include "topology.h"

namespace floorplan {

// Every hard and soft block of `blocks` placed once, in its own sides (a hard block's, maybe
// turned; a soft block's of its area within its bounds), none overlapping another, all inside
// the floorplan's bounding box.
inline void expect_legal(const netlist& blocks, const placement& layout) {
  std::vector<int> placed(blocks.size(), 0);
  const long double slack = 1e-9L * (layout.bounding_box.width + layout.bounding_box.height);
  for (const placed_module& module : layout.modules) {
    ASSERT_GE(module.block, 0);
    ASSERT_LT(static_cast<std::size_t>(module.block), blocks.size());
    const block& own = blocks[static_cast<std::size_t>(module.block)];
    ++placed[static_cast<std::size_t>(module.block)];
    const rectangle& shape = module.shape;
    if (own.kind == block_kind::hard) {
      const bool as_given = shape.width == own.width && shape.height == own.height;
      const bool turned = shape.width == own.height && shape.height == own.width;
      EXPECT_TRUE(as_given || turned) << own.name;
    } else {
      EXPECT_NEAR(static_cast<double>(shape.width * shape.height), static_cast<double>(own.area),
                  1e-6 * static_cast<double>(own.area))
          << own.name;
    }
    EXPECT_GE(shape.x, -slack);
    EXPECT_GE(shape.y, -slack);
    EXPECT_LE(shape.x + shape.width, layout.bounding_box.width + slack) << own.name;
    EXPECT_LE(shape.y + shape.height, layout.bounding_box.height + slack) << own.name;
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    EXPECT_EQ(placed[number], blocks[number].kind == block_kind::terminal ? 0 : 1)
        << blocks[number].name;
  }
  // Apart: swept in x, each rectangle against those that begin before it ends.
  std::vector<rectangle> shapes;
  for (const placed_module& module : layout.modules) shapes.push_back(module.shape);
  std::sort(shapes.begin(), shapes.end(),
            [](const rectangle& a, const rectangle& b) { return a.x < b.x; });
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    for (std::size_t j = i + 1;
         j < shapes.size() && shapes[j].x < shapes[i].x + shapes[i].width - slack; ++j) {
      const long double across =
          std::min(shapes[i].y + shapes[i].height, shapes[j].y + shapes[j].height) -
          std::max(shapes[i].y, shapes[j].y);
      EXPECT_LE(across, slack) << "two blocks overlap at x " << shapes[j].x;
    }
  }
}

// Whether `topology` is a postfix expression over exactly the hard and soft blocks of `blocks`.
inline bool covers_every_block(const netlist& blocks, const symbols& topology) {
  std::multiset<block_number> names;
  int depth = 0;
  for (const symbol code : topology) {
    depth += is_cut_operator(code) ? -1 : 1;
    if (depth < 1) return false;
    if (!is_cut_operator(code)) names.insert(static_cast<block_number>(code));
  }
  if (depth != 1) return false;
  std::multiset<block_number> wanted;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind != block_kind::terminal) wanted.insert(number);
  }
  return names == wanted;
}

// Every hard and soft block of `blocks` in number order, each joined to those before it by `cut`.
inline symbols chain_of_blocks(const netlist& blocks, symbol cut) {
  symbols chain;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    chain.push_back(static_cast<symbol>(number));
    if (chain.size() >= 2) chain.push_back(cut);
  }
  return chain;
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_LEGAL_FLOORPLAN_H_
