#pragma once
// Calendar arithmetic in the proleptic Gregorian calendar, without the C
// library's time zone state (timegm and friends are not thread-safe to rely on).
#include <cstdint>

namespace bm {

// Days since 1970-01-01 of a date (month 1..12). Years count from March so
// that the leap day falls at the end of the counted year.
constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace bm
