// A test program's configuration: the release allow-list plus the loopback port
// its fakes listen on, and the page told which origins those are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/app_config.h"
#include "shell/build_values_script.h"
#include "shell/policy/http_scope.h"

namespace pelmor::shell {
namespace {

struct Case {
  const char* url;
  bool allowed;
};

class TestBuildScope : public ::testing::TestWithParam<Case> {
 protected:
  HttpScope scope{config::http_allow_list()};
};

TEST_P(TestBuildScope, admits_the_loopback_fakes_beside_the_release_list) {
  auto [url, allowed] = GetParam();
  EXPECT_EQ(scope.check(url).ok(), allowed) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, TestBuildScope,
    ::testing::Values(Case{"http://127.0.0.1:8791/feed.ics", true},
                      Case{"http://localhost:8791/", true}, Case{"http://127.0.0.1:8791", true},
                      Case{"https://api.anthropic.com/v1/messages", true},
                      Case{"https://127.0.0.1:8791/", false}, Case{"http://127.0.0.1:8792/", false},
                      Case{"http://127.0.0.1/", false}, Case{"http://[::1]:8791/", false},
                      Case{"http://evil.example:8791/", false}));

TEST(TestBuild, hands_the_page_its_test_origins) {
  std::string script = build_values_script();
  // Cuts out the text after the first "Object.freeze(" and before the last ")});", and parses it
  // as JSON. This relies on the script embedding its values as one object literal at that place.
  auto open = script.find("Object.freeze(") + std::string("Object.freeze(").size();
  auto values = nlohmann::json::parse(script.substr(open, script.rfind(")});") - open));
  // testOrigins must hold exactly these two origins, in this order, with no path or trailing
  // slash.
  EXPECT_EQ(values["testOrigins"],
            (nlohmann::json{"http://127.0.0.1:8791", "http://localhost:8791"}));
}

}  // namespace
}  // namespace pelmor::shell
