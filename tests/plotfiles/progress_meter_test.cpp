// The progress line, and that a meter for no terminal draws nothing.
#include "progress_meter.h"

#include <gtest/gtest.h>

namespace {

// The elapsed seconds are passed in, so the text does not depend on a clock.
TEST(ProgressMeter, TheLineTellsBytesOfTheWholePagesAndTime) {
  orvhost::ProgressMeter meter("measuring a.plt", 100'000'000, false);
  // 12.5 percent shows as 12, while 2.06 s shows as 2.1.
  EXPECT_EQ(meter.line(12'500'000, 0, 2.06),
            "measuring a.plt: 12.5 of 100.0 MB (12 %), 0 pages, 2.1 s");
  meter.stage("plotting a.plt");
  EXPECT_EQ(meter.line(100'000'000, 1, 10),
            "plotting a.plt: 100.0 of 100.0 MB (100 %), 1 page, 10.0 s");
  // With a total of 0 there is nothing to divide by, so the percentage is left out.
  meter.setTotal(0);  // a size unknown
  EXPECT_EQ(meter.line(5, 3, 0), "plotting a.plt: 0.0 of 0.0 MB, 3 pages, 0.0 s");
}

TEST(ProgressMeter, DrawsNothingWhenDisabled) {
  testing::internal::CaptureStderr();
  {
    // The inner block destroys the meter before the capture is read, so its destructor must be
    // silent too.
    orvhost::ProgressMeter meter("plotting", 10, false);
    for (int i = 0; i < 1000; ++i) meter.update(static_cast<std::uint64_t>(i), 1);
    meter.clear();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
