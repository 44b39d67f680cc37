// The HTTP allow-list of the release build, against URLs that try to slip past it.
#include "shell/policy/http_scope.h"

#include <gtest/gtest.h>

#include "config/app_config.h"

namespace pelmor::shell {
namespace {

// One URL and whether the release allow-list must accept it.
struct Case {
  const char* url;
  bool allowed;
};

// Each parameter is checked against the real configured allow-list, not a test list.
class ConfiguredScope : public ::testing::TestWithParam<Case> {
 protected:
  HttpScope scope{config::http_allow_list()};
};

// A refused URL must also carry the exact refusal text with the URL appended.
TEST_P(ConfiguredScope, allows_only_listed_origins) {
  auto [url, allowed] = GetParam();
  auto checked = scope.check(url);
  EXPECT_EQ(checked.ok(), allowed) << url;
  if (!allowed) {
    EXPECT_EQ(checked.error().message, std::string("url not allowed on the configured scope: ") + url);
  }
}

// The accepted cases show that host matching ignores case and that an explicit default port 443
// counts as no port. Every other case must be refused, down to the empty string.
INSTANTIATE_TEST_SUITE_P(
    Urls, ConfiguredScope,
    ::testing::Values(
        Case{"https://api.anthropic.com/v1/messages", true},
        Case{"https://API.Anthropic.COM/v1/messages", true},
        Case{"https://api.anthropic.com:443/v1/messages", true},
        Case{"https://ai-gateway.vercel.sh/v4/ai/language-model", true},
        Case{"https://www.googleapis.com/calendar/v3/calendars/primary/events?x=1", true},
        Case{"https://p12-caldav.icloud.com/published/2/abc", true},
        // wrong scheme
        Case{"http://api.anthropic.com/v1/messages", false},
        Case{"ftp://api.anthropic.com/", false},
        Case{"https://127.0.0.1:8791/", false},
        // look-alike hosts
        Case{"https://api.anthropic.com.evil.example/", false},
        Case{"https://evilapi.anthropic.com/", false},
        Case{"https://api.anthropic.com./", false},
        Case{"https://icloud.com/", false},
        Case{"https://evil-icloud.com/", false},
        Case{"https://icloud.com.evil.example/", false},
        // user-info, in either direction
        Case{"https://api.anthropic.com@evil.example/", false},
        Case{"https://user:pw@api.anthropic.com/", false},
        // the allowed host only inside the path or query
        Case{"https://evil.example/?u=https://api.anthropic.com/", false},
        Case{"https://evil.example/api.anthropic.com/", false},
        // the test programs' loopback fakes: any local user could bind that port first
        Case{"http://127.0.0.1:8791/stream", false},
        Case{"http://localhost:8791/", false},
        Case{"http://127.0.0.1:8791", false},
        // wrong port
        Case{"https://api.anthropic.com:8443/", false},
        Case{"http://127.0.0.1:8792/", false},
        Case{"http://127.0.0.1/", false},
        // forms parsers disagree on
        Case{"https://api.anthropic.com\\@evil.example/", false},
        Case{"https://api.anthropic.com%2eevil.example/", false},
        Case{"https://[::1]:8791/", false},
        Case{"https://api.anthropic.com /", false},
        Case{"https:api.anthropic.com/", false},
        Case{"https://api.anthropic.com:/", false},
        Case{"https://api.anthropic.com:99999/", false},
        Case{"", false}));

TEST(HttpScope, requests_the_url_it_checked) {
  HttpScope scope{config::http_allow_list()};
  auto url = scope.check("HTTPS://API.anthropic.com:443/v1/messages?beta=true#frag");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->serialize(), "https://api.anthropic.com/v1/messages?beta=true");
}

// No test origin is compiled in, and every pattern requires https.
TEST(HttpScope, the_release_build_names_no_test_origin) {
  EXPECT_TRUE(config::test_origins().empty());
  for (auto pattern : config::http_allow_list()) EXPECT_TRUE(pattern.starts_with("https://")) << pattern;
}

TEST(HttpScope, path_globs_limit_the_path) {
  constexpr std::string_view patterns[] = {"https://example.com/api/*"};
  HttpScope scope{patterns};
  EXPECT_TRUE(scope.check("https://example.com/api/v1").ok());
  EXPECT_FALSE(scope.check("https://example.com/other").ok());
  EXPECT_FALSE(scope.check("https://example.com/").ok());
}

}  // namespace
}  // namespace pelmor::shell
