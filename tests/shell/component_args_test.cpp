// Argument readers of the component operations and the reply envelope.
#include "shell/components/component_table.h"
#include "shell/components/save_name.h"

#include <gtest/gtest.h>

namespace pelmor::shell {
namespace {

// Each reader returns a Result holding the typed value or an error of the form "invalid args `key`
// for command `op`: " plus the reason.
TEST(ComponentArgs, read_typed_members_and_name_what_is_wrong) {
  Json args = {{"text", "hi"}, {"width", 460}, {"resizable", false}, {"rid", 7}, {"neg", -1}};
  EXPECT_EQ(*read_text(args, "clipboard:write_text", "text"), "hi");
  EXPECT_EQ(*read_number(args, "window:set_size", "width"), 460);
  EXPECT_EQ(*read_bool(args, "window:set_resizable", "resizable"), false);
  EXPECT_EQ(*read_id(args, "http:cancel", "rid"), 7u);

  struct Row {
    Result<bool> got;
    const char* message;
  };
  // failed turns any reader's Result into a Result<bool> that keeps the error, so readers of
  // different value types fit one list of rows.
  auto failed = [](auto result) { return result ? Result<bool>(true) : Result<bool>(result.error()); };
  // Cases: a missing key, a number read as text, a string read as a boolean, a negative id, and an
  // array instead of an object, which reports the key as missing.
  for (auto& [got, message] : std::initializer_list<Row>{
           {failed(read_text(args, "clipboard:write_text", "missing")),
            "invalid args `missing` for command `clipboard:write_text`: command clipboard:write_text missing "
            "required key missing"},
           {failed(read_text(args, "clipboard:write_text", "width")),
            "invalid args `width` for command `clipboard:write_text`: expected a string"},
           {failed(read_bool(args, "window:set_resizable", "text")),
            "invalid args `text` for command `window:set_resizable`: expected a boolean"},
           {failed(read_id(args, "http:cancel", "neg")),
            "invalid args `neg` for command `http:cancel`: expected a non-negative integer"},
           {failed(read_number(Json::array(), "window:set_size", "width")),
            "invalid args `width` for command `window:set_size`: command window:set_size missing required key "
            "width"},
       }) {
    ASSERT_FALSE(got.ok()) << message;
    EXPECT_EQ(got.error().message, message);
  }
}

// A value goes under "ok" and an error's message under "err"; the byte 0xff is replaced by U+FFFD,
// so the envelope still parses as JSON.
TEST(Envelope, carries_ok_or_err_and_survives_bad_utf8) {
  EXPECT_EQ(envelope_text(Json(nullptr)), R"({"ok":null})");
  EXPECT_EQ(envelope_text(Json("/tmp/a.pdf")), R"({"ok":"/tmp/a.pdf"})");
  EXPECT_EQ(envelope_text(make_error("operation not allowed: process:exit")),
            R"({"err":"operation not allowed: process:exit"})");
  auto bad = envelope_text(Json(std::string("a\xff") + "b"));
  EXPECT_EQ(Json::parse(bad)["ok"], "a\xEF\xBF\xBD" "b");
}

// Appends the filter's extension unless the final component already ends in one, in any case;
// "2024.05", "pdf.txt", a name that is only ".pdf", and a dot in a directory all get .pdf; an
// empty filter list leaves the name as chosen.
TEST(SaveName, adds_the_filter_extension_unless_the_name_ends_in_one) {
  struct Row {
    const char* chosen;
    const char* saved;
  };
  const std::vector<std::string> pdf{"pdf"};
  for (auto [chosen, saved] : {Row{"/home/u/Invoice 1001", "/home/u/Invoice 1001.pdf"},
                               Row{"/home/u/Invoice 1001.pdf", "/home/u/Invoice 1001.pdf"},
                               Row{"/home/u/Invoice 1001.PDF", "/home/u/Invoice 1001.PDF"},
                               Row{"/home/u/Invoice 2024.05", "/home/u/Invoice 2024.05.pdf"},
                               Row{"/home/u/report.pdf.txt", "/home/u/report.pdf.txt.pdf"},
                               Row{"/home/u/.pdf", "/home/u/.pdf.pdf"},
                               Row{"/home/u.pdf/invoice", "/home/u.pdf/invoice.pdf"}}) {
    EXPECT_EQ(ensure_extension(chosen, pdf), saved) << chosen;
  }
  EXPECT_EQ(ensure_extension("/home/u/notes", {}), "/home/u/notes");
}

// find returns the handler for a name that was added and nullptr for any other name.
TEST(ComponentTable, finds_registered_names_only) {
  ComponentTable table;
  table.add("app:version", [](const Json&, ComponentReply reply) { reply(Json("0.1.3")); });
  ASSERT_NE(table.find("app:version"), nullptr);
  EXPECT_EQ(table.find("app:name"), nullptr);
}

}  // namespace
}  // namespace pelmor::shell
