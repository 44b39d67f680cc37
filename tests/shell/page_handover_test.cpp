// What the shell reads from the page it lets go, and what it hands the next one.
#include "shell/page_handover.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmor::shell {
namespace {

using Json = nlohmann::json;

// The page's raw reply text, with the holds_work flag and place it must read as.
struct Answer {
  std::string text;
  bool holds_work;
  Json place;
};

class PageAnswerCase : public ::testing::TestWithParam<Answer> {};

// holds_work is false only for an object whose holdsWork is exactly false; a string, a missing
// key, a non-object or broken JSON all count as holding work. place survives only as an object
// within kMaxPlaceBytes. The last case has a view of kMaxPlaceBytes x's, so it is dropped to null
// while holdsWork stays false.
TEST_P(PageAnswerCase, holds_unless_clearly_idle_and_keeps_only_a_small_object) {
  PageAnswer read = read_page_answer(GetParam().text);
  EXPECT_EQ(read.holds_work, GetParam().holds_work);
  EXPECT_EQ(read.place, GetParam().place);
}

const Json kPlace = {{"view", "settings"}, {"date", "2026-03-29"}, {"section", "calendar"}};

INSTANTIATE_TEST_SUITE_P(
    answers, PageAnswerCase,
    ::testing::Values(
        Answer{R"({"holdsWork":false,"place":{"view":"settings","date":"2026-03-29","section":"calendar"}})", false,
               kPlace},
        Answer{R"({"holdsWork":true,"place":{"view":"day"}})", true, Json{{"view", "day"}}},
        Answer{R"({"holdsWork":false,"place":null})", false, nullptr},
        Answer{R"({"holdsWork":false,"place":"settings"})", false, nullptr},
        Answer{R"({"holdsWork":false,"place":["day"]})", false, nullptr},
        Answer{R"({"holdsWork":"no","place":null})", true, nullptr}, Answer{R"({"place":null})", true, nullptr},
        Answer{"false", true, nullptr}, Answer{"", true, nullptr}, Answer{"{\"holdsWork\":false", true, nullptr},
        Answer{R"({"holdsWork":false,"place":{"view":")" + std::string(kMaxPlaceBytes, 'x') + R"("}})", false,
               nullptr}));

// The JSON inside the script, read back.
Json handed_over(const std::string& script) {
  // The script must be exactly this prefix, the JSON, and this suffix, so the values sit frozen on
  // a window property; the middle is parsed back.
  const std::string open = "Object.defineProperty(window,\"__PELMOR_SHELL__\",{value:Object.freeze(";
  const std::string close = ")});";
  EXPECT_EQ(script.rfind(open, 0), 0u) << script;
  EXPECT_TRUE(script.ends_with(close)) << script;
  return Json::parse(script.substr(open.size(), script.size() - open.size() - close.size()));
}

// A tray host of nullopt is written as null, and a place that is not an object ("day") is written
// as null.
TEST(shell_values, say_the_platform_whether_a_tray_host_was_found_and_where_the_last_page_was) {
  EXPECT_EQ(handed_over(shell_values_script(std::nullopt, nullptr)),
            (Json{{"platform", "linux"}, {"trayHost", nullptr}, {"place", nullptr}}));
  EXPECT_EQ(handed_over(shell_values_script(false, kPlace)),
            (Json{{"platform", "linux"}, {"trayHost", false}, {"place", kPlace}}));
  EXPECT_EQ(handed_over(shell_values_script(true, Json("day")))["place"], nullptr);
}

// Quotes, a script end tag and U+2028 in a place must stay inside the JSON literal. The raw U+2028
// bytes must not appear in the script, yet the parsed place equals the original.
TEST(shell_values, a_place_cannot_break_out_of_the_script) {
  Json place = {{"view", "\"})});alert(1);//\u2028</script>"}};
  std::string script = shell_values_script(true, place);
  EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_EQ(handed_over(script)["place"], place);
}

}  // namespace
}  // namespace pelmor::shell
