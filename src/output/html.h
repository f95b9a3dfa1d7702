// The lab's page of a run: one self-contained HTML document, well-formed as XML too, with the
// run's report, its initial floorplan and a replay of the floorplan the report would name at a
// bounded number of steps (the last one the ending floorplan) to explore (hover, find, nets,
// zoom), the chart of the run and, for many starts, their table and chart. Nothing in it
// reaches outside the page: script and styles are inline, the data one JSON object in it; the
// floorplans and charts are drawn by its script, on the geometry the placement gave.
#ifndef FLOORPLAN_HTML_H_
#define FLOORPLAN_HTML_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "placement.h"
#include "run_record.h"

namespace floorplan {

// Keeps, off the run's observer seam, the floorplan that the ending report would name, at no
// more than `most_frames` steps spread evenly over the run however long it lasts: a step is
// kept every `gap` steps, and each time more are kept than allowed, every other one goes and
// the gap doubles. Told of a run anew, it forgets the last one.
class replay_recorder : public run_observer {
 public:
  struct frame {
    int step = 0;
    long double cost = 0;
    placement layout;
    std::string topology;
  };

  explicit replay_recorder(std::size_t most_frames = 48) : most_frames_(most_frames) {}
  void started(const floorplan_view& initial) override;
  [[nodiscard]] bool reads_candidates() const override { return false; }
  [[nodiscard]] bool wants_reported(int step) const override { return step % gap_ == 0; }
  void reported_so_far(int step, const floorplan_view& floorplan) override;

  // The floorplans kept, in the order of their steps; neither the initial nor the ending one.
  [[nodiscard]] const std::vector<frame>& frames() const { return frames_; }

 private:
  std::size_t most_frames_;
  int gap_ = 1;
  std::vector<frame> frames_;
};

// A pin of a net where the ending floorplan puts it, on the block or terminal of that number.
struct page_pin {
  std::size_t block = 0;
  point at;
};

// One start of many, as the page's table shows it.
struct page_start {
  std::uint32_t seed = 0;
  long double choice_cost = 0;  // the cost by which the reported start was chosen
  long double area = 0;         // the ending cost as the start reported it
  long double wirelength = 0;   // not a number when the start reckoned none
  bool fits = true;
  double seconds = 0;
};

// What the page holds beside the run. `names` names every block and terminal by number, for a
// benchmark; empty, each module goes by its one-character name.
struct page_contents {
  std::string title;
  std::string report;  // what the run printed
  std::vector<std::string> names;
  std::vector<page_pin> terminals;          // the terminals that have positions
  std::vector<std::vector<page_pin>> nets;  // each net's pins on the ending floorplan
  std::optional<rectangle> fixed_outline;
  bool weighted = false;
  std::vector<page_start> starts;
  std::size_t reported = 0;  // of `starts`, the start drawn
};

// Writes the page of the run that `run` and `replay` were told of.
void write_html(const run_recorder& run, const replay_recorder& replay,
                const page_contents& contents, std::ostream& out);

// `text` as a JSON string, quotes included, with '<', '>' and '&' written as escapes, so
// that it can stand in a script element of a page that is also read as XML.
std::string json_string(const std::string& text);

}  // namespace floorplan

#endif  // FLOORPLAN_HTML_H_
