// get_spans runs a bounded form of the overlap read; on every fixture here it
// must return exactly what the reference statement returns, in the same order,
// or fail with the same text, also after spans are written on the connection
// once the bound exists.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "commands/span_commands.h"
#include "db/schema.h"
#include "store_fixture.h"

namespace pelmor::testing {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

class SpanWindow : public StoreTest {
 protected:
  // "id:start:end" per row of the reference statement, or its error text.
  std::string reference(std::int64_t start, std::int64_t end) {
    auto conn = core.conn();
    auto stmt = conn->prepare(commands::sql_spans_in_range);
    if (!stmt) return stmt.error().message;
    if (!stmt->bind(1, start) || !stmt->bind(2, end)) return "bind failed";
    std::string out;
    for (;;) {
      auto row = stmt->step();
      if (!row) return row.error().message;
      if (!*row) return out;
      auto id = stmt->get_int64(0);
      auto s = stmt->get_int64(1);
      auto e = stmt->get_int64(2);
      auto app = stmt->get_text(3);
      auto title = stmt->get_text(4);
      auto idle = stmt->get_bool(5);
      for (const Error* bad : {id.ok() ? nullptr : &id.error(), s.ok() ? nullptr : &s.error(),
                               e.ok() ? nullptr : &e.error(), app.ok() ? nullptr : &app.error(),
                               title.ok() ? nullptr : &title.error(), idle.ok() ? nullptr : &idle.error()}) {
        if (bad) return bad->message;
      }
      out += std::to_string(*id) + ":" + std::to_string(*s) + ":" + std::to_string(*e) + " ";
    }
  }

  std::string bounded(std::int64_t start, std::int64_t end) {
    auto reply = core.call("get_spans", Json{{"startTs", start}, {"endTs", end}});
    if (!reply) return reply.error().message;
    std::string out;
    for (const auto& s : *reply) {
      out += std::to_string(s["id"].get<std::int64_t>()) + ":" + std::to_string(s["start_ts"].get<std::int64_t>()) +
             ":" + std::to_string(s["end_ts"].get<std::int64_t>()) + " ";
    }
    return out;
  }

  // Both forms over every range whose bounds are stored times, their
  // neighbours or the extremes, including reversed ranges.
  void expect_same_everywhere() {
    std::set<std::int64_t> points{kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
    for (const auto& row : rows("SELECT start_ts, end_ts FROM spans WHERE typeof(start_ts) = 'integer' "
                                "AND typeof(end_ts) = 'integer'")) {
      const auto bar = row.find('|');
      for (std::int64_t t : {std::stoll(row.substr(0, bar)), std::stoll(row.substr(bar + 1))}) {
        points.insert(t);
        if (t > kMin) points.insert(t - 1);
        if (t < kMax) points.insert(t + 1);
      }
    }
    int differences = 0;
    for (std::int64_t a : points) {
      for (std::int64_t b : points) {
        const std::string want = reference(a, b), got = bounded(a, b);
        if (want != got && ++differences <= 5) {
          ADD_FAILURE() << "range [" << a << ", " << b << "): reference \"" << want << "\", bounded \"" << got << "\"";
        }
      }
    }
    EXPECT_EQ(differences, 0);
  }

  void insert(std::int64_t start, std::int64_t end) {
    ok("insert_spans", {{"spans", {{{"start_ts", start}, {"end_ts", end}, {"app", "a"}, {"title", ""}, {"idle", false}}}}});
  }
};

TEST_F(SpanWindow, agrees_on_ties_zero_and_negative_lengths_and_spans_that_cover_the_range) {
  for (auto [s, e] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {100, 200}, {100, 150}, {100, 100}, {150, 120}, {90, 400}, {200, 300}, {100, 200}, {300, 250}}) {
    insert(s, e);
  }
  expect_same_everywhere();
}

TEST_F(SpanWindow, stays_exact_when_longer_spans_arrive_after_the_bound_exists) {
  insert(1000, 1010);
  insert(2000, 2005);
  expect_same_everywhere();  // the bound is now 10 seconds
  insert(-5000, 1500);       // a long span inserted later
  exec("UPDATE spans SET end_ts = 9000 WHERE id = 2");  // the sampler extending its newest row
  exec("INSERT INTO spans (start_ts, end_ts, app) SELECT 1, 1, 'x'");
  expect_same_everywhere();
  ok("clear_spans", {{"startTs", 1200}, {"endTs", 1300}});
  expect_same_everywhere();
}

TEST_F(SpanWindow, stays_exact_when_another_connection_writes_spans) {
  insert(1000, 1010);
  expect_same_everywhere();  // the bound is now 10 seconds, measured on the core's connection
  {
    // Another process's writes fire none of the core's connection triggers.
    db::Connection other = open_or_fail(core.db_path);
    ASSERT_TRUE(other.execute_batch("INSERT INTO spans (start_ts, end_ts, app) VALUES (-4000, 1005, 'x');"
                                    "UPDATE spans SET end_ts = 6000 WHERE id = 1")
                    .ok());
  }
  expect_same_everywhere();
  EXPECT_EQ(bounded(3000, 3001), "1:1000:6000 ");
}

TEST_F(SpanWindow, agrees_with_spans_about_as_long_as_the_least_bound_and_one_growing_past_it) {
  // Lengths from a second below the bound to two above, none longer: a bound
  // two seconds short of a span the index leaves out misses it. (One second
  // short still holds: an overlapping span ends after the range's start.)
  constexpr std::int64_t kBound = db::kLongSpanSecs;
  insert(10, 20);
  for (std::int64_t slack : {-1, 0, 1, 2}) insert(5000 * (slack + 2), 5000 * (slack + 2) + kBound + slack);
  expect_same_everywhere();
  insert(30000, 30000 + kBound - 5);
  expect_same_everywhere();
  exec("UPDATE spans SET end_ts = end_ts + 10 WHERE id = (SELECT MAX(id) FROM spans)");
  expect_same_everywhere();
}

TEST_F(SpanWindow, agrees_at_the_extremes_of_the_integer_range) {
  insert(kMin, kMin + 10);
  insert(kMax - 10, kMax);
  insert(-10, 10);
  expect_same_everywhere();
  insert(kMin, kMax);  // its length overflows: every start may overlap
  expect_same_everywhere();
}

TEST_F(SpanWindow, agrees_when_stored_times_are_not_integers) {
  insert(10, 20);
  EXPECT_EQ(bounded(0, 100), "1:10:20 ");
  // A text end counts as later than every number, so this span long before
  // the range makes the reference fail on it; so must get_spans.
  exec("INSERT INTO spans (start_ts, end_ts, app) VALUES (10.5, 50, 'r'), (-100000, 'late', 't')");
  expect_same_everywhere();
  EXPECT_EQ(bounded(40, 45), "Invalid column type Text at index: 2, name: end_ts");
}

TEST_F(SpanWindow, agrees_whichever_odd_row_holds_the_longest_length_or_the_greatest_end) {
  // Each planted beside ordinary spans: a Real length that is the longest, a
  // text start (whose length reads as a huge number), a blob end, a text end
  // of a digit-led text, a Real end past every integer.
  for (const char* odd : {"(100, 5000.5, 'r')", "('x', 4000, 't')", "(0, x'00', 'b')", "(-50, '9z', 'z')",
                          "(10, 1e30, 'e')"}) {
    SCOPED_TRACE(odd);
    exec("DELETE FROM spans");
    insert(1000, 1010);
    insert(3000, 3020);
    exec(std::string("INSERT INTO spans (start_ts, end_ts, app) VALUES ") + odd);
    expect_same_everywhere();
  }
}

TEST_F(SpanWindow, finds_its_bound_by_index_lookups_and_reads_only_the_window) {
  auto plan = [&](std::string_view sql) {
    std::string out;
    for (const auto& row : rows("EXPLAIN QUERY PLAN " + std::string(sql))) out += row.substr(row.rfind('|') + 1) + "; ";
    return out;
  };
  // The longest span is the last entry of the partial index, whose WHERE the
  // query repeats; with another WHERE this would be a scan of the table.
  EXPECT_EQ(plan(commands::sql_span_extent),
            "SCAN CONSTANT ROW; SCALAR SUBQUERY 1; SEARCH spans USING INDEX idx_spans_long (<expr>>?); "
            "SCALAR SUBQUERY 2; SEARCH spans USING COVERING INDEX idx_spans_end; ");
  EXPECT_EQ(plan(commands::sql_spans_in_window), "SEARCH spans USING INDEX idx_spans_start (start_ts>? AND start_ts<?); ");
}

}  // namespace
}  // namespace pelmor::testing
