#include "svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "anneal.h"
#include "floorplan.h"
#include "process.h"
#include "test_support.h"

namespace floorplan {

namespace {

TEST(SvgTest, TextIsEscapedForXml) {
  struct escape_case {
    std::string text;
    std::string escaped;
  };
  const escape_case cases[] = {
      {"ab<V>&\"'", "ab&lt;V&gt;&amp;&quot;&apos;"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                   // UTF-8 stays as it is
      {"a\xe9V", "a&#233;V"},                           // a lone byte is a Latin-1 character
      {std::string("x\x01y\x7f"), "x&#xfffd;y&#127;"},  // no control characters in XML
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escaped(c.text), c.escaped);
}

// A run of two steps over three modules, one of them turned, told to the recorder by hand.
run_recorder small_run(module_table& modules, const std::string& topology) {
  modules.add().set('a', 1, 4);
  modules.add().set('<', 2, 8);
  modules.add().set('c', 0.5L, 2);
  tree root;
  create_tree(&root, topology, modules.slots());
  cost(&root, topology, modules.slots());
  run_recorder recorder;
  const long double area = area_of(root);
  recorder.started({&root, nullptr, topology, area});
  for (int step = 1; step <= 2; ++step) {
    recorder.stepped({100000.0L / step, area, 1, area, area, topology, step, step == 2});
  }
  recorder.finished({&root, nullptr, topology, area});
  return recorder;
}

class SvgFileTest : public ProcessTest {};
// Pictures of lengths and costs beyond double, which valgrind cannot reckon: it leaves this
// suite out.
class SvgRangeTest : public ProcessTest {};

TEST_F(SvgFileTest, PictureIsWellFormedAndSelfContained) {
  module_table modules;
  const run_recorder recorder = small_run(modules, "a<VcH");
  std::ostringstream picture;
  write_svg(recorder, "three & more", picture);
  const std::string svg = picture.str();
  write_file(work_dir() / "run.svg", svg);
  const std::string check = "xmllint --noout '" + (work_dir() / "run.svg").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << svg;

  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos);
  EXPECT_EQ(svg.find("url(http"), std::string::npos);
  EXPECT_NE(svg.find("<title>three &amp; more</title>"), std::string::npos);
  EXPECT_NE(svg.find("Topology: a&lt;VcH"), std::string::npos);
  // 6 by 2 with c turned (2 by 1) on top: 6 by 3, of which 6 - 2 = 4 dead.
  EXPECT_NE(svg.find("Width × height: 6 × 3"), std::string::npos);
  EXPECT_NE(svg.find("Area: 18, of which dead space 22.2 %"), std::string::npos);
  EXPECT_NE(svg.find("class=\"turned\""), std::string::npos);
  for (const char* label : {">a</text>", ">&lt;</text>", ">c</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
}

// A floorplan of one block, numbered 0, of `width` by `height`.
placement one_block(long double width, long double height) {
  placement layout;
  layout.bounding_box = {0, 0, width, height};
  layout.modules.push_back({EMPTY_MARK, {0, 0, width, height}, 0, false, 0});
  return layout;
}

// A run of no steps that starts and ends with `layout`.
run_recorder still_run(const placement& layout) {
  run_recorder recorder;
  recorder.started({nullptr, &layout, "b", 5000});
  recorder.finished({nullptr, &layout, "b", 5000});
  return recorder;
}

// A run told to the recorder by hand over one block: steps of the temperatures and
// costs given, in turn.
run_recorder run_of_costs(const placement& layout, const std::vector<long double>& temperatures,
                          const std::vector<long double>& costs) {
  run_recorder recorder;
  recorder.started({nullptr, &layout, "b", 1});
  long double best = std::numeric_limits<long double>::infinity();
  for (std::size_t i = 0; i < costs.size(); ++i) {
    if (costs[i] < best) best = costs[i];
    recorder.stepped({temperatures[i % temperatures.size()], costs[i], 1, costs[i], best, "b",
                      static_cast<int>(i) + 1, true});
  }
  recorder.finished({nullptr, &layout, "b", 1});
  return recorder;
}

// The texts of the elements of `style` in `svg`, in order.
std::vector<std::string> texts_of_class(const std::string& svg, const std::string& style) {
  std::vector<std::string> texts;
  const std::string mark = "class=\"" + style + "\">";
  for (std::size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const std::size_t begin = at + mark.size();
    texts.push_back(svg.substr(begin, svg.find('<', begin) - begin));
  }
  return texts;
}

// A run that told no step (the multilevel search's) says so in its chart's frame, where an
// empty frame would read as a chart gone wrong; a run of steps draws its curves instead.
TEST(SvgTest, AChartOfNoStepsSaysSo) {
  const placement layout = one_block(100, 50);
  const std::string note = "no steps: this search records none";
  std::ostringstream still;
  write_svg(still_run(layout), "still", still);
  EXPECT_EQ(texts_of_class(still.str(), "note"), std::vector<std::string>{note});
  std::ostringstream stepped;
  write_svg(run_of_costs(layout, {2, 1}, {7, 6}), "stepped", stepped);
  EXPECT_TRUE(texts_of_class(stepped.str(), "note").empty());
  EXPECT_NE(stepped.str().find("class=\"best\""), std::string::npos);
}

// The starts chart's caption names the seeds it shows: a range of several, one seed alone.
TEST(SvgTest, StartsCaptionNamesItsSeeds) {
  const placement layout = one_block(10, 10);
  const run_recorder recorder = still_run(layout);
  const struct {
    std::vector<long double> costs;
    std::string caption;
  } cases[] = {
      {{7}, "The starts: the ending cost of each, seed 5<"},
      {{7, 6}, "The starts: the ending cost of each, seeds 5 to 6<"},
      {{7, 6, 8}, "The starts: the ending cost of each, seeds 5 to 7<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    std::ostringstream picture;
    write_svg(recorder, "starts", picture, {c.costs, 0, 5});
    EXPECT_NE(picture.str().find(c.caption), std::string::npos) << picture.str();
  }
}

// The starts chart draws each start that missed its outline hollow, the one reported among them
// too, and says so in a legend; a chart where every start fits has no such mark. The reported
// start's dot is larger than the others.
TEST(SvgTest, StartsThatMissTheOutlineAreMarked) {
  const placement layout = one_block(10, 10);
  const run_recorder recorder = still_run(layout);
  const struct {
    std::vector<bool> missed;
    std::size_t reported;
    std::vector<std::string> classes;
  } cases[] = {
      {{true, false, true},
       1,
       {"start missed-start", "start reported-start", "start missed-start"}},
      {{false, true, false}, 1, {"start", "start reported-start missed-start", "start"}},
      {{}, 2, {"start", "start", "start reported-start"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classes[1]);
    std::ostringstream picture;
    write_svg(recorder, "starts", picture, {{7, 6, 8}, c.reported, 5, c.missed});
    const std::string svg = picture.str();
    std::vector<std::string> classes;
    std::vector<double> radii;
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1)) {
      const std::size_t begin = svg.find("class=\"", at) + 7;
      classes.push_back(svg.substr(begin, svg.find('"', begin) - begin));
      radii.push_back(std::stod(svg.substr(svg.find(" r=\"", at) + 4)));
    }
    EXPECT_EQ(classes, c.classes);
    ASSERT_EQ(radii.size(), 3U);
    for (std::size_t i = 0; i < radii.size(); ++i) {
      if (i != c.reported) {
        EXPECT_GT(radii[c.reported], radii[i]) << "start " << i;
      }
    }
    const std::vector<std::string> legend = texts_of_class(svg, "legend missed-legend");
    EXPECT_EQ(legend.size(), c.missed.empty() ? 0U : 1U);
    if (c.missed.empty()) {
      EXPECT_EQ(svg.find("missed"), std::string::npos);
    }
  }
}

// The starts chart's seed axis names whole seeds only, each once, in order: a few starts give
// ticks between two seeds, which name no seed.
TEST(SvgTest, StartsAxisNamesEachSeedOnce) {
  const placement layout = one_block(10, 10);
  const run_recorder recorder = still_run(layout);
  for (std::size_t count = 2; count <= 12; ++count) {
    SCOPED_TRACE(count);
    const std::vector<long double> costs(count, 7);
    std::ostringstream picture;
    write_svg(recorder, "starts", picture, {costs, 0, 5});
    std::vector<std::string> labels = texts_of_class(picture.str(), "axis step-axis");
    // After the run chart's step labels, when it has any.
    const auto steps = std::find(labels.begin(), labels.end(), "step");
    if (steps != labels.end()) labels.erase(labels.begin(), steps + 1);
    ASSERT_FALSE(labels.empty());
    ASSERT_EQ(labels.back(), "seed");
    labels.pop_back();
    ASSERT_GE(labels.size(), 2U);
    for (std::size_t i = 1; i < labels.size(); ++i) {
      EXPECT_LT(std::stoul(labels[i - 1]), std::stoul(labels[i])) << labels[i];
    }
    EXPECT_EQ(labels.front(), "5");
  }
}

// A heading wider than the page, a benchmark's or a module file's (many starts name the start
// reported), is wrapped onto more lines, at spaces or within a word longer than a line, none of
// them wider than the page (1140 pixels at 8.6 a character: 132 characters) and the page
// lowered to hold them; past six lines the last holds the rest, narrowed. Each line's text is
// the heading's, in order.
TEST(SvgTest, ALongHeadingIsWrapped) {
  const placement layout = one_block(10, 10);
  const std::vector<std::string> names = {"b"};
  const std::string block_legend =
      " — hatched: dead space; a black corner: a block turned; each at its own scale";
  const std::string module_legend =
      " — hatched: dead space; a black corner: a module turned by a quarter turn";
  const std::string starts =
      "floorplan-lab --seed 1 --input examples/input_file.txt --search thorough --starts 16 (the "
      "best start: seed 2)";
  const struct {
    std::string title;
    bool benchmark;
    std::size_t lines;
    bool last_narrowed;
  } cases[] = {
      {"floorplan-lab --seed 1", true, 1, false},
      {"floorplan-lab --seed 1 --blocks " + std::string(150, 'x') + " --pl p", true, 3, false},
      {"a " + std::string(300, 'y'), true, 3, false},
      {std::string(40, 'e') + " é" + std::string(130, 'z'), true, 2, false},
      {std::string(2000, 'w'), true, 6, true},
      {"floorplan-lab --seed 1", false, 1, false},
      {starts, false, 2, false},
      {std::string(2000, 'm'), false, 6, true},
  };
  long one_line_height[2] = {0, 0};  // the first case's of either kind
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::ostringstream picture;
    write_svg(run_of_costs(layout, {1}, {1}), c.title, picture, {}, c.benchmark ? &names : nullptr,
              {});
    const std::string svg = picture.str();
    std::vector<std::string> lines = texts_of_class(svg, "heading");
    lines.erase(std::find(lines.begin(), lines.end(), "Initial floorplan"), lines.end());
    // (A narrowed line's class is followed by its length.)
    ASSERT_EQ(lines.size(), c.lines - (c.last_narrowed ? 1 : 0));
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << line;
      joined += line;
      std::size_t characters = 0;
      for (const char byte : line)
        characters += (static_cast<unsigned char>(byte) & 0xc0U) != 0x80U;
      EXPECT_LE(characters, 132U) << line;
    }
    // Broken at a space, the space goes; within a word, nothing does.
    std::string whole = xml_escaped(c.title + (c.benchmark ? block_legend : module_legend));
    whole.erase(std::remove(whole.begin(), whole.end(), ' '), whole.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    if (c.last_narrowed) {
      EXPECT_EQ(whole.rfind(joined, 0), 0U);
    } else {
      EXPECT_EQ(joined, whole);
    }
    // The page's own height, the first in the picture.
    const std::size_t at = svg.find(" height=\"") + 9;
    const long height = std::stol(svg.substr(at, svg.find('"', at) - at));
    if (c.lines == 1) one_line_height[c.benchmark ? 1 : 0] = height;
    EXPECT_EQ(height, one_line_height[c.benchmark ? 1 : 0] + 19 * static_cast<long>(c.lines - 1));
    EXPECT_EQ(svg.find("<g transform=\"translate(0 ") != std::string::npos, c.lines > 1);
    EXPECT_EQ(svg.find("textLength=") != std::string::npos, c.last_narrowed);
  }
}

// The cost axis of a weighted run, whose costs may all lie below 1 or 2: the labels of its
// ticks are distinct numbers rising up the axis, with no more decimals than telling them apart
// takes.
TEST(SvgTest, CostAxisLabelsAreDistinct) {
  const placement layout = one_block(10, 10);
  const std::vector<std::string> names = {"b"};
  picture_extras extras;
  extras.weighted = true;
  const struct {
    long double highest;  // the costs run from a tenth of it to it
    std::vector<std::string> labels;
  } cases[] = {
      {1.6L, {"0.0", "0.5", "1.0", "1.5"}},
      {0.72L, {"0.0", "0.2", "0.4", "0.6"}},
      {3e-5L, {"0.00000", "0.00001", "0.00002", "0.00003"}},
      {1.5e10L, {"0", "5000000000", "10000000000", "15000000000"}},
      {250, {"0", "50", "100", "150", "200", "250"}},
      {3e20L, {"0", "1e+20", "2e+20", "3e+20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.highest));
    const run_recorder recorder =
        run_of_costs(layout, {1, 0.5L}, {c.highest, c.highest / 10, c.highest / 2});
    std::ostringstream picture;
    write_svg(recorder, "costs", picture, {}, &names, extras);
    EXPECT_EQ(texts_of_class(picture.str(), "axis area-axis"), c.labels);
  }
}

// Within a tiny outline a weighted cost, and the temperature set from it, lie far beyond any
// double, and a refused move costs infinity: the chart still draws the run on its axes and
// writes no number that is not finite.
TEST_F(SvgRangeTest, ChartOfCostsBeyondDoubleWritesOnlyFiniteNumbers) {
  const placement layout = one_block(10, 10);
  const std::vector<std::string> names = {"b"};
  picture_extras extras;
  extras.weighted = true;
  extras.fixed_outline = rectangle{0, 0, 1e-300L, 1e-300L};
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    const char* label;
    std::vector<long double> temperatures;
    std::vector<long double> costs;
    std::string temperature_label;  // one of the temperature axis's
  } cases[] = {
      {"beyond double", {9e605L, 9e604L, 9e603L}, {6e605L, inf, 4e605L, nan, 5e605L}, "1e+605"},
      {"below double", {1e-4000L, 1e-4001L}, {3, 2, inf, 1}, "1e-4001"},
      {"no temperature", {0, nan, -1}, {3, 2, 1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const run_recorder recorder = run_of_costs(layout, c.temperatures, c.costs);
    std::ostringstream picture;
    write_svg(recorder, "tiny outline", picture, {}, &names, extras);
    const std::string svg = picture.str();
    for (const char* word : {"inf", "nan", "INF", "NAN"}) {
      EXPECT_EQ(svg.find(word), std::string::npos) << word;
    }
    write_file(work_dir() / "run.svg", svg);
    const std::string check = "xmllint --noout '" + (work_dir() / "run.svg").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    const std::vector<std::string> decades = texts_of_class(svg, "axis temperature-axis");
    if (c.temperature_label.empty()) continue;
    EXPECT_NE(std::find(decades.begin(), decades.end(), c.temperature_label), decades.end());
    // Every step's temperature is drawn, inside the chart.
    const std::size_t curve = svg.find("class=\"temperature\"");
    ASSERT_NE(curve, std::string::npos);
    const std::size_t points = svg.rfind("points=\"", curve);
    std::istringstream pairs(svg.substr(points + 8, svg.find('"', points + 8) - points - 8));
    std::size_t drawn = 0;
    for (std::string pair; pairs >> pair; ++drawn) {
      const double y = std::strtod(pair.c_str() + pair.find(',') + 1, nullptr);
      EXPECT_GE(y, 618.0) << pair;  // the chart's top and bottom
      EXPECT_LE(y, 858.0) << pair;
    }
    EXPECT_EQ(drawn, c.costs.size());
  }
}

// A run over one block whose steps pack into an outline where `packing` says so, each costing
// its step's number.
run_recorder run_packing(const placement& layout, const std::vector<bool>& packing) {
  run_recorder recorder;
  recorder.started({nullptr, &layout, "b", 1});
  for (std::size_t i = 0; i < packing.size(); ++i) {
    const auto cost = static_cast<long double>(i + 1);
    recorder.stepped(
        {1, cost, 1, cost, 1, "b", static_cast<int>(i) + 1, true, nullptr, packing[i]});
  }
  recorder.finished({nullptr, &layout, "b", 1});
  return recorder;
}

// The `class="packing"` rectangles of `svg`, each as its x and width.
std::vector<std::pair<std::string, std::string>> packing_rects(const std::string& svg) {
  std::vector<std::pair<std::string, std::string>> rects;
  const std::string mark = "class=\"packing\"";
  for (std::size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const std::size_t start = svg.rfind("<rect", at);
    const std::string rect = svg.substr(start, at - start);
    const auto value = [&rect](const std::string& name) {
      const std::size_t begin = rect.find(name + "=\"") + name.size() + 2;
      return rect.substr(begin, rect.find('"', begin) - begin);
    };
    rects.emplace_back(value("x"), value("width"));
  }
  return rects;
}

// The steps that pack into an outline cost the area of a box over A0, not the weighted cost:
// the chart shades each run of them from the step before its first to its last (the chart is
// 1000 wide from 100, six steps here), says in a swatched legend what they cost, and its
// heading says that the left axis holds either. A run that packs at every step needs no shade:
// its heading and legend name the box area. One that never packs is drawn as it always was.
TEST(SvgTest, PackingStepsAreShadedAndNamed) {
  const placement layout = one_block(10, 10);
  const std::vector<std::string> names = {"b"};
  picture_extras extras;
  extras.weighted = true;
  using rects = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* label;
    std::vector<bool> packing;
    rects shaded;  // the legend's swatch, then the bands
    const char* heading;
    const char* best_legend;
  } cases[] = {
      {"two runs of packing",
       {false, true, true, false, false, true},
       {{"400.00", "14.00"}, {"266.67", "333.33"}, {"933.33", "166.67"}},
       "The run: the weighted cost, or box area over A0 where shaded (left axis), and the "
       "temperature (right axis, logarithmic)",
       "— best cost"},
      {"every step packs",
       {true, true, true, true, true, true},
       {},
       "The run, packing into the outline: the box area over A0 (left axis) and the temperature "
       "(right axis, logarithmic)",
       "— best box area"},
      {"none packs",
       {false, false, false, false, false, false},
       {},
       "The run: the current and the best weighted cost (left axis) and the temperature (right "
       "axis, logarithmic) at every step",
       "— best cost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ostringstream picture;
    write_svg(run_packing(layout, c.packing), "a run", picture, {}, &names, extras);
    const std::string svg = picture.str();
    EXPECT_EQ(packing_rects(svg), c.shaded);
    const std::vector<std::string> headings = texts_of_class(svg, "heading");
    EXPECT_NE(std::find(headings.begin(), headings.end(), c.heading), headings.end());
    EXPECT_EQ(texts_of_class(svg, "legend best-legend"), std::vector<std::string>{c.best_legend});
    const std::vector<std::string> legend = texts_of_class(svg, "legend packing-legend");
    if (c.packing == std::vector<bool>(6, false)) {
      EXPECT_EQ(svg.find("packing"), std::string::npos);
    } else {
      ASSERT_EQ(legend.size(), 1U);
      EXPECT_NE(legend[0].find("A0"), std::string::npos);
    }
  }
}

// A floorplan that costs more than its bounding box's area (the thorough search's penalty beyond
// the aspect bounds) says so in its caption; one that costs its area does not.
TEST(SvgTest, PenalisedCostIsCaptioned) {
  module_table modules;
  modules.add().set('a', 1, 4);
  modules.add().set('b', 1, 4);
  modules.add().set('c', 1, 4);
  const std::string topology = "abVcV";  // 6 by 2
  tree root;
  create_tree(&root, topology, modules.slots());
  cost(&root, topology, modules.slots());
  run_recorder recorder;
  recorder.started({&root, nullptr, topology, 12});
  recorder.stepped({1, 27, 3, 27, 12, topology, 1, true});
  recorder.finished({&root, nullptr, topology, 27});
  std::ostringstream picture;
  write_svg(recorder, "penalised", picture);
  const std::string svg = picture.str();
  EXPECT_NE(svg.find(">Area: 12, of which dead space 0.0 %</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Area: 12, of which dead space 0.0 %; cost 27 with the aspect-ratio "
                     "penalty</text>"),
            std::string::npos);
}

TEST_F(SvgFileTest, FloorplanWithoutShapeSaysSo) {
  module_table modules;
  const run_recorder recorder = small_run(modules, "a<VxH");
  std::ostringstream picture;
  write_svg(recorder, "missing", picture);
  EXPECT_NE(picture.str().find("no placement: no shape for a&lt;x"), std::string::npos);
  write_file(work_dir() / "run.svg", picture.str());
  const std::string check = "xmllint --noout '" + (work_dir() / "run.svg").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Named blocks, one large and one a sliver: each rectangle carries its name as a tooltip, the
// label stands only where it fits, and a long topology is cut short.
TEST_F(SvgFileTest, NamedBlocksHaveTooltipsAndLabelsWhereTheyFit) {
  placement layout;
  layout.bounding_box = {0, 0, 100, 50};
  layout.modules.push_back({EMPTY_MARK, {0, 0, 99, 50}, 0, false, 0});
  layout.modules.push_back({EMPTY_MARK, {99, 0, 1, 50}, 0, false, 1});
  const std::string topology =
      "wide_block a_sliver_with_a_long_name V" + std::string(80, ' ') + "x";
  run_recorder recorder;
  recorder.started({nullptr, &layout, topology, 5000});
  recorder.finished({nullptr, &layout, topology, 5000});
  const std::vector<std::string> names = {"wide_block", "a_sliver_with_a_long_name"};
  std::ostringstream picture;
  write_svg(recorder, "blocks", picture, {}, &names);
  const std::string svg = picture.str();
  write_file(work_dir() / "blocks.svg", svg);
  const std::string check = "xmllint --noout '" + (work_dir() / "blocks.svg").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << svg;
  EXPECT_NE(svg.find("<title>wide_block</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>a_sliver_with_a_long_name</title>"), std::string::npos);
  EXPECT_NE(svg.find(">wide_block</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">a_sliver_with_a_long_name</text>"), std::string::npos);
  EXPECT_EQ(svg.find(" x<"), std::string::npos);  // the topology's end is cut off
  EXPECT_NE(svg.find("Topology: wide_block a_sliver_with_a_long_name V"), std::string::npos);
}

// A floorplan of 100 by 50 that was to fit an outline of 200 by 50: the outline sets the scale
// of both panels (the wider of the two fills its panel) and is drawn on both at the floorplan's
// corner; the chosen block's net lines and a cluster's region only on the ending floorplan, and
// none of it, nor its style, without extras.
TEST_F(SvgFileTest, TheFixedOutlineAndTheNetsOfABlockAreDrawn) {
  const placement layout = one_block(100, 50);
  const run_recorder recorder = still_run(layout);
  const std::vector<std::string> names = {"b"};
  picture_extras extras;
  extras.fixed_outline = rectangle{0, 0, 200, 50};
  extras.ending_net_lines.push_back({{0, 0}, {100, 50}});
  extras.ending_regions.push_back({50, 10, 50, 40});
  extras.weighted = true;
  std::ostringstream picture;
  write_svg(recorder, "outline", picture, {}, &names, extras);
  const std::string svg = picture.str();
  write_file(work_dir() / "outline.svg", svg);
  const std::string check = "xmllint --noout '" + (work_dir() / "outline.svg").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << svg;
  // The panels are 550 wide and 420 high, their bottom at 492: a scale of 550 / 200.
  const std::string initial_outline =
      R"(<rect x="30.00" y="354.50" width="550.00" height="137.50" class="fixed-outline"/>)";
  const std::string ending_outline =
      R"(<rect x="620.00" y="354.50" width="550.00" height="137.50" class="fixed-outline"/>)";
  EXPECT_NE(svg.find(initial_outline), std::string::npos) << svg;
  EXPECT_NE(svg.find(ending_outline), std::string::npos);
  EXPECT_NE(svg.find(R"(<rect x="620.00" y="354.50" width="275.00" height="137.50" )"
                     R"(class="outline"/>)"),
            std::string::npos);
  const std::string line = R"(<line x1="620.00" y1="492.00" x2="895.00" y2="354.50" class="net"/>)";
  EXPECT_NE(svg.find(line), std::string::npos);
  EXPECT_EQ(svg.find("class=\"net\""), svg.rfind("class=\"net\""));  // on one panel only
  const std::string region =
      R"(<rect x="757.50" y="354.50" width="137.50" height="110.00" class="cluster"/>)";
  EXPECT_NE(svg.find(region), std::string::npos);
  EXPECT_EQ(svg.find("class=\"cluster\""), svg.rfind("class=\"cluster\""));
  EXPECT_NE(svg.find("; blue:"), std::string::npos);
  EXPECT_NE(svg.find("dashed red: the fixed outline"), std::string::npos);
  EXPECT_NE(svg.find("best weighted cost"), std::string::npos);

  std::ostringstream plain;
  write_svg(recorder, "outline", plain, {}, &names);
  EXPECT_EQ(plain.str().find("class=\"fixed-outline\""), std::string::npos);
  EXPECT_EQ(plain.str().find("class=\"net\""), std::string::npos);
  EXPECT_EQ(plain.str().find("cluster"), std::string::npos);
  EXPECT_EQ(plain.str().find("weighted"), std::string::npos);

  // An outline and nets without clusters: the clusters' style too is left out.
  extras.ending_regions.clear();
  std::ostringstream unclustered;
  write_svg(recorder, "outline", unclustered, {}, &names, extras);
  EXPECT_NE(unclustered.str().find(".fixed-outline{"), std::string::npos);
  EXPECT_EQ(unclustered.str().find("cluster"), std::string::npos);
}

// An outline far larger than its floorplan of 100 by 50 would draw the floorplan at no size:
// the view holds it only as far as twice the floorplan's larger side, and it runs off the
// panel, drawn as far as the panel's edge, without a side along the edge.
TEST_F(SvgFileTest, AFixedOutlineFarLargerThanTheFloorplanRunsOffThePanel) {
  const placement layout = one_block(100, 50);
  const run_recorder recorder = still_run(layout);
  const std::vector<std::string> names = {"b"};
  const struct {
    rectangle outline;
    std::string module;  // the block on the ending panel
    std::string drawn;   // the outline on the ending panel
  } cases[] = {
      // A scale of 550 / 200: the block is 275 by 137.5; the outline runs off to the right.
      {{0, 0, 1e25L, 50},
       R"(<rect x="620.00" y="354.50" width="275.00" height="137.50" fill=)",
       R"(<path d="M620.00 354.50V492.00H1170.00M1170.00 354.50H620.00" class="fixed-outline"/>)"},
      // A scale of 420 / 200: the block is 210 by 105; the outline runs off the top.
      {{0, 0, 50, 1e25L},
       R"(<rect x="620.00" y="387.00" width="210.00" height="105.00" fill=)",
       R"(<path d="M620.00 72.00V492.00H725.00V72.00" class="fixed-outline"/>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn);
    picture_extras extras;
    extras.fixed_outline = c.outline;
    std::ostringstream picture;
    write_svg(recorder, "outline", picture, {}, &names, extras);
    const std::string svg = picture.str();
    EXPECT_NE(svg.find(c.module), std::string::npos) << svg;
    EXPECT_NE(svg.find(c.drawn), std::string::npos) << svg;
  }
}

// A floorplan of 100 by 50 that misses its outline of 40 by 40 keeps the scale it has alone,
// 550 / 100, with the net lines too: the outline lies inside it, 220 by 220.
TEST_F(SvgFileTest, AFixedOutlineSmallerThanTheFloorplanLeavesItsScale) {
  const placement layout = one_block(100, 50);
  const run_recorder recorder = still_run(layout);
  const std::vector<std::string> names = {"b"};
  for (const bool nets : {false, true}) {
    SCOPED_TRACE(nets);
    picture_extras extras;
    extras.fixed_outline = rectangle{0, 0, 40, 40};
    if (nets) extras.ending_net_lines.push_back({{0, 0}, {100, 50}});
    std::ostringstream picture;
    write_svg(recorder, "outline", picture, {}, &names, extras);
    const std::string svg = picture.str();
    EXPECT_NE(svg.find(R"(<rect x="620.00" y="217.00" width="550.00" height="275.00" fill=)"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(R"(<rect x="620.00" y="272.00" width="220.00" height="220.00" )"
                       R"(class="fixed-outline"/>)"),
              std::string::npos);
  }
}

// The ending panel's view holds the pins that the net lines of a floorplan of 100 by 50 reach
// within a quarter of its longer side (25) beyond it, to the left and below too; a line to a
// pin farther out is cut at the panel's edge, an arrowhead marking it, and no number of the
// picture overflows, however far the pin; a line wholly off the panel is left out.
TEST_F(SvgRangeTest, NetLinesStayOnTheEndingPanel) {
  const placement layout = one_block(100, 50);
  const run_recorder recorder = still_run(layout);
  const std::vector<std::string> names = {"b"};
  // The ending panel's lower-left corner is at (620, 492), its upper-right at (1170, 72).
  const struct {
    const char* label;
    point from;
    point to;
    std::string line;  // as drawn; empty for none
    std::string box;   // the floorplan's bounding box as drawn
    std::string end;   // the arrowhead's path, empty for none
  } cases[] = {
      {"near on the right: the view holds it, at a scale of 550 / 120",
       {50, 25},
       {120, 50},
       R"(<line x1="849.17" y1="377.42" x2="1170.00" y2="262.83" class="net"/>)",
       R"(<rect x="620.00" y="262.83" width="458.33" height="229.17" class="outline"/>)",
       ""},
      {"near on the lower left: the floorplan drawn up and right of the panel's corner",
       {50, 25},
       {-20, -10},
       R"(<line x1="940.83" y1="331.58" x2="620.00" y2="492.00" class="net"/>)",
       R"(<rect x="711.67" y="217.00" width="458.33" height="229.17" class="outline"/>)",
       ""},
      {"far on the right: the view reaches 25 beyond, at a scale of 550 / 125",
       {50, 25},
       {1e6L, 25},
       R"(<line x1="840.00" y1="382.00" x2="1170.00" y2="382.00" class="net"/>)",
       R"(<rect x="620.00" y="272.00" width="440.00" height="220.00" class="outline"/>)",
       R"(<path d="M1170.00 382.00L1162.00 385.50L1162.00 378.50Z" class="net-end"/>)"},
      {"beyond any double down and right",
       {50, 25},
       {1e4000L, -1e4000L},
       R"(<line x1="840.00" y1="272.00" x2="1060.00" y2="492.00" class="net"/>)",
       R"(<rect x="620.00" y="162.00" width="440.00" height="220.00" class="outline"/>)",
       R"(<path d="M1060.00 492.00L1051.87 488.82L1056.82 483.87Z" class="net-end"/>)"},
      {"so far on the right that its place on the page would overflow",
       {50, 25},
       {1e4932L, 25},
       R"(<line x1="840.00" y1="382.00" x2="1170.00" y2="382.00" class="net"/>)",
       R"(<rect x="620.00" y="272.00" width="440.00" height="220.00" class="outline"/>)",
       R"(<path d="M1170.00 382.00L1162.00 385.50L1162.00 378.50Z" class="net-end"/>)"},
      {"wholly beyond the right edge",
       {1e6L, 0},
       {1e6L, 50},
       "",
       R"(<rect x="620.00" y="272.00" width="440.00" height="220.00" class="outline"/>)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    picture_extras extras;
    extras.ending_net_lines.emplace_back(c.from, c.to);
    std::ostringstream picture;
    write_svg(recorder, "nets", picture, {}, &names, extras);
    const std::string svg = picture.str();
    for (const char* word : {"inf", "nan"}) EXPECT_EQ(svg.find(word), std::string::npos) << word;
    const std::size_t ending = svg.find(">Ending floorplan<");
    ASSERT_NE(ending, std::string::npos);
    if (c.line.empty()) {
      EXPECT_EQ(svg.find("class=\"net\""), std::string::npos);
    } else {
      EXPECT_NE(svg.find(c.line), std::string::npos) << svg.substr(ending, 900);
    }
    EXPECT_NE(svg.find(c.box, ending), std::string::npos) << svg.substr(ending, 900);
    if (c.end.empty()) {
      EXPECT_EQ(svg.find("class=\"net-end\""), std::string::npos);
    } else {
      EXPECT_NE(svg.find(c.end), std::string::npos) << svg.substr(ending, 900);
    }
  }
}

}  // namespace

}  // namespace floorplan
