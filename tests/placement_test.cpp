#include "placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "floorplan.h"
#include "geometry.h"
#include "placement_table.h"
#include "test_support.h"

namespace floorplan {

namespace {

std::unique_ptr<tree> evaluated(const std::string& expression, module_table& modules) {
  auto root = std::make_unique<tree>();
  create_tree(root.get(), expression, modules.slots());
  cost(root.get(), expression, modules.slots());
  return root;
}

void add_module(module_table& modules, char name, long double area, long double ratio) {
  modules.add().set(name, ratio, area);
}

// A 2 by 2 module and a 4 by 2 one side by side: 6 by 2, the second right of the first.
TEST(PlacementTest, SideBySideAndOneAboveTheOther) {
  module_table modules;
  add_module(modules, 'a', 4, 1);     // 2 by 2
  add_module(modules, 'b', 8, 2);     // 4 by 2, or 2 by 4 turned
  add_module(modules, 'c', 2, 0.5L);  // 1 by 2
  const auto side = evaluated("abV", modules);
  const placement beside = place_floorplan(*side);
  EXPECT_EQ(beside.bounding_box.width, 6);
  EXPECT_EQ(beside.bounding_box.height, 2);
  ASSERT_EQ(beside.modules.size(), 2u);
  EXPECT_EQ(beside.modules[0].name, 'a');
  EXPECT_EQ(beside.modules[1].name, 'b');
  EXPECT_EQ(beside.modules[1].shape.x, 2);
  EXPECT_EQ(beside.modules[1].shape.y, 0);
  EXPECT_FALSE(beside.modules[1].turned);
  EXPECT_EQ(beside.dead_area, 0);

  // Under "H" the candidates are (4, 4), (2, 6), (4, 4), (2, 6): a as read under b as read
  // writes (4, 4) first, and a turned (the same 2 by 2) under b as read writes it again, last.
  const auto stacked = evaluated("abH", modules);
  const placement above = place_floorplan(*stacked);
  EXPECT_EQ(above.bounding_box.width, 4);
  EXPECT_EQ(above.bounding_box.height, 4);
  EXPECT_EQ(above.modules[0].orientation, 1);
  EXPECT_EQ(above.modules[1].orientation, 0);
  EXPECT_EQ(above.modules[1].shape.y, 2);
  EXPECT_EQ(above.dead_area, 4);  // a leaves 2 by 2 free beside it

  // c turned (2 by 1) on top of the pair: the dead space is the cut's, not the module's.
  const auto three = evaluated("abVcH", modules);
  const placement upper = place_floorplan(*three);
  ASSERT_EQ(upper.modules.size(), 3u);
  EXPECT_EQ(upper.modules[2].name, 'c');
  EXPECT_EQ(upper.modules[2].shape.y, 2);
  EXPECT_EQ(upper.bounding_box.width * upper.bounding_box.height,
            upper.module_area() + upper.dead_area);
}

// A leaf that no module bears has no shape: no cut above it gets one, so nothing is placed,
// and every leaf is listed as left out.
TEST(PlacementTest, LeafWithoutModuleLeavesTheFloorplanEmpty) {
  module_table modules;
  add_module(modules, 'a', 4, 1);
  add_module(modules, 'b', 8, 2);
  const auto root = evaluated("abVxH", modules);
  const placement result = place_floorplan(*root);
  EXPECT_EQ(result.bounding_box.width, 0);
  EXPECT_TRUE(result.modules.empty());
  EXPECT_EQ(result.unplaced, "abx");
  EXPECT_EQ(result.dead_area, 0);
}

TEST(PlacementTest, RandomFloorplansAreSoundGeometry) {
  std::mt19937 random(88);
  std::uniform_real_distribution<long double> area(0.5L, 60);
  std::uniform_real_distribution<long double> ratio(0.25L, 4);
  std::string pool = "0123456789abcdefgijklmnopqrstuvwxyz";
  for (int trial = 0; trial < 500; ++trial) {
    std::shuffle(pool.begin(), pool.end(), random);
    const std::string names = pool.substr(0, 2 + trial % 34);
    module_table modules;
    for (const char name : names) add_module(modules, name, area(random), ratio(random));
    const std::string topology = random_topology(random, names);
    SCOPED_TRACE(topology);
    const auto root = evaluated(topology, modules);
    const placement result = place_floorplan(*root);

    EXPECT_EQ(result.bounding_box.width, root->block->x[0]);
    EXPECT_EQ(result.bounding_box.height, root->block->y[0]);
    ASSERT_EQ(result.modules.size(), names.size());
    expect_sound_geometry(result, topology, modules.slots());
  }
}

TEST(PlacementTableTest, OneRowPerModuleThatReadsBackExactly) {
  module_table modules;
  add_module(modules, 'a', 3, 1.5L);  // sqrt(2) high: digits that need every place
  add_module(modules, ',', 8, 2);     // a name that CSV must quote
  const auto root = evaluated("a,V", modules);
  std::ostringstream table;
  write_placement_table(place_floorplan(*root), table);
  std::istringstream lines(table.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "name,x,y,width,height,turned");
  const node& a = *modules.slots()[0];
  std::getline(lines, line);
  char* end = nullptr;
  ASSERT_EQ(line.substr(0, 6), "a,0,0,");
  EXPECT_EQ(std::strtold(line.c_str() + 6, &end), a.x[0]);
  ASSERT_EQ(*end, ',');
  EXPECT_EQ(std::strtold(end + 1, &end), a.y[0]);
  EXPECT_EQ(std::string(end), ",0");
  std::getline(lines, line);
  ASSERT_EQ(line.substr(0, 4), "\",\",");
  EXPECT_EQ(std::strtold(line.c_str() + 4, &end), a.x[0]);
  EXPECT_EQ(std::string(end), ",0,4,2,0");
  EXPECT_FALSE(std::getline(lines, line));
}

}  // namespace

}  // namespace floorplan
