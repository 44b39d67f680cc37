// Local wall times that are skipped or repeated by zone changes, midnight included.
#include "reminder/local_time.h"

#include <gtest/gtest.h>

#include "zone.h"

namespace pelmor::reminder {
namespace {

struct InstantCase {
  const char* zone;
  LocalDateTime local;
  std::optional<std::int64_t> instant;  // nothing: not exactly one instant
};

// Failure output names the zone, the date and hour:minute.
void PrintTo(const InstantCase& c, std::ostream* os) {
  *os << c.zone << " " << date_key(c.local) << " " << c.local.hour << ":" << c.local.minute;
}

class UniqueInstant : public ::testing::TestWithParam<InstantCase> {};

TEST_P(UniqueInstant, resolves_only_single_instants) {
  const InstantCase& c = GetParam();
  // The zone holds for this test only.
  testing::ScopedZone zone(c.zone);
  EXPECT_EQ(unique_instant(c.local), c.instant);
  if (c.instant) {
    // Every resolved instant must map back to the same date and the same minute of the day;
    // seconds are not compared.
    const LocalDateTime back = local_time_of(*c.instant);
    EXPECT_EQ(date_key(back), date_key(c.local));
    EXPECT_EQ(back.hour * 60 + back.minute, c.local.hour * 60 + c.local.minute);
  }
}

// Instants are Unix seconds. In Oslo, 2026-03-29 00:00 and 03:00 are three clock hours apart but
// only 7200 s apart, because 02:00–03:00 is skipped. In Havana, 2026-03-07 23:59 and 2026-03-08
// 01:00 are only 60 s apart, so the whole first hour of the day is missing. Overlaps such as
// Oslo's 02:30 in October occur twice, and they also resolve to nothing.
INSTANTIATE_TEST_SUITE_P(
    Zones, UniqueInstant,
    ::testing::Values(
        InstantCase{"Europe/Oslo", {2026, 6, 10, 16, 30, 0}, 1781101800},
        InstantCase{"Europe/Oslo", {2026, 3, 29, 0, 0, 0}, 1774738800},
        InstantCase{"Europe/Oslo", {2026, 3, 29, 2, 30, 0}, std::nullopt},  // spring gap
        InstantCase{"Europe/Oslo", {2026, 3, 29, 3, 0, 0}, 1774746000},
        InstantCase{"Europe/Oslo", {2026, 10, 25, 2, 30, 0}, std::nullopt},  // autumn overlap
        InstantCase{"Europe/Oslo", {2026, 10, 25, 3, 0, 0}, 1792893600},
        InstantCase{"America/Santiago", {2026, 9, 6, 0, 0, 0}, std::nullopt},  // midnight gap
        InstantCase{"America/Santiago", {2026, 9, 6, 1, 0, 0}, 1788667200},
        InstantCase{"America/Santiago", {2026, 4, 4, 23, 30, 0}, std::nullopt},  // overlap
        InstantCase{"America/Santiago", {2026, 4, 5, 0, 0, 0}, 1775361600},
        InstantCase{"America/Havana", {2026, 3, 7, 23, 59, 0}, 1772945940},
        InstantCase{"America/Havana", {2026, 3, 8, 0, 0, 0}, std::nullopt},  // midnight gap
        InstantCase{"America/Havana", {2026, 3, 8, 1, 0, 0}, 1772946000},
        InstantCase{"America/Havana", {2026, 11, 1, 0, 0, 0}, std::nullopt},  // midnight twice
        InstantCase{"America/Havana", {2026, 11, 1, 1, 0, 0}, 1793512800},
        InstantCase{"UTC", {1970, 1, 1, 0, 0, 0}, 0}));

// The two instants are one second apart. Oslo is UTC+2 here, so the second instant is still
// 2026-06-09 in UTC, yet its local day key is 2026-06-10.
TEST(LocalTime, day_key_follows_the_zone) {
  testing::ScopedZone zone("Europe/Oslo");
  EXPECT_EQ(date_key(local_time_of(1781042399)), "2026-06-09");  // 23:59:59 local
  EXPECT_EQ(date_key(local_time_of(1781042400)), "2026-06-10");
}

}  // namespace
}  // namespace pelmor::reminder
