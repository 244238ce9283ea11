/*
 * Checks days_from_civil against fixed day counts from 1970-01-01, negative before it.
 */
#include "base/civil_time.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(CivilTime, DaysFromCivilAcrossEpochLeapDaysAndCenturies) {
  // For example 1970-03-01 is 31 + 28 = 59, and 2000-02-29 is followed by 11016 + 1.
  struct Case {
    int64_t y, m, d, days;
  } cases[] = {
      {1970, 1, 1, 0},       {1969, 12, 31, -1},    {1970, 3, 1, 59},     {2000, 2, 29, 11016},
      {2000, 3, 1, 11017},   {1900, 3, 1, -25508},  {2024, 2, 29, 19782}, {2026, 12, 16, 20803},
      {1601, 1, 1, -134774}, {9999, 12, 31, 2932896},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(days_from_civil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
  }
}

}  // namespace
}  // namespace bm
