// The page's build values: what the script hands over, read back as JSON.
#include "shell/build_values_script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/app_config.h"

namespace {

// The script must be exactly the fixed wrapper around one JSON value: rfind at position 0 is a
// prefix test, ends_with checks the suffix, and the text between them is parsed as JSON, so
// anything else in the script fails a check or the parse.
nlohmann::json handed_over(const std::string& script) {
  const std::string open = "Object.defineProperty(window,\"__PELMOR_BUILD__\",{value:Object.freeze(";
  const std::string close = ")});";
  EXPECT_EQ(script.rfind(open, 0), 0u) << script;
  EXPECT_TRUE(script.ends_with(close)) << script;
  return nlohmann::json::parse(script.substr(open.size(), script.size() - open.size() - close.size()));
}

}  // namespace

// The release build: no test origins are handed over.
TEST(build_values, carry_the_built_in_client_and_only_a_given_origin) {
  // With no arguments only the client id and secret are handed over, each equal to the configured
  // value.
  auto values = handed_over(pelmor::shell::build_values_script());
  EXPECT_EQ(values, (nlohmann::json{{"googleClientId", std::string(pelmor::config::google_client_id())},
                                    {"googleClientSecret", std::string(pelmor::config::google_client_secret())}}));
  // The origin holds a quote, a closing brace and parenthesis, a semicolon, script text and
  // U+2028; reading it back unchanged shows it was written as one JSON string inside the wrapper,
  // which the prefix and suffix checks confirm.
  auto with_origin = handed_over(pelmor::shell::build_values_script("http://127.0.0.1:8791\"});alert(1);//\u2028"));
  EXPECT_EQ(with_origin["googleOrigin"], "http://127.0.0.1:8791\"});alert(1);//\u2028");
  EXPECT_FALSE(with_origin.contains("modelOrigin"));
  // The second argument is the model origin; an empty first argument leaves googleOrigin out
  // entirely.
  auto with_model = handed_over(pelmor::shell::build_values_script("", "http://127.0.0.1:8791"));
  EXPECT_EQ(with_model["modelOrigin"], "http://127.0.0.1:8791");
  EXPECT_FALSE(with_model.contains("googleOrigin"));
}
