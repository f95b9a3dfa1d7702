// Where the cuts' curves of the shape curves are held: cells that never move, each free, taken
// by the evaluation under way, or held by the kept one. An evaluation that is undone gives its
// cells back at once; one that is kept holds them until a later keep lets each go.
#ifndef FLOORPLAN_CURVE_STORE_H_
#define FLOORPLAN_CURVE_STORE_H_

#include <cstddef>
#include <deque>
#include <vector>

#include "shape_leaves.h"

namespace floorplan {

class curve_store {
 public:
  // A free cell, now taken by the evaluation under way; a new one when none is free.
  int take() {
    if (free_.empty()) {
      free_.push_back(static_cast<int>(cells_.size()));
      cells_.emplace_back();
    }
    const int cell = free_.back();
    free_.pop_back();
    taken_.push_back(cell);
    return cell;
  }
  std::vector<shape_point>& at(int cell) { return cells_[static_cast<std::size_t>(cell)]; }
  // The evaluation under way is undone: the cells it took are free again.
  void give_back_taken() {
    free_.insert(free_.end(), taken_.begin(), taken_.end());
    taken_.clear();
  }
  // The evaluation under way is kept: the cells it took stay held.
  void keep_taken() { taken_.clear(); }
  // A cell that the kept evaluation no longer holds.
  void release(int cell) { free_.push_back(cell); }
  // How many cells there are, free or not.
  [[nodiscard]] std::size_t size() const { return cells_.size(); }

 private:
  std::deque<std::vector<shape_point>> cells_;  // a deque never moves what it holds
  std::vector<int> free_;
  std::vector<int> taken_;  // by the evaluation under way
};

}  // namespace floorplan

#endif  // FLOORPLAN_CURVE_STORE_H_
