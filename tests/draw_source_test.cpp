#include "draw_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace floorplan {

namespace {

// Each source gives the C library's sequence for its seed, including the seeds that its
// seeding treats apart (0 as 1) and the largest, and two sources drawn in turn do not disturb
// each other as two users of std::rand would.
TEST(DrawSourceTest, GivesTheSequenceOfTheLibraryGeneratorForItsSeed) {
  constexpr int DRAWS = 5000;
  for (const std::uint32_t seed : {0U, 1U, 2U, 7U, 20713U, 2147483647U, 4294967295U}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    std::vector<int> expected;
    expected.reserve(DRAWS);
    for (int i = 0; i < DRAWS; ++i) expected.push_back(std::rand());
    draw_source source(seed);
    draw_source other(seed + 1);
    const draw_function draw = source.draw();
    for (int i = 0; i < DRAWS; ++i) {
      other.next();
      ASSERT_EQ(draw(), expected[static_cast<std::size_t>(i)]) << "draw " << i;
    }
  }
}

}  // namespace

}  // namespace floorplan
