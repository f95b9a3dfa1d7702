#include "curve_store.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace floorplan {

namespace {

// The cells an undone evaluation took are free again, those of a kept one are not until they
// are let go, and a cell never moves while others are made: the vertices of the kept
// evaluation point into them.
TEST(CurveStoreTest, CellsComeBackOnlyWhenUndoneOrLetGo) {
  curve_store store;
  const int kept = store.take();
  store.at(kept).push_back({3, 4, 0, 0, 'V'});
  const shape_point* const held = store.at(kept).data();
  store.keep_taken();

  // An undone evaluation's cells are taken again by the next one, and no new cell is made.
  const std::set<int> undone{store.take(), store.take()};
  EXPECT_EQ(undone.count(kept), 0U);
  store.give_back_taken();
  // Undone twice over, with nothing taken between, each cell is still free only once.
  store.give_back_taken();
  const std::size_t made = store.size();
  const std::set<int> again{store.take(), store.take()};
  EXPECT_EQ(again, undone);
  EXPECT_EQ(store.size(), made);
  EXPECT_NE(store.take(), kept);  // a new cell, not one held
  EXPECT_EQ(store.size(), made + 1);
  store.keep_taken();

  // Every cell is held now: each take makes a new one, and the old ones stay where they were.
  for (int k = 0; k < 100; ++k) store.take();
  EXPECT_EQ(store.size(), made + 101);
  EXPECT_EQ(store.at(kept).data(), held);
  EXPECT_EQ(store.at(kept).front().width, 3);
  store.give_back_taken();

  // A cell let go is free for the next evaluation: the cells free now are all but the three
  // still held, and taking them makes none.
  store.release(kept);
  const std::size_t cells = store.size();
  std::set<int> taken;
  for (std::size_t k = 0; k + 3 < cells; ++k) taken.insert(store.take());
  EXPECT_EQ(store.size(), cells);
  EXPECT_EQ(taken.size(), cells - 3);
  EXPECT_EQ(taken.count(kept), 1U);
  for (const int in_use : again) EXPECT_EQ(taken.count(in_use), 0U);
}

}  // namespace

}  // namespace floorplan
