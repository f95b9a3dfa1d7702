// The lab's page: what its recorder keeps of a run, its data's escaping, and the page itself as
// headless Chromium shows it once its script ran (one element per block where the placement
// puts it, the replay's first and last positions, the starts' order and mark), with nothing
// outside the page asked for, and the page well-formed.
#include "html.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace floorplan {

namespace {

// A view of a run at `step` with an empty placement: what the recorder is told.
void tell_step(replay_recorder& replay, int step) {
  static const std::string topology = "ab V";
  static const placement layout;
  if (replay.wants_reported(step)) replay.reported_so_far(step, {nullptr, &layout, topology, 1});
}

// However long the run, the recorder keeps at most its frames, evenly spread over it: a fault
// in the thinning keeps too many, bunches them at the start or loses the late ones.
TEST(ReplayRecorderTest, KeepsABoundedNumberOfFramesSpreadOverTheRun) {
  struct run_case {
    int steps;
    std::size_t most;
  };
  for (const run_case& c : {run_case{5, 8}, run_case{8, 8}, run_case{9, 8}, run_case{20713, 48},
                            run_case{1000000, 48}}) {
    SCOPED_TRACE(c.steps);
    replay_recorder replay(c.most);
    for (int step = 1; step <= c.steps; ++step) tell_step(replay, step);
    const auto& frames = replay.frames();
    ASSERT_LE(frames.size(), c.most);
    ASSERT_GE(frames.size(), std::min<std::size_t>(c.most / 2, static_cast<std::size_t>(c.steps)));
    const int gap = frames.front().step;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].step, gap * static_cast<int>(i + 1));
    }
    // The last frame lies within two gaps of the run's end.
    EXPECT_GT(frames.back().step, c.steps - 2 * gap);
  }
}

TEST(ReplayRecorderTest, ATellingAnewForgetsTheLastRun) {
  replay_recorder replay(4);
  for (int step = 1; step <= 100; ++step) tell_step(replay, step);
  const std::string topology = "ab V";
  const placement layout;
  replay.started({nullptr, &layout, topology, 1});
  EXPECT_TRUE(replay.frames().empty());
  EXPECT_TRUE(replay.wants_reported(1));
}

// The page's data stands in a script element of a page also read as XML: a name that closes
// the element or opens markup must not end it.
TEST(JsonStringTest, EscapesWhatWouldEndTheScriptOrTheString) {
  struct escape_case {
    std::string text;
    std::string json;
  };
  for (const escape_case& c :
       {escape_case{"cpu", "\"cpu\""}, escape_case{"a\"b\\c", "\"a\\\"b\\\\c\""},
        escape_case{"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
        escape_case{"tab\there", "\"tab\\u0009here\""},
        escape_case{"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        escape_case{"\xe9t\xe9", "\"\\u00e9t\\u00e9\""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

// One block of a floorplan panel as the page drew it.
struct shown_block {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The part of `dom` from the element with id `id` to the next panel's caption.
std::string panel_of(const std::string& dom, const std::string& id) {
  const std::size_t from = dom.find("id=\"" + id + "\"");
  if (from == std::string::npos) return "";
  const std::size_t to = dom.find("class=\"caption\"", from);
  return dom.substr(from, to - from);
}

std::map<std::string, shown_block> blocks_of(const std::string& panel) {
  static const std::regex block(
      R"re(<rect class="block[^"]*" data-name="([^"]*)" data-block="\d+" data-x="([^"]*)" data-y="([^"]*)" x="[^"]*" y="[^"]*" width="([^"]*)" height="([^"]*)")re");
  std::map<std::string, shown_block> blocks;
  for (std::sregex_iterator it(panel.begin(), panel.end(), block), end; it != end; ++it) {
    const std::smatch& m = *it;
    EXPECT_EQ(blocks.count(m[1]), 0U) << "the block " << m[1] << " is drawn twice";
    blocks[m[1]] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
  }
  return blocks;
}

// An attribute of the first element whose id is `id`.
std::string attribute_of(const std::string& dom, const std::string& id, const std::string& name) {
  const std::size_t at = dom.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  const std::size_t start = dom.rfind('<', at);
  const std::size_t end = dom.find('>', at);
  const std::regex value(name + "=\"([^\"]*)\"");
  std::smatch m;
  const std::string element = dom.substr(start, end - start);
  return std::regex_search(element, m, value) ? m[1].str() : "";
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); }

// Where the placement table puts each module: name, x, y, width, height.
std::map<std::string, shown_block> placement_of(const std::string& csv) {
  std::map<std::string, shown_block> placed;
  for (const std::string& line : lines_of(csv)) {
    if (line.rfind("name,", 0) == 0 || line.empty()) continue;
    std::istringstream fields(line);
    std::string name;
    std::string x;
    std::string y;
    std::string width;
    std::string height;
    std::getline(fields, name, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    placed[name] = {std::stod(x), std::stod(y), std::stod(width), std::stod(height)};
  }
  return placed;
}

void expect_same_blocks(const std::map<std::string, shown_block>& shown,
                        const std::map<std::string, shown_block>& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [name, block] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(shown.count(name), 1U);
    const shown_block& drawn = shown.at(name);
    EXPECT_TRUE(near(drawn.x, block.x) && near(drawn.y, block.y) &&
                near(drawn.width, block.width) && near(drawn.height, block.height))
        << drawn.x << "," << drawn.y << " " << drawn.width << "x" << drawn.height << " against "
        << block.x << "," << block.y << " " << block.width << "x" << block.height;
  }
}

class PageTest : public ProcessTest {
 protected:
  // The page's DOM once its script ran, opened at `fragment` (after '#').
  [[nodiscard]] std::string dom_of(const std::string& page,
                                   const std::string& fragment = "") const {
    const std::string profile = (root_ / "profile").string();
    const program_output shown =
        run(FLOORPLAN_CHROMIUM,
            {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--dump-dom", "--virtual-time-budget=5000",
             "file://" + (work_dir() / page).string() + (fragment.empty() ? "" : "#" + fragment)});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(attribute_of(shown.out, "status", "data-ready"), "")
        << "the page's script did not run to its end";
    return shown.out;
  }

  // The page asks for nothing outside itself and is well-formed XML.
  void expect_self_contained(const std::string& page) const {
    const std::string text = read_file(work_dir() / page);
    for (const char* outside : {"http:", "https:", "src=", "href=", "url(", "@import"}) {
      EXPECT_EQ(text.find(outside), std::string::npos) << outside;
    }
    const std::string check = "xmllint --noout '" + (work_dir() / page).string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << "the page is not well-formed";
  }
};

// The replay opens on the ending floorplan, every block where the placement puts it; its first
// position is the initial floorplan; the slider spans the run's steps.
TEST_F(PageTest, ReplayRunsFromTheInitialToTheEndingFloorplan) {
  struct run_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* last_step;
    std::size_t hidden_toggles;  // of pads, nets and outline: what the run has none of
  };
  const std::string sets = FLOORPLAN_SOURCE_DIR "/bench/sets/";
  const std::string examples = FLOORPLAN_SOURCE_DIR "/examples/";
  const run_case cases[] = {
      {"classic", {"--seed", "7", "--input", FLOORPLAN_EXAMPLE}, "20713", 3},
      {"thorough", {"--seed", "3", "--search", "thorough", "--input", FLOORPLAN_EXAMPLE}, "", 3},
      {"outline",
       {"--seed", "7", "--blocks", examples + "small.blocks", "--nets", examples + "small.nets",
        "--pl", examples + "small.pl", "--whitespace", "10"},
       "",
       0},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(),
                     {"--html", "page.html", "--placement", "ending.csv", "--trace", "trace.csv"});
    const program_output made = run(FLOORPLAN_LAB_EXE, arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    // The page changes nothing in the run.
    EXPECT_EQ(run(FLOORPLAN_LAB_EXE, c.arguments).out, made.out);
    expect_self_contained("page.html");
    EXPECT_EQ(occurrences(read_file(work_dir() / "page.html"), "<label hidden="), c.hidden_toggles);

    const std::string ending = dom_of("page.html");
    expect_same_blocks(blocks_of(panel_of(ending, "replay-panel")),
                       placement_of(read_file(work_dir() / "ending.csv")));
    const std::vector<std::string> trace = lines_of(read_file(work_dir() / "trace.csv"));
    const std::string last_step = trace.back().substr(0, trace.back().find(','));
    if (*c.last_step != '\0') {
      EXPECT_EQ(last_step, c.last_step);
    }
    EXPECT_EQ(attribute_of(ending, "replay", "data-step"), last_step);
    EXPECT_EQ(attribute_of(ending, "replay", "data-frame"), attribute_of(ending, "replay", "max"));

    const std::string first = dom_of("page.html", "frame=0");
    EXPECT_EQ(attribute_of(first, "replay", "data-step"), "0");
    const auto initial = blocks_of(panel_of(first, "initial-panel"));
    EXPECT_EQ(initial.size(), placement_of(read_file(work_dir() / "ending.csv")).size());
    expect_same_blocks(blocks_of(panel_of(first, "replay-panel")), initial);
  }
}

// The run chart of a run that recorded no steps (a multilevel run of more blocks than the flat
// search takes) says so in its frame, with no curve; a run of steps draws its curves and no note.
TEST_F(PageTest, RunChartSaysWhenTheRunRecordedNoSteps) {
  std::string blocks = "UCSC blocks 1.0\n";
  for (int k = 0; k < 320; ++k) {
    const std::string w = std::to_string(3 + k % 5);
    const std::string h = std::to_string(4 + k % 7);
    blocks += "b" + std::to_string(k) + " hardrectilinear 4 (0, 0) (0, " + h + ") (" + w + ", " +
              h + ") (" + w + ", 0)\n";
  }
  write_file(work_dir() / "large.blocks", blocks);
  const struct {
    std::vector<std::string> arguments;
    bool noted;
  } cases[] = {
      {{"--blocks", "large.blocks", "--multilevel", "--jobs", "2"}, true},
      {{"--input", FLOORPLAN_EXAMPLE}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--seed", "2", "--html", "page.html"});
    const program_output made = run(FLOORPLAN_LAB_EXE, arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string dom = dom_of("page.html");
    const std::size_t chart = dom.find("id=\"chart\"");
    ASSERT_NE(chart, std::string::npos);
    const std::string drawn = dom.substr(chart, dom.find("</svg>", chart) - chart);
    EXPECT_EQ(drawn.find("no steps: this search records none") != std::string::npos, c.noted)
        << drawn;
    EXPECT_EQ(drawn.find("<polyline") == std::string::npos, c.noted);
  }
}

// The rows of the starts' table, in the order shown: each seed, and whether it is marked.
std::vector<std::pair<std::string, bool>> start_rows(const std::string& dom) {
  static const std::regex row(
      R"re(<tr data-seed="(\d+)"( class="reported" data-reported="1")?>)re");
  std::vector<std::pair<std::string, bool>> rows;
  for (std::sregex_iterator it(dom.begin(), dom.end(), row), end; it != end; ++it) {
    rows.emplace_back((*it)[1], (*it)[2].matched);
  }
  return rows;
}

// The table lists every start in seed order, the start the lab reported marked alone; sorted
// by the cost that chose, the reported start comes first.
TEST_F(PageTest, StartsTableMarksTheReportedStart) {
  const std::string examples = FLOORPLAN_SOURCE_DIR "/examples/";
  const program_output made =
      run(FLOORPLAN_LAB_EXE, {"--seed", "4", "--starts", "5", "--jobs", "2", "--blocks",
                              examples + "small.blocks", "--nets", examples + "small.nets", "--pl",
                              examples + "small.pl", "--whitespace", "10", "--html", "page.html"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::smatch reported;
  ASSERT_TRUE(std::regex_search(made.err, reported, std::regex("seeded with (\\d+),")));
  expect_self_contained("page.html");

  const auto by_seed = start_rows(dom_of("page.html"));
  ASSERT_EQ(by_seed.size(), 5U);
  for (std::size_t i = 0; i < by_seed.size(); ++i) {
    EXPECT_EQ(by_seed[i].first, std::to_string(4 + i));
    EXPECT_EQ(by_seed[i].second, by_seed[i].first == reported[1].str()) << by_seed[i].first;
  }
  const auto by_cost = start_rows(dom_of("page.html", "sort=1"));
  ASSERT_EQ(by_cost.size(), 5U);
  EXPECT_EQ(by_cost.front().first, reported[1].str());
  EXPECT_TRUE(by_cost.front().second);
}

// A benchmark's page holds every block and every terminal with a position, and a click's nets:
// a block's nets drawn from the page opened with it chosen.
TEST_F(PageTest, BenchmarkPageHoldsEveryBlockAndPad) {
  const std::string sets = FLOORPLAN_SOURCE_DIR "/bench/sets/";
  const program_output made =
      run(FLOORPLAN_LAB_EXE,
          {"--seed", "1", "--blocks", sets + "hard49.blocks", "--nets", sets + "hard49.nets",
           "--pl", sets + "hard49.pl", "--html", "page.html", "--placement", "ending.csv"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::map<std::string, shown_block> placed =
      placement_of(read_file(work_dir() / "ending.csv"));
  const std::string dom = dom_of("page.html", "select=" + placed.begin()->first);
  const std::string panel = panel_of(dom, "replay-panel");
  expect_same_blocks(blocks_of(panel), placed);
  const std::size_t pads = occurrences(panel, "data-terminal=");
  std::size_t positioned = 0;
  for (const std::string& line : lines_of(read_file(sets + "hard49.pl"))) {
    if (!line.empty() && line[0] != '#' && line.rfind("UCLA", 0) != 0) ++positioned;
  }
  EXPECT_EQ(pads, positioned);
  std::smatch lines;
  ASSERT_TRUE(std::regex_search(panel, lines, std::regex("data-lines=\"(\\d+)\"")));
  EXPECT_GT(std::stoi(lines[1]), 0) << "the chosen block's nets are not drawn";
}

}  // namespace

}  // namespace floorplan
