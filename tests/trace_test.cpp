#include "trace.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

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

}  // namespace
