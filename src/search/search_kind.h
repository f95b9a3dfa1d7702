// Which search a run takes, as a value that module-file runs, benchmark runs and the benchmarks
// of the program's speed all hand to the one function that runs it (run_search, starts.h).
#ifndef FLOORPLAN_SEARCH_KIND_H_
#define FLOORPLAN_SEARCH_KIND_H_

namespace floorplan {

enum class search_kind {
  classic,   // the classic run over a module file, the one floorplan makes
  thorough,  // the thorough search over slicing floorplans, by shape curves
  bstar,     // the annealing over B*-trees: a benchmark's non-slicing floorplans
  // A benchmark of more than MULTILEVEL_LEAST_BLOCKS blocks clustered and floorplanned by
  // levels; a smaller one takes the thorough search.
  multilevel,
};

}  // namespace floorplan

#endif  // FLOORPLAN_SEARCH_KIND_H_
