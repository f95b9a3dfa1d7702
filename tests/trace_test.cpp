#include "trace.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "floorplan_cost.h"

namespace floorplan {

namespace {

// Two steps written by hand: the columns in the header's order, the topology quoted where a
// module's name needs it, a refused move's cost and shape as the search tells them.
TEST(TraceTest, RowsHoldEachStepInTheHeadersColumns) {
  std::ostringstream out;
  trace_writer trace(out);
  const std::string plain = "ab,V\"cH";
  trace.stepped({100000, 12.5L, 0.5L, 12.5L, 10, plain, 1, true});
  const std::string refused = "abVcH";
  trace.stepped({99900, std::numeric_limits<long double>::infinity(),
                 std::numeric_limits<long double>::quiet_NaN(), 12.5L, 10, refused, 2, false});
  EXPECT_EQ(out.str(),
            "step,temperature,topology,area,aspect_ratio,accepted,current_area\n"
            "1,100000,\"ab,V\"\"cH\",12.5,0.5,1,12.5\n"
            "2,99900,abVcH,inf,nan,0,12.5\n");
}

// Where the search weighs wirelength or an outline, the cost columns say so and the
// candidate's area, wirelength and fit follow, each only when the run has it; a step without
// measures (a refused candidate) leaves them empty, and a candidate whose cost did not reckon
// its wirelength (a miss while the search seeks a fit) leaves that field empty, not 0. With an
// outline, the last column says whether the step packed into it (its cost a box area over A0,
// and nothing measured).
TEST(TraceTest, AWeightedRunAddsTheColumnsThatApply) {
  floorplan_measures measured;
  measured.area = 1200;
  measured.wirelength = 345.5L;
  measured.wirelength_reckoned = true;
  measured.fits = false;
  floorplan_measures unreckoned;
  unreckoned.area = 1300;
  unreckoned.fits = false;
  const struct {
    trace_columns columns;
    const char* header;
    const char* measured_row;
    const char* refused_row;
    const char* unreckoned_row;
    const char* packing_row;
  } cases[] = {
      {{true, true, true},
       "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area,wirelength,fits,"
       "packing",
       "1,10,,0.75,0.5,1,0.75,1200,345.5,0,0",
       "2,9,,inf,nan,0,0.75,,,,0",
       "3,8,,5.5,0.5,0,0.75,1300,,0,0",
       "4,0.001,,0.25,0.5,1,0.25,,,,1"},
      {{true, true, false},
       "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area,wirelength",
       "1,10,,0.75,0.5,1,0.75,1200,345.5",
       "2,9,,inf,nan,0,0.75,,",
       "3,8,,5.5,0.5,0,0.75,1300,",
       "4,0.001,,0.25,0.5,1,0.25,,"},
      {{true, false, true},
       "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area,fits,packing",
       "1,10,,0.75,0.5,1,0.75,1200,0,0",
       "2,9,,inf,nan,0,0.75,,,0",
       "3,8,,5.5,0.5,0,0.75,1300,0,0",
       "4,0.001,,0.25,0.5,1,0.25,,,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    std::ostringstream out;
    trace_writer trace(out, false, c.columns);
    const std::string topology = "abVcH";
    trace.stepped({10, 0.75L, 0.5L, 0.75L, 0.75L, topology, 1, true, &measured});
    trace.stepped({9, std::numeric_limits<long double>::infinity(),
                   std::numeric_limits<long double>::quiet_NaN(), 0.75L, 0.75L, topology, 2, false,
                   nullptr});
    trace.stepped({8, 5.5L, 0.5L, 0.75L, 0.75L, topology, 3, false, &unreckoned});
    trace.stepped({0.001L, 0.25L, 0.5L, 0.25L, 0.25L, topology, 4, true, nullptr, true});
    EXPECT_EQ(out.str(), std::string(c.header) + "\n" + c.measured_row + "\n" + c.refused_row +
                             "\n" + c.unreckoned_row + "\n" + c.packing_row + "\n");
  }
}

}  // namespace

}  // namespace floorplan
