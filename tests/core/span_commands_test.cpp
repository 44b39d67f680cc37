// get_spans, insert_spans and clear_spans through the dispatcher.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pelmor::testing {
namespace {

class SpanCommands : public StoreTest {
 protected:
  // Stores [start, end] spans named by their app, in order.
  void store(std::initializer_list<std::tuple<std::int64_t, std::int64_t, const char*>> spans) {
    Json list = Json::array();
    for (auto [start, end, app] : spans) {
      list.push_back({{"start_ts", start}, {"end_ts", end}, {"app", app}, {"title", ""}, {"idle", false}});
    }
    ok("insert_spans", {{"spans", list}});
  }

  std::vector<std::string> apps_in(std::int64_t start, std::int64_t end) {
    std::vector<std::string> apps;
    for (const auto& span : ok("get_spans", {{"startTs", start}, {"endTs", end}})) {
      apps.push_back(span["app"].get<std::string>());
    }
    return apps;
  }

  std::vector<std::string> table() { return rows("SELECT id, start_ts, end_ts, app FROM spans ORDER BY id"); }
};

TEST_F(SpanCommands, get_spans_returns_overlapping_spans_whole_in_start_order) {
  store({{1999, 2500, "reaches-out"}, {900, 1100, "reaches-in"}, {900, 1000, "ends-at-start"},
         {2000, 2100, "starts-at-end"}, {1200, 1300, "inside"}});
  EXPECT_EQ(apps_in(1000, 2000), (std::vector<std::string>{"reaches-in", "inside", "reaches-out"}));

  auto spans = ok("get_spans", {{"startTs", 1000}, {"endTs", 2000}});
  EXPECT_EQ(spans[0].dump(),
            R"({"id":2,"start_ts":900,"end_ts":1100,"app":"reaches-in","title":"","idle":false})");
}

TEST_F(SpanCommands, get_spans_reads_idle_and_fails_on_a_stored_value_of_the_wrong_kind) {
  exec("INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (10, 20, 'Away', '', 1)");
  EXPECT_EQ(ok("get_spans", {{"startTs", 0}, {"endTs", 100}})[0]["idle"], true);

  exec("INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (30, 40, x'07', '', 0)");
  EXPECT_EQ(err("get_spans", {{"startTs", 0}, {"endTs", 100}}),
            "Invalid column type Blob at index: 3, name: app");
}

TEST_F(SpanCommands, get_spans_ends_its_read_also_when_it_fails) {
  exec("INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (30, 40, x'07', '', 0)");
  EXPECT_EQ(err("get_spans", {{"startTs", 0}, {"endTs", 100}}), "Invalid column type Blob at index: 3, name: app");
  // A read left open would refuse the next transaction.
  EXPECT_NE(sqlite3_get_autocommit(core.conn()->handle()), 0);
  store({{50, 60, "next"}});
  EXPECT_EQ(apps_in(45, 100), std::vector<std::string>{"next"});
}

TEST_F(SpanCommands, get_spans_argument_errors_name_the_first_bad_key) {
  EXPECT_EQ(err("get_spans", {{"startTs", 0}}),
            "invalid args `endTs` for command `get_spans`: command get_spans missing required key endTs");
  EXPECT_EQ(err("get_spans", {{"startTs", "0"}}),
            "invalid args `startTs` for command `get_spans`: invalid type: string \"0\", expected i64");
  EXPECT_EQ(err("Get_spans"), "Command Get_spans not found");
}

struct ClearCase {
  const char* name;
  std::int64_t start, end;
  std::vector<std::tuple<std::int64_t, std::int64_t, const char*>> before;
  std::vector<std::string> after;  // id|start|end|app by id
};

class ClearSpans : public SpanCommands, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearSpans, cuts_the_range_out_of_every_span) {
  const ClearCase& c = GetParam();
  Json list = Json::array();
  for (auto [start, end, app] : c.before) {
    list.push_back({{"start_ts", start}, {"end_ts", end}, {"app", app}, {"title", "t"}, {"idle", true}});
  }
  ok("insert_spans", {{"spans", list}});
  ok("clear_spans", {{"startTs", c.start}, {"endTs", c.end}});
  EXPECT_EQ(table(), c.after);
  // Copies keep title and idle of the span they were cut from.
  EXPECT_EQ(rows("SELECT count(*) FROM spans WHERE title <> 't' OR idle <> 1"), std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearSpans,
    ::testing::Values(
        ClearCase{"covering_span_becomes_two_rows", 1000, 2000, {{900, 2100, "a"}},
                  {"1|900|1000|a", "2|2000|2100|a"}},
        ClearCase{"overlaps_are_trimmed_and_inner_spans_deleted", 1000, 2000,
                  {{900, 1500, "left"}, {1500, 2100, "right"}, {1200, 1300, "in"}, {1000, 2000, "equal"}},
                  {"1|900|1000|left", "2|2000|2100|right"}},
        ClearCase{"spans_touching_the_edges_are_untouched", 1000, 2000,
                  {{800, 1000, "before"}, {2000, 2200, "after"}},
                  {"1|800|1000|before", "2|2000|2200|after"}},
        ClearCase{"an_empty_range_splits_at_that_second_and_drops_zero_length_spans_there", 1500, 1500,
                  {{1000, 2000, "covers"}, {1500, 1500, "point"}, {1500, 1600, "starts-there"}},
                  {"1|1000|1500|covers", "3|1500|1600|starts-there", "4|1500|2000|covers"}},
        ClearCase{"a_reversed_range_changes_nothing", 2000, 1000,
                  {{900, 2100, "covers"}, {1200, 1300, "in"}, {1500, 2500, "across"}},
                  {"1|900|2100|covers", "2|1200|1300|in", "3|1500|2500|across"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpanCommands, insert_spans_stores_all_or_none) {
  store({{1, 2, "kept"}});
  plant_fault("INSERT", "spans", "NEW.app = 'bad'");
  Json list = Json::array();
  for (const char* app : {"a", "bad", "c"}) {
    list.push_back({{"start_ts", 5}, {"end_ts", 1}, {"app", app}, {"title", ""}, {"idle", false}});
  }
  EXPECT_EQ(err("insert_spans", {{"spans", list}}), "planted fault");
  EXPECT_EQ(table(), std::vector<std::string>{"1|1|2|kept"});

  ok("insert_spans", {{"spans", Json::array()}});
  EXPECT_EQ(table(), std::vector<std::string>{"1|1|2|kept"});
}

TEST_F(SpanCommands, insert_spans_with_one_unreadable_record_stores_nothing) {
  Json list = Json::array({{{"start_ts", 1}, {"end_ts", 2}, {"app", "a"}, {"title", ""}, {"idle", false}},
                           {{"start_ts", 1}, {"end_ts", 2}, {"app", "b"}, {"title", ""}, {"idle", 0}}});
  EXPECT_EQ(err("insert_spans", {{"spans", list}}),
            "invalid args `spans` for command `insert_spans`: invalid type: integer `0`, expected a boolean");
  EXPECT_TRUE(table().empty());
}

TEST_F(SpanCommands, a_failing_step_of_clear_spans_leaves_the_table_as_it_was) {
  store({{900, 2100, "covers"}, {1200, 1300, "inside"}});
  // The split copy and the trim succeed; the delete of the inner span fails.
  plant_fault("DELETE", "spans", "OLD.app = 'inside'");
  EXPECT_EQ(err("clear_spans", {{"startTs", 1000}, {"endTs", 2000}}), "planted fault");
  EXPECT_EQ(table(), (std::vector<std::string>{"1|900|2100|covers", "2|1200|1300|inside"}));
}

}  // namespace
}  // namespace pelmor::testing
