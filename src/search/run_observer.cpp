/*
 * Copies the search's layout when the view has one; otherwise dereferences the root, which must
 * then be set.
 */
#include "run_observer.h"

namespace floorplan {

placement layout_of(const floorplan_view& floorplan) {
  return floorplan.layout != nullptr ? *floorplan.layout : place_floorplan(*floorplan.root);
}

recorded_floorplan record_of(const floorplan_view& floorplan) {
  return {layout_of(floorplan), floorplan.topology, floorplan.area};
}

}  // namespace floorplan
