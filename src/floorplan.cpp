#include "floorplan.h"

#include <cassert>
#include <cmath>

void node::set(char module_name, long double module_ratio, long double module_area) {
  name = module_name;
  ratio = module_ratio;
  area = module_area;
  const long double quotient = area / ratio;
  y[0] = std::sqrt(quotient);
  // The width comes from dividing the area, not from ratio * height: the two can differ in the
  // last place, and the area must come back exactly.
  x[0] = area / y[0];
  swap(0);
}

void node::swap(int i) {
  assert(i >= 0 && i <= 2);
  x[i + 1] = y[i];
  y[i + 1] = x[i];
}

node& module_table::add() {
  assert(size() < CAPACITY);
  records_.push_back(std::make_unique<node>());
  node* record = records_.back().get();
  slots_[records_.size() - 1] = record;
  return *record;
}
