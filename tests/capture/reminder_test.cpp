// The daily reminder check under fixed zones, an injected clock and a
// recording notifier.
#include "reminder/reminder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture_db.h"
#include "db/db.h"
#include "fakes.h"
#include "zone.h"

namespace pelmor::reminder {
namespace {

using testing::CaptureDb;
using testing::RecordingNotifier;
using testing::SpanRow;

// Europe/Oslo, 2026-06-10 (summer time, UTC+2).
constexpr std::int64_t kDayStart = 1781042400;  // 00:00 local
// kTarget − kDayStart is 59400 s, 16.5 hours; every case below is timed from these two.
constexpr std::int64_t kTarget = 1781101800;    // 16:30 local
// The day key that reminder_last must hold after a reminder is shown on this day.
constexpr const char* kDay = "2026-06-10";

// An active span with idle 0; only such spans add to the tracked time.
SpanRow active(std::int64_t start, std::int64_t seconds) {
  return {start, start + seconds, "Editor", "main.cpp", 0};
}

using Settings = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Reminder : public ::testing::Test {
 protected:
  // zone_ is declared before db, so the zone is in force before the database and its settings
  // exist. Every test starts enabled with a 16:30 time.
  Reminder() : zone_("Europe/Oslo") {
    db.set_setting("reminder_enabled", "1");
    db.set_setting("reminder_time", "16:30");
  }

  // A null value deletes the row, so a case can test an absent setting. Keys are spliced into the
  // SQL, so only fixed test keys belong here.
  void apply(const Settings& settings) {
    for (const auto& [key, value] : settings) {
      if (value) db.set_setting(key, *value);
      else db.exec("DELETE FROM settings WHERE key = '" + key + "';");
    }
  }
  // Each status adds one 30-minute entry on the given day.
  void add_entries(const std::vector<std::string>& statuses, const std::string& day = kDay) {
    for (const std::string& status : statuses) {
      db.exec("INSERT INTO entries (date, minutes, description, status) VALUES ('" + day +
              "', 30, 'work', '" + status + "');");
    }
  }
  // maybe_remind reads the time only through the lambda, so now stays fixed for the whole check.
  void check_at(std::int64_t now) {
    maybe_remind(db.state(), notifier, [now] { return now; });
  }
  // The day key of the last shown reminder, or nothing when none was recorded.
  std::optional<std::string> last() { return db::get_setting(*db.state().conn.lock(), "reminder_last"); }

  testing::ScopedZone zone_;

 public:
  CaptureDb db;
  RecordingNotifier notifier;
};

struct Case {
  const char* name;
  Settings settings;
  std::vector<SpanRow> spans;
  std::int64_t now;
  std::optional<std::string> title;  // nothing: no notification
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReminderCase : public Reminder, public ::testing::WithParamInterface<Case> {};

// A due check shows exactly one notification and stores today's key; any other check must leave
// reminder_last as it was.
TEST_P(ReminderCase, notifies_only_when_due) {
  const Case& c = GetParam();
  apply(c.settings);
  for (const SpanRow& span : c.spans) db.add_span(span);
  const auto before = last();
  check_at(c.now);
  if (c.title) {
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].title, *c.title);
    EXPECT_EQ(last(), kDay);
  } else {
    // The message is built only on failure, when shown has an element to print.
    EXPECT_TRUE(notifier.shown.empty()) << notifier.shown[0].title;
    EXPECT_EQ(last(), before);
  }
}

// One active hour, 01:00 to 02:00 local, which gives the title 1h 00m.
const std::vector<SpanRow> kHour = {active(kDayStart + 3600, 3600)};

// Expectations: a reminder is due from the target time through six hours after it, inclusive.
// reminder_enabled must be exactly "1". The time is one or two digits, a colon, then one or two
// digits, with hour 0–23 and minute 0–59; surrounding blanks are trimmed, Unicode spaces included,
// and any other form turns the reminder off. At least 1800 active seconds are needed, and a span
// counts whole on the day it starts. Titles floor to whole minutes: 3599 s is 59m, 3900 s is 1h
// 05m, 37260 s is 10h 21m.
INSTANTIATE_TEST_SUITE_P(
    Oslo, ReminderCase,
    ::testing::Values(
        Case{"due_at_the_time", {}, kHour, kTarget, "1h 00m tracked today"},
        Case{"one_second_early", {}, kHour, kTarget - 1, std::nullopt},
        Case{"six_hours_after", {}, kHour, kTarget + 21600, "1h 00m tracked today"},
        Case{"six_hours_and_a_second_after", {}, kHour, kTarget + 21601, std::nullopt},
        Case{"enabled_missing", {{"reminder_enabled", std::nullopt}}, kHour, kTarget, std::nullopt},
        Case{"enabled_true_is_off", {{"reminder_enabled", "true"}}, kHour, kTarget, std::nullopt},
        Case{"enabled_01_is_off", {{"reminder_enabled", "01"}}, kHour, kTarget, std::nullopt},
        Case{"enabled_blank_1_is_off", {{"reminder_enabled", " 1"}}, kHour, kTarget, std::nullopt},
        Case{"time_missing", {{"reminder_time", std::nullopt}}, kHour, kTarget, std::nullopt},
        Case{"time_with_blanks", {{"reminder_time", "  16:30 \t"}}, kHour, kTarget,
             "1h 00m tracked today"},
        Case{"time_with_no_break_spaces", {{"reminder_time", "\u00a016:30\u202f"}}, kHour, kTarget,
             "1h 00m tracked today"},
        Case{"time_with_an_ideographic_space", {{"reminder_time", "16:30\u3000"}}, kHour, kTarget,
             "1h 00m tracked today"},
        Case{"time_one_digit_parts", {{"reminder_time", "9:5"}}, kHour, kDayStart + 9 * 3600 + 300,
             "1h 00m tracked today"},
        Case{"time_with_seconds", {{"reminder_time", "16:30:00"}}, kHour, kTarget, std::nullopt},
        Case{"time_twelve_hour_form", {{"reminder_time", "4:30 PM"}}, kHour, kTarget, std::nullopt},
        Case{"time_hour_24", {{"reminder_time", "24:00"}}, kHour, kTarget, std::nullopt},
        Case{"time_minute_60", {{"reminder_time", "16:60"}}, kHour, kTarget, std::nullopt},
        Case{"time_three_digit_hour", {{"reminder_time", "016:30"}}, kHour, kTarget, std::nullopt},
        Case{"already_shown_today", {{"reminder_last", kDay}}, kHour, kTarget, std::nullopt},
        Case{"shown_another_day", {{"reminder_last", "2026-06-09"}}, kHour, kTarget,
             "1h 00m tracked today"},
        Case{"active_1799_is_too_little", {}, {active(kDayStart, 1799)}, kTarget, std::nullopt},
        Case{"active_1800", {}, {active(kDayStart, 1800)}, kTarget, "30m tracked today"},
        Case{"active_3599", {}, {active(kDayStart, 3599)}, kTarget, "59m tracked today"},
        Case{"active_3900_pads_minutes", {}, {active(kDayStart, 3900)}, kTarget,
             "1h 05m tracked today"},
        Case{"active_37260", {}, {active(kDayStart, 37260)}, kTarget, "10h 21m tracked today"},
        Case{"span_from_yesterday_adds_nothing", {}, {active(kDayStart - 600, 3600)}, kTarget,
             std::nullopt},
        Case{"span_into_tomorrow_counts_whole",
             {},
             {active(kDayStart + 86400 - 600, 3000)},
             kTarget,
             "50m tracked today"},
        // At 00:30 the target is tonight's 20:00, not last night's.
        Case{"window_ends_at_local_midnight",
             {{"reminder_time", "20:00"}},
             {active(kDayStart - 7200, 3600), active(kDayStart, 1800)},
             kDayStart + 1800,
             std::nullopt},
        Case{"idle_spans_add_nothing",
             {},
             {{kDayStart, kDayStart + 7200, "Away", "", 1}, active(kDayStart + 7200, 1000)},
             kTarget,
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One set of entry statuses for the day, and the body expected for it.
struct BodyCase {
  std::vector<std::string> statuses;
  std::string body;
};

class ReminderBody : public Reminder, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ReminderBody, tells_what_waits) {
  db.add_span(active(kDayStart, 3600));
  add_entries(GetParam().statuses);
  // Suggested entries on another day must not raise the draft count.
  add_entries({"suggested"}, "2026-06-09");  // another day's entries do not count
  check_at(kTarget);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].body, GetParam().body);
}

// Only suggested entries count as drafts, with singular and plural wording. A day with entries but
// none suggested reads as all approved, and a day with no entries asks for an analysis.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReminderBody,
    ::testing::Values(
        BodyCase{{}, "Analyse the day to draft your entries."},
        BodyCase{{"approved", "dismissed", "exported"}, "Everything is approved and ready to log."},
        BodyCase{{"suggested", "approved"}, "1 draft is waiting for you."},
        BodyCase{{"suggested", "suggested"}, "2 drafts are waiting for you."}));

// Dropping the entries table makes the count fail. The reminder still goes out with the analysis
// body, and the day is recorded.
TEST_F(Reminder, failed_entry_counts_ask_for_an_analysis) {
  db.add_span(active(kDayStart, 3600));
  db.exec("DROP TABLE entries;");
  check_at(kTarget);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].body, "Analyse the day to draft your entries.");
  EXPECT_EQ(last(), kDay);
}

// After one reminder, reminder_last blocks the rest of the day. The second check, at 17:30, falls
// inside the new 17:00 window and is still silent.
TEST_F(Reminder, shows_once_a_day_whatever_changes) {
  db.add_span(active(kDayStart, 3600));
  check_at(kTarget);
  db.set_setting("reminder_time", "17:00");
  db.set_setting("reminder_enabled", "0");
  db.set_setting("reminder_enabled", "1");
  check_at(kTarget + 3600);
  EXPECT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(last(), kDay);
}

// A failed show does not record the day, so the check 60 s later shows the reminder.
TEST_F(Reminder, failed_hand_over_is_retried_at_the_next_check) {
  db.add_span(active(kDayStart, 3600));
  notifier.fail = true;
  check_at(kTarget);
  EXPECT_EQ(last(), std::nullopt);
  notifier.fail = false;
  check_at(kTarget + 60);
  EXPECT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(last(), kDay);
}

// 1774738800 is 00:00 local and 1774746000 is 03:00, so the span gives one active hour and the
// check runs at 03:10. The reminder time 02:30 never occurs that day, and no reminder comes.
TEST_F(Reminder, time_in_a_gap_gives_no_reminder) {
  // 2026-03-29 02:30 does not exist in Oslo.
  db.set_setting("reminder_time", "02:30");
  db.add_span(active(1774738800, 3600));
  check_at(1774746000 + 600);  // 03:10 local
  EXPECT_TRUE(notifier.shown.empty());
}

// 1772946000 is 01:00 local, the first hour of 2026-03-08. The span covers the two active hours up
// to 10:00 and the check comes a minute later, yet the test expects no reminder for a day whose
// midnight does not exist.
TEST_F(Reminder, day_with_a_midnight_gap_has_no_window) {
  testing::ScopedZone havana("America/Havana");  // 2026-03-08 00:00 does not exist
  db.set_setting("reminder_time", "10:00");
  const std::int64_t ten = 1772946000 + 9 * 3600;  // 10:00 local
  db.add_span(active(ten - 7200, 7200));
  check_at(ten + 60);
  EXPECT_TRUE(notifier.shown.empty());
}

// The same setup on a day whose midnight occurs twice, again with no reminder. The following day,
// 86400 s later, must behave normally and record 2026-11-02.
TEST_F(Reminder, day_with_a_doubled_midnight_has_no_window) {
  testing::ScopedZone havana("America/Havana");  // 2026-11-01 00:00 occurs twice
  db.set_setting("reminder_time", "10:00");
  const std::int64_t ten = 1793512800 + 9 * 3600;
  db.add_span(active(ten - 7200, 7200));
  check_at(ten + 60);
  EXPECT_TRUE(notifier.shown.empty());
  // The next day is an ordinary one.
  db.add_span(active(ten + 86400 - 7200, 7200));
  check_at(ten + 86400 + 60);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(last(), "2026-11-02");
}

}  // namespace
}  // namespace pelmor::reminder
