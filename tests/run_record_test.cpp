// The record of a run that the picture draws: every step of a run within its bound, as told;
// past it, every k-th step from the first (k a power of two) and the last step, never more
// points than the bound.
#include "run_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace floorplan {

namespace {

// Tells `recorder` the steps 1 to `steps`, each with values of its own.
void tell_steps(run_recorder& recorder, int steps) {
  const std::string topology = "12V";
  for (int step = 1; step <= steps; ++step) {
    const long double area = 1000.0L / step;
    step_record record{100.0L / step, area, 1, area + 1, area / 2, topology, step, true};
    record.packing = step % 3 == 0;
    recorder.stepped(record);
  }
}

TEST(RunRecordTest, LongRunsAreThinnedWithinTheBound) {
  const struct {
    std::size_t bound;
    int steps;
  } cases[] = {{8, 1}, {8, 8}, {8, 9}, {8, 17}, {8, 1000}, {5, 37}, {64, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bound) + " points for " + std::to_string(c.steps) + " steps");
    run_recorder recorder(c.bound);
    tell_steps(recorder, c.steps);
    const std::vector<step_point>& curve = recorder.curve();
    ASSERT_FALSE(curve.empty());
    EXPECT_LE(curve.size(), c.bound);
    if (static_cast<std::size_t>(c.steps) <= c.bound) {
      EXPECT_EQ(curve.size(), static_cast<std::size_t>(c.steps));
    } else {
      // Thinned no further than the bound needs: more than a quarter of it is kept.
      EXPECT_GT(4 * curve.size(), c.bound);
    }
    // Every k-th step from the first, then the last step told.
    const int every = curve.size() > 2 ? curve[1].step - curve[0].step : 1;
    EXPECT_EQ(every & (every - 1), 0) << every;
    for (std::size_t i = 0; i < curve.size(); ++i) {
      const step_point& point = curve[i];
      const int step = i + 1 == curve.size() ? c.steps : 1 + static_cast<int>(i) * every;
      ASSERT_EQ(point.step, step) << i;
      EXPECT_EQ(point.temperature, 100.0L / step);
      EXPECT_EQ(point.current_area, 1000.0L / step + 1);
      EXPECT_EQ(point.best_area, 1000.0L / step / 2);
      EXPECT_EQ(point.packing, step % 3 == 0);
    }
  }
}

}  // namespace

}  // namespace floorplan
