// The span step on a real database file: one row per scenario.
#include "tracker/record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "capture_db.h"

namespace pelmor::tracker {
namespace {

using testing::CaptureDb;
using testing::SpanRow;

// Together with kBrowser, gives two distinct app-and-title pairs.
const Activity kEditor{"Editor", "main.cpp"};
// The span commands store any int64; `now` minus this does not fit in one.
constexpr std::int64_t kFarPast = std::numeric_limits<std::int64_t>::min();
const Activity kBrowser{"Browser", "Docs"};

// Row builders: editor is an active span of kEditor; away is the idle span, with app Away, an
// empty title and idle 1.
SpanRow editor(std::int64_t start, std::int64_t end) { return {start, end, "Editor", "main.cpp", 0}; }
SpanRow away(std::int64_t start, std::int64_t end) { return {start, end, "Away", "", 1}; }

// One call of record: the rows before it, its arguments now, idle_secs, threshold and activity,
// and the full table expected after it.
struct Scenario {
  const char* name;
  std::vector<SpanRow> before;
  std::int64_t now;
  std::uint64_t idle_secs;
  std::uint64_t threshold;
  Activity activity;
  std::vector<SpanRow> after;
  std::string fixture_sql = "";  // e.g. a trigger that makes a write fail
  std::string log_prefix = "";   // the one expected log line starts so; empty: no line
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Active samples, where idle is below the threshold: the same activity extends the newest span
// while now minus its end is at most 13 s, so an end of 987 extends to 1000 and 986 starts a new
// span. Otherwise a new span starts five seconds back, at now minus 5. An end so old that now
// minus it overflows counts as a long gap. A now that is not later than the newest end writes
// nothing. A newest row whose title is stored as an integer counts as no row.
class RecordScenario : public ::testing::TestWithParam<Scenario> {};

// Each scenario gets its own database file, so rows never carry over from one to the next.
TEST_P(RecordScenario, writes_the_expected_rows) {
  const Scenario& s = GetParam();
  CaptureDb db;
  for (const SpanRow& row : s.before) db.add_span(row);
  // The fixture SQL runs after the starting rows are added, so a failing trigger cannot block
  // their inserts.
  if (!s.fixture_sql.empty()) db.exec(s.fixture_sql);

  std::vector<std::string> lines;
  // record receives the locked connection and the sample values, and every log line it emits is
  // collected.
  record(*db.state().conn.lock(), s.now, s.idle_secs, s.threshold, s.activity,
         [&](std::string_view line) { lines.emplace_back(line); });

  EXPECT_EQ(db.spans(), s.after);
  if (s.log_prefix.empty()) {
    // The message is built only when the expectation fails, so front() runs only when a line
    // exists.
    EXPECT_TRUE(lines.empty()) << lines.front();
  } else {
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 returns 0 only when the line starts with the prefix.
    EXPECT_EQ(lines[0].rfind(s.log_prefix, 0), 0u) << lines[0];
    // The database's own message follows the fixed text.
    EXPECT_GT(lines[0].size(), s.log_prefix.size());
  }
}

// Aborts every UPDATE on spans, so both extending and cutting back fail.
const char* const kFailExtend =
    "CREATE TRIGGER fail BEFORE UPDATE ON spans BEGIN SELECT RAISE(ABORT, 'disk says no'); END;";
// Aborts every INSERT, so a span for a new activity is never written.
const char* const kFailInsert =
    "CREATE TRIGGER fail BEFORE INSERT ON spans BEGIN SELECT RAISE(ABORT, 'disk says no'); END;";
// Aborts only inserts with idle = 1, so the cut back goes through and only the away insert fails.
const char* const kFailIdleInsert =
    "CREATE TRIGGER fail BEFORE INSERT ON spans WHEN NEW.idle = 1 "
    "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;";

// Idle samples: the cutoff is now minus idle, floored at 0. The newest span's end moves down to
// the cutoff, but never below its start or above its old end, and older rows stay as they are. An
// away span then runs from the cutoff to now (1005 − 300 = 705). An existing away span is extended
// instead, unless the gap since its end is long. With threshold 0, the scenario expects away(999,
// 1000) and leaves the newest span untouched. Scenario names become test names.
INSTANTIATE_TEST_SUITE_P(
    Spans, RecordScenario,
    ::testing::Values(
        Scenario{"empty_table_starts_five_seconds_back", {}, 1000, 0, 300, kEditor, {editor(995, 1000)}},
        Scenario{"same_activity_five_seconds_later_extends", {editor(900, 995)}, 1000, 0, 300, kEditor,
                 {editor(900, 1000)}},
        Scenario{"gap_of_13_seconds_still_extends", {editor(900, 987)}, 1000, 0, 300, kEditor,
                 {editor(900, 1000)}},
        Scenario{"gap_of_14_seconds_starts_five_back", {editor(900, 986)}, 1000, 0, 300, kEditor,
                 {editor(900, 986), editor(995, 1000)}},
        Scenario{"another_app_joins_without_a_gap", {editor(900, 995)}, 1000, 0, 300, kBrowser,
                 {editor(900, 995), {995, 1000, "Browser", "Docs", 0}}},
        Scenario{"another_title_is_another_activity", {editor(900, 995)}, 1000, 0, 300,
                 {"Editor", "main.h"}, {editor(900, 995), {995, 1000, "Editor", "main.h", 0}}},
        Scenario{"row_ending_in_the_far_past_is_a_long_gap", {editor(kFarPast, kFarPast + 10)}, 1000, 0,
                 300, kEditor, {editor(kFarPast, kFarPast + 10), editor(995, 1000)}},
        Scenario{"late_sample_of_another_app_starts_five_back", {editor(900, 992)}, 1000, 0, 300,
                 kBrowser, {editor(900, 992), {995, 1000, "Browser", "Docs", 0}}},
        Scenario{"found_away_backdates_the_newest_span", {editor(700, 1000)}, 1005, 300, 300, kEditor,
                 {editor(700, 705), away(705, 1005)}},
        Scenario{"newest_span_begun_after_cutoff_keeps_zero_length", {editor(800, 1000)}, 1005, 300,
                 300, kEditor, {editor(800, 800), away(705, 1005)}},
        Scenario{"newest_span_ended_before_cutoff_leaves_a_gap", {editor(100, 200)}, 1005, 300, 300,
                 kEditor, {editor(100, 200), away(705, 1005)}},
        Scenario{"older_rows_are_not_cut_back",
                 {editor(600, 900), {900, 1000, "Browser", "Docs", 0}}, 1005, 300, 300, kEditor,
                 {editor(600, 900), {900, 900, "Browser", "Docs", 0}, away(705, 1005)}},
        Scenario{"cutoff_never_goes_below_zero", {editor(10, 95)}, 100, 500, 300, kEditor,
                 {editor(10, 10), away(0, 100)}},
        Scenario{"threshold_zero_makes_every_sample_away", {editor(900, 995)}, 1000, 0, 0, kEditor,
                 {editor(900, 995), away(999, 1000)}},
        Scenario{"idle_samples_extend_the_away_span", {editor(700, 705), away(705, 1005)}, 1010, 305,
                 300, kEditor, {editor(700, 705), away(705, 1010)}},
        Scenario{"return_from_away_starts_at_its_end", {away(705, 1005)}, 1010, 0, 300, kEditor,
                 {away(705, 1005), editor(1005, 1010)}},
        Scenario{"away_after_sleep_starts_a_new_away_span_without_cutting", {away(705, 1005)}, 5000,
                 4000, 300, kEditor, {away(705, 1005), away(4995, 5000)}},
        Scenario{"clock_set_back_writes_nothing", {editor(900, 1000)}, 940, 0, 300, kEditor,
                 {editor(900, 1000)}},
        Scenario{"two_samples_in_one_second_write_nothing", {editor(900, 1000)}, 1000, 0, 300,
                 kBrowser, {editor(900, 1000)}},
        Scenario{"unreadable_newest_row_counts_as_none", {{900, 995, "Editor", "", 0}}, 1000, 0, 300,
                 kEditor, {{900, 995, "Editor", "42", 0}, editor(995, 1000)},
                 "UPDATE spans SET title = 42;"},
        Scenario{"failed_extend_is_logged_and_changes_nothing", {editor(900, 995)}, 1000, 0, 300,
                 kEditor, {editor(900, 995)}, kFailExtend, "pelmor tracker: span extend failed: "},
        Scenario{"failed_insert_is_logged", {editor(900, 995)}, 1000, 0, 300, kBrowser,
                 {editor(900, 995)}, kFailInsert, "pelmor tracker: span insert failed: "},
        Scenario{"failed_cut_back_is_logged_and_away_still_inserted", {editor(700, 1000)}, 1005, 300,
                 300, kEditor, {editor(700, 1000), away(705, 1005)}, kFailExtend,
                 "pelmor tracker: backdate truncate failed: "},
        Scenario{"failed_away_insert_is_logged_after_the_cut_back", {editor(700, 1000)}, 1005, 300,
                 300, kEditor, {editor(700, 705)}, kFailIdleInsert,
                 "pelmor tracker: idle insert failed: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::tracker
