// The records' JSON forms: the reader's exact messages and the writer's exact
// text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "records/json_reader.h"
#include "records/json_writer.h"

namespace pelmor::records {
namespace {

using nlohmann::json;

// Reduces read<T> to "ok" or the error message, so readers for any type share the one Reader
// pointer type that ReadCase stores.
template <class T>
std::string outcome(const json& value) {
  auto r = read<T>(value);
  return r.ok() ? "ok" : r.error().message;
}

using Reader = std::string (*)(const json&);

// One table row: a label, the reader to apply, JSON text parsed at test time, and the expected
// outcome string.
struct ReadCase {
  const char* what;
  Reader reader;
  const char* input;  // JSON text
  const char* expected;  // "ok" or the reader's message
};

// Lets gtest print a failing case as its label and input instead of raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what << ": " << c.input; }

// One valid entry, in object form; cases patch it.
json entry_object() {
  // A complete, valid entry in object form that tests copy and then erase or patch members of.
  return json::parse(R"({"id":null,"date":"2026-01-05","start_ts":1767600000,"end_ts":1767603600,
    "minutes":60,"project":"Acme","client":"Acme AS","description":"Review","billable":true,
    "confidence":0.8,"status":"suggested","source":"rules","evidence":["Mail — Inbox"]})");
}

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, gives_the_exact_message) {
  // The input goes through nlohmann's parser, so the reader sees that parser's number kinds:
  // signed integer, unsigned integer or float.
  EXPECT_EQ(GetParam().reader(json::parse(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    values, Reading,
    ::testing::Values(
        ReadCase{"i64 max", outcome<std::int64_t>, "9223372036854775807", "ok"},
        ReadCase{"i64 min", outcome<std::int64_t>, "-9223372036854775808", "ok"},
        ReadCase{"i64 text", outcome<std::int64_t>, R"("0")", R"(invalid type: string "0", expected i64)"},
        ReadCase{"i64 fraction", outcome<std::int64_t>, "1.5", "invalid type: floating point `1.5`, expected i64"},
        ReadCase{"i64 exponent", outcome<std::int64_t>, "1e3", "invalid type: floating point `1000.0`, expected i64"},
        ReadCase{"i64 above range", outcome<std::int64_t>, "9223372036854775808",
                 "invalid value: integer `9223372036854775808`, expected i64"},
        ReadCase{"i64 u64 max", outcome<std::int64_t>, "18446744073709551615",
                 "invalid value: integer `18446744073709551615`, expected i64"},
        ReadCase{"i64 beyond u64", outcome<std::int64_t>, "18446744073709551616",
                 "invalid type: floating point `18446744073709552000.0`, expected i64"},
        ReadCase{"i64 below range", outcome<std::int64_t>, "-9223372036854775809",
                 "invalid type: floating point `-9223372036854776000.0`, expected i64"},
        ReadCase{"i64 bool", outcome<std::int64_t>, "true", "invalid type: boolean `true`, expected i64"},
        ReadCase{"i64 null", outcome<std::int64_t>, "null", "invalid type: null, expected i64"},
        ReadCase{"i64 array", outcome<std::int64_t>, "[1]", "invalid type: sequence, expected i64"},
        ReadCase{"i64 object", outcome<std::int64_t>, "{}", "invalid type: map, expected i64"},
        ReadCase{"bool number", outcome<bool>, "1", "invalid type: integer `1`, expected a boolean"},
        ReadCase{"bool text", outcome<bool>, R"("true")", R"(invalid type: string "true", expected a boolean)"},
        ReadCase{"bool false", outcome<bool>, "false", "ok"},
        ReadCase{"text number", outcome<std::string>, "-5", "invalid type: integer `-5`, expected a string"},
        ReadCase{"text null", outcome<std::string>, "null", "invalid type: null, expected a string"},
        ReadCase{"float text", outcome<double>, R"("1")", R"(invalid type: string "1", expected f64)"},
        ReadCase{"float integer", outcome<double>, "1", "ok"},
        ReadCase{"escaped found text", outcome<std::int64_t>, R"("a\"b\\c\nd\u0001é")",
                 R"(invalid type: string "a\"b\\c\nd\u{1}é", expected i64)"}));

// Errors follow a fixed precedence. A value that is not a record fails first. Members are then
// visited in ascending key order, as nlohmann objects iterate, so in {"minutes":12.5,"billable":1}
// the billable error wins. Member errors come before missing fields, and missing fields are named
// in declaration order, so minutes is reported before client. In array form, elements are read by
// position before the length is judged, so [null,5] fails on the date. The trailing Entry evidence
// and Project rate may be left out. Invoice needs all 13 elements because status is required.
INSTANTIATE_TEST_SUITE_P(
    records, Reading,
    ::testing::Values(
        ReadCase{"entry not a record", outcome<Entry>, R"("x")", R"(invalid type: string "x", expected struct Entry)"},
        ReadCase{"entry minimal", outcome<Entry>,
                 R"({"date":"d","minutes":6,"project":"p","client":"c","description":"x","billable":false,
                     "confidence":1,"status":"suggested","source":"ai"})", "ok"},
        ReadCase{"entry missing in field order", outcome<Entry>,
                 R"({"date":"d","project":"p","description":"x","billable":false,
                     "confidence":1,"status":"suggested","source":"ai"})", "missing field `minutes`"},
        ReadCase{"entry member error before missing field", outcome<Entry>,
                 R"({"project":"p","status":5})", "invalid type: integer `5`, expected a string"},
        ReadCase{"entry members visited by ascending key", outcome<Entry>,
                 R"({"minutes":12.5,"billable":1})", "invalid type: integer `1`, expected a boolean"},
        ReadCase{"entry minutes fraction", outcome<Entry>,
                 R"({"minutes":12.5})", "invalid type: floating point `12.5`, expected i64"},
        ReadCase{"entry id text", outcome<Entry>, R"({"id":"7"})", R"(invalid type: string "7", expected i64)"},
        ReadCase{"entry evidence not a list", outcome<Entry>, R"({"evidence":"x"})",
                 R"(invalid type: string "x", expected a sequence)"},
        ReadCase{"entry evidence element", outcome<Entry>, R"({"evidence":["a",1]})",
                 "invalid type: integer `1`, expected a string"},
        ReadCase{"entry array of 13", outcome<Entry>,
                 R"([null,"d",null,null,6,"p","c","x",true,0.5,"suggested","ai",[]])", "ok"},
        ReadCase{"entry array of 12", outcome<Entry>,
                 R"([null,"d",null,null,6,"p","c","x",true,0.5,"suggested","ai"])", "ok"},
        ReadCase{"entry array of 11", outcome<Entry>,
                 R"([null,"d",null,null,6,"p","c","x",true,0.5,"suggested"])",
                 "invalid length 11, expected struct Entry with 13 elements"},
        ReadCase{"entry array of 14", outcome<Entry>,
                 R"([null,"d",null,null,6,"p","c","x",true,0.5,"suggested","ai",[],1])",
                 "invalid length 14, expected fewer elements in array"},
        ReadCase{"entry array element before length", outcome<Entry>, R"([null,5])",
                 "invalid type: integer `5`, expected a string"},
        ReadCase{"entry array empty", outcome<Entry>, "[]",
                 "invalid length 0, expected struct Entry with 13 elements"},
        ReadCase{"project array of 7", outcome<Project>, R"([null,"n","c","#112233","k",true,0])", "ok"},
        ReadCase{"project array of 6", outcome<Project>, R"([null,"n","c","#112233","k",true])",
                 "invalid length 6, expected struct Project with 8 elements"},
        ReadCase{"project not a record", outcome<Project>, "null", "invalid type: null, expected struct Project"},
        ReadCase{"project rate text", outcome<Project>, R"({"rate":"high"})",
                 R"(invalid type: string "high", expected f64)"},
        ReadCase{"invoice without status", outcome<Invoice>,
                 R"({"number":1001,"client":"c","bill_to":"","issue_date":"d","due_date":"d",
                     "currency":"NOK","vat_rate":25,"lines":"[]","subtotal":0,"vat":0,"total":0})",
                 "missing field `status`"},
        ReadCase{"invoice array of 12", outcome<Invoice>, R"([null,1,"c","","d","d","NOK",25,"[]",0,0,0])",
                 "invalid length 12, expected struct Invoice with 13 elements"},
        ReadCase{"invoice not a record", outcome<Invoice>, "true",
                 "invalid type: boolean `true`, expected struct Invoice"},
        ReadCase{"span input missing title", outcome<SpanInput>,
                 R"({"start_ts":1,"end_ts":2,"app":"Mail","idle":false})", "missing field `title`"},
        ReadCase{"span input array of 4", outcome<SpanInput>, R"([1,2,"Mail",""])",
                 "invalid length 4, expected struct SpanInput with 5 elements"},
        ReadCase{"span input not a record", outcome<SpanInput>, "3",
                 "invalid type: integer `3`, expected struct SpanInput"},
        ReadCase{"list given as object", outcome<std::vector<Entry>>, "{}", "invalid type: map, expected a sequence"},
        ReadCase{"empty list", outcome<std::vector<SpanInput>>, "[]", "ok"},
        ReadCase{"list fails at its first bad element", outcome<std::vector<SpanInput>>,
                 R"([[1,2,"Mail","",false],[1,2,"Mail","",0],[1]])",
                 "invalid type: integer `0`, expected a boolean"}));

// Floats in plain decimal from their shortest digits; strings as escaped literals.
struct DescribeCase {
  // JSON text, parsed and handed to describe.
  const char* input;  // JSON text
  // The exact text describe must return, in the same wording as the found values inside the reader
  // messages above.
  const char* expected;
};

class Description : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(Description, shows_the_value_as_sent) {
  EXPECT_EQ(describe(json::parse(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    records, Description,
    ::testing::Values(
        DescribeCase{"0.30000000000000004", "floating point `0.30000000000000004`"},
        DescribeCase{"-2.5e2", "floating point `-250.0`"},
        DescribeCase{"1e-7", "floating point `0.0000001`"},
        DescribeCase{"1.25e-3", "floating point `0.00125`"},
        DescribeCase{"1e22", "floating point `10000000000000000000000.0`"},
        DescribeCase{"1.5e25", "floating point `15000000000000000000000000.0`"},
        DescribeCase{"-0.0", "floating point `-0.0`"},
        DescribeCase{"9007199254740993.0", "floating point `9007199254740992.0`"},
        DescribeCase{R"("tab\tNUL\u0000del\u007fc1\u0085")",
                     R"(string "tab\tNUL\0del\u{7f}c1\u{85}")"},
        DescribeCase{R"("a\u00a0b\u200bc\u2028d\ufeff")", R"(string "a\u{a0}b\u{200b}c\u{2028}d\u{feff}")"},
        DescribeCase{R"("Blåbær — ✓ 😀 'x'")", R"(string "Blåbær — ✓ 😀 'x'")"},
        DescribeCase{"[]", "sequence"},
        DescribeCase{"{}", "map"}));

TEST(entry_reader, absent_optional_fields_take_their_absent_values) {
  // The four optional members are removed and an unknown member is added, and the read must still
  // succeed. The unknown member is ignored, absent optionals become nullopt or an empty list, and
  // the integer confidence 1 reads as the double 1.0.
  json input = entry_object();
  input.erase("id");
  input.erase("start_ts");
  input.erase("end_ts");
  input.erase("evidence");
  input["confidence"] = 1;
  input["kept_by_the_interface"] = {{"anything", true}};
  auto entry = read<Entry>(input);
  ASSERT_TRUE(entry.ok()) << entry.error().message;
  EXPECT_EQ(entry->id, std::nullopt);
  EXPECT_EQ(entry->start_ts, std::nullopt);
  EXPECT_EQ(entry->end_ts, std::nullopt);
  EXPECT_TRUE(entry->evidence.empty());
  EXPECT_EQ(entry->confidence, 1.0);
  EXPECT_EQ(entry->description, "Review");
}

TEST(entry_reader, reads_every_field_by_position_in_the_array_form) {
  // Twelve elements with the trailing evidence left out, so evidence takes its empty default.
  auto entry = read<Entry>(json::parse(
      R"([7,"2026-01-05",10,20,6,"Acme","Acme AS","Review",false,0.25,"approved","ai"])"));
  ASSERT_TRUE(entry.ok()) << entry.error().message;
  // The aggregate lists fields in declaration order, which is also their order as array positions.
  Entry expected{7, "2026-01-05", 10, 20, 6, "Acme", "Acme AS", "Review", false, 0.25, "approved", "ai", {}};
  EXPECT_EQ(*entry, expected);
}

TEST(project_reader, a_project_without_rate_reads_with_rate_zero) {
  // rate is left out and reads as 0.0, and the absent id reads as nullopt.
  auto project = read<Project>(json::parse(
      R"({"name":"Acme","client":"Acme AS","color":"#aa3300","keywords":"acme, billing","billable":true,
          "min_minutes":15})"));
  ASSERT_TRUE(project.ok()) << project.error().message;
  EXPECT_EQ(*project, (Project{std::nullopt, "Acme", "Acme AS", "#aa3300", "acme, billing", true, 15, 0.0}));
}

// ---- writing -------------------------------------------------------------------

TEST(record_writer, writes_compact_objects_with_fields_in_declaration_order) {
  // Absent optional members are written as null rather than left out, and the object is compact
  // with no spaces.
  Entry entry{std::nullopt, "2026-01-05", std::nullopt, std::nullopt, 30, "Unassigned", "", "Mail",
              true, 0.5, "suggested", "rules", {}};
  EXPECT_EQ(to_json(entry).dump(),
            R"({"id":null,"date":"2026-01-05","start_ts":null,"end_ts":null,"minutes":30,)"
            R"("project":"Unassigned","client":"","description":"Mail","billable":true,"confidence":0.5,)"
            R"("status":"suggested","source":"rules","evidence":[]})");
  EXPECT_EQ(to_json(Span{3, 10, 15, "Away", "", true}).dump(),
            R"({"id":3,"start_ts":10,"end_ts":15,"app":"Away","title":"","idle":true})");
  EXPECT_EQ(to_json(Project{4, "Acme", "Acme AS", "#aa3300", "acme", false, 15, 1250.5}).dump(),
            R"({"id":4,"name":"Acme","client":"Acme AS","color":"#aa3300","keywords":"acme",)"
            R"("billable":false,"min_minutes":15,"rate":1250.5})");
  // vat_rate and the money fields are written as floats, so 25 and 100 come out as 25.0 and 100.0.
  // lines is a string holding JSON, so it is written escaped rather than nested, and the newline
  // in bill_to becomes \n.
  EXPECT_EQ(to_json(Invoice{9, 1001, "Acme", "Street 1\n0150 Oslo", "2026-01-05", "2026-01-19", "NOK",
                            25, R"([{"a":1}])", 100, 25, 125, "draft"})
                .dump(),
            R"({"id":9,"number":1001,"client":"Acme","bill_to":"Street 1\n0150 Oslo",)"
            R"("issue_date":"2026-01-05","due_date":"2026-01-19","currency":"NOK","vat_rate":25.0,)"
            R"("lines":"[{\"a\":1}]","subtotal":100.0,"vat":25.0,"total":125.0,"status":"draft"})");
  EXPECT_EQ(to_json(TrackingStatus{false, 0, false, "linux"}).dump(),
            R"({"paused":false,"last_sample_ts":0,"titles_ok":false,"platform":"linux"})");
}

TEST(record_writer, floats_are_shortest_round_trip_and_non_finite_as_null) {
  // Only confidence is set on a default-constructed Entry, so the lambda isolates how one double
  // is written.
  auto confidence = [](double v) {
    Entry e;
    e.confidence = v;
    return to_json(e)["confidence"].dump();
  };
  EXPECT_EQ(confidence(0.1), "0.1");
  // One third needs 16 significant digits to read back as the same double.
  EXPECT_EQ(confidence(1.0 / 3), "0.3333333333333333");
  // NaN and infinity have no JSON form, so they are written as null.
  EXPECT_EQ(confidence(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(confidence(std::numeric_limits<double>::infinity()), "null");
}

TEST(record_writer, escapes_quotes_backslashes_and_controls_and_keeps_other_text) {
  Entry e;
  e.evidence = {"say \"hi\"", "C:\\dir", "line\nbreak\ttab\x01", "Blåbær — ✓"};
  EXPECT_EQ(to_json(e)["evidence"].dump(),
            R"(["say \"hi\"","C:\\dir","line\nbreak\ttab\u0001","Blåbær — ✓"])");
}

TEST(record_writer, what_is_written_reads_back_as_the_same_record) {
  // Edge values: i64 max, a negative timestamp, empty strings, escapes in the description and an
  // empty evidence element.
  Entry entry{12, "2026-02-29", -5, 9223372036854775807, 0, "p", "c", "d\"\\", false, 0.1,
              "exported", "ai", {"x", ""}};
  Project project{std::nullopt, "n", "c", "#000000", "", true, -1, 1e-7};
  // 0.1, 1e300, -0.5 and 1e-7 compare equal after the round trip only if the writer emits enough
  // digits to rebuild each double exactly.
  Invoice invoice{std::nullopt, -3, "c", "", "i", "d", "", 0.1, "", 1e300, -0.5, 3, "paid"};
  EXPECT_EQ(*read<Entry>(json::parse(to_json(entry).dump())), entry);
  EXPECT_EQ(*read<Project>(json::parse(to_json(project).dump())), project);
  EXPECT_EQ(*read<Invoice>(json::parse(to_json(invoice).dump())), invoice);
}

TEST(record_writer, lists_keep_the_given_order) {
  // Ids 2 then 1: the writer keeps the vector's order instead of sorting by id.
  std::vector<Span> spans = {{2, 0, 1, "b", "", false}, {1, 1, 2, "a", "", false}};
  auto out = to_json(spans);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["app"], "b");
  EXPECT_EQ(out[1]["app"], "a");
  // An empty list writes as [].
  EXPECT_EQ(to_json(std::vector<Entry>{}).dump(), "[]");
}

}  // namespace
}  // namespace pelmor::records
