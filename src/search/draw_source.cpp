#include "draw_source.h"

#include <stdexcept>

namespace floorplan {

draw_source::draw_source(std::uint32_t seed) {
  // The C library's own generator, over state of the size that its std::rand keeps: the same
  // recurrence from the same seeding. The state is int-aligned, as it must be.
  if (initstate_r(seed, reinterpret_cast<char*>(state_.data()), sizeof(state_), &data_) != 0) {
    throw std::logic_error("draw_source: the C library refused the generator's state");
  }
}

int draw_source::next() {
  std::int32_t value = 0;
  random_r(&data_, &value);
  return value;
}

}  // namespace floorplan
