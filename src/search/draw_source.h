// A generator of draws of its own: the very sequence that std::srand(seed) and std::rand give,
// from state that no other generator shares, so that runs on several threads each draw as the
// same run alone draws from std::rand. It keeps pointers into its own state, so it is neither
// copied nor moved; hand a run its draw() instead.
#ifndef FLOORPLAN_DRAW_SOURCE_H_
#define FLOORPLAN_DRAW_SOURCE_H_

#include <array>
#include <cstdint>
#include <cstdlib>

#include "anneal.h"

namespace floorplan {

class draw_source {
 public:
  // The sequence of std::srand(seed): a seed of 0 gives the sequence of seed 1, as there.
  explicit draw_source(std::uint32_t seed);
  draw_source(const draw_source&) = delete;
  draw_source& operator=(const draw_source&) = delete;

  // The next value, from 0 to RAND_MAX, as std::rand gives it.
  int next();

  // A draw function over this source, for as long as the source lives.
  draw_function draw() {
    return [this] { return next(); };
  }

 private:
  // As much state as std::rand keeps: 31 words and the type word before them.
  std::array<std::int32_t, 32> state_{};
  random_data data_{};
};

}  // namespace floorplan

#endif  // FLOORPLAN_DRAW_SOURCE_H_
