// Which answers of the update endpoint name a release to install.
#include <gtest/gtest.h>

#include "updater/manifest.h"
#include "updater/semver.h"

namespace pelmor::updater {
namespace {

// One is_newer case: whether candidate counts as newer than running.
struct NewerCase {
  const char* candidate;
  const char* running;
  bool newer;
};

class is_newer_test : public ::testing::TestWithParam<NewerCase> {};

TEST_P(is_newer_test, only_strictly_newer_semantic_versions_count) {
  EXPECT_EQ(is_newer(GetParam().candidate, GetParam().running), GetParam().newer)
      << GetParam().candidate << " vs " << GetParam().running;
}

// Numeric parts compare as numbers (0.1.10 beats 0.1.9). Build metadata after + adds nothing, and
// a prerelease sorts below its release. Numeric prerelease identifiers compare as numbers and sort
// below alphanumeric ones. A leading v, two parts, leading zeros, an empty or zero-led prerelease,
// path characters or a part too large make the candidate not newer.
INSTANTIATE_TEST_SUITE_P(
    cases, is_newer_test,
    ::testing::Values(NewerCase{"0.1.4", "0.1.3", true}, NewerCase{"0.2.0", "0.1.9", true},
                      NewerCase{"0.1.10", "0.1.9", true}, NewerCase{"1.0.0", "0.99.99", true},
                      NewerCase{"0.1.3", "0.1.3", false}, NewerCase{"0.1.2", "0.1.3", false},
                      NewerCase{"0.1.3+build.7", "0.1.3", false}, NewerCase{"0.1.4-rc.1", "0.1.3", true},
                      NewerCase{"0.1.3-rc.1", "0.1.3", false}, NewerCase{"0.1.3", "0.1.3-rc.1", true},
                      NewerCase{"1.0.0-rc.10", "1.0.0-rc.9", true}, NewerCase{"1.0.0-beta", "1.0.0-alpha.1", true},
                      NewerCase{"1.0.0-alpha.1", "1.0.0-alpha", true}, NewerCase{"1.0.0-1", "1.0.0-alpha", false},
                      NewerCase{"v0.2.0", "0.1.3", false}, NewerCase{"0.2", "0.1.3", false},
                      NewerCase{"01.2.3", "0.1.3", false}, NewerCase{"0.2.0-", "0.1.3", false},
                      NewerCase{"0.2.0-01", "0.1.3", false}, NewerCase{"0.2.0/../x", "0.1.3", false},
                      NewerCase{"99999999999999999999.0.0", "0.1.3", false}));

// Any valid Base64 serves here; keeps_what_the_release_names checks the decoded text.
constexpr const char* kSig = "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQ==";  // Base64 of a signature file's text

// version and platforms are spliced in as raw text, so a case can pass a malformed version or
// platform map.
std::string manifest(const std::string& version, const std::string& platforms) {
  return R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z","platforms":)" +
         platforms + "}";
}
std::string linux_entry(const std::string& sig = kSig) {
  return R"({"linux-x86_64":{"url":"https://u.example/p.tar.gz","signature":")" + sig + R"("}})";
}

// size is inserted unquoted, so a case can pass a fraction, a negative number or a quoted string.
std::string sized_entry(const std::string& size) {
  return R"({"linux-x86_64":{"url":"https://u.example/p.tar.gz","signature":")" + std::string(kSig) +
         R"(","size":)" + size + "}}";
}
// Shared by the zero, negative, fraction and quoted-text size cases.
constexpr const char* kBadSize = "update manifest has a size that is not a number of bytes";

// status and body are passed to read_manifest as the HTTP status and the response body.
struct ManifestCase {
  const char* name;
  int status;
  std::string body;
  std::string expected;  // "none", "release <version>", or the error text
};

class read_manifest_test : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(read_manifest_test, reads_the_answer) {
  // The running version is 0.1.3, so 0.2.0 is newer and an equal or older version gives none.
  auto r = read_manifest(GetParam().status, GetParam().body, kPlatformKey, "0.1.3");
  // Flattens the result into one string: the error message, "release" plus the version, or "none"
  // for success without a release.
  std::string got = !r ? r.error().message : (*r ? "release " + (*r)->version : "none");
  EXPECT_EQ(got, GetParam().expected);
}

// 204 with an empty body means no update. Other non-200 statuses fail even with a valid body, as
// server_error shows. Cases without a linux-x86_64 entry fail against kPlatformKey, and a size
// must be a positive whole number of bytes.
INSTANTIATE_TEST_SUITE_P(
    cases, read_manifest_test,
    ::testing::Values(
        ManifestCase{"no_content", 204, "", "none"},
        ManifestCase{"not_found", 404, "", "update check failed: HTTP 404"},
        ManifestCase{"server_error", 500, manifest("0.2.0", linux_entry()), "update check failed: HTTP 500"},
        ManifestCase{"newer", 200, manifest("0.2.0", linux_entry()), "release 0.2.0"},
        ManifestCase{"same_version", 200, manifest("0.1.3", linux_entry()), "none"},
        ManifestCase{"older_version", 200, manifest("0.1.2", linux_entry()), "none"},
        ManifestCase{"not_json", 200, "<html>", "update manifest is not a JSON object"},
        ManifestCase{"not_an_object", 200, "[1]", "update manifest is not a JSON object"},
        ManifestCase{"version_not_semantic", 200, manifest("0.2", linux_entry()),
                     "update manifest has no semantic version"},
        ManifestCase{"missing_platform", 200, manifest("0.2.0", R"({"darwin-x86_64":{"url":"x","signature":"y"}})"),
                     "update manifest has no entry for linux-x86_64"},
        ManifestCase{"no_platforms", 200, R"({"version":"0.2.0"})", "update manifest has no entry for linux-x86_64"},
        ManifestCase{"no_url", 200, manifest("0.2.0", R"({"linux-x86_64":{"signature":"eA=="}})"),
                     "update manifest has no download url"},
        ManifestCase{"bad_base64_signature", 200, manifest("0.2.0", linux_entry("not base64!")),
                     "update signature is not Base64"},
        ManifestCase{"size_given", 200, manifest("0.2.0", sized_entry("41234567")), "release 0.2.0"},
        ManifestCase{"size_zero", 200, manifest("0.2.0", sized_entry("0")), kBadSize},
        ManifestCase{"size_negative", 200, manifest("0.2.0", sized_entry("-5")), kBadSize},
        ManifestCase{"size_fraction", 200, manifest("0.2.0", sized_entry("1.5")), kBadSize},
        ManifestCase{"size_text", 200, manifest("0.2.0", sized_entry("\"12\"")), kBadSize}),
    [](const auto& info) { return std::string(info.param.name); });

// The signature is kept decoded from Base64, current_version is the running version passed in, and
// size stays empty unless the entry gives one.
TEST(read_manifest, keeps_what_the_release_names) {
  auto r = read_manifest(200, manifest("0.2.0", linux_entry()), kPlatformKey, "0.1.3");
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->url, "https://u.example/p.tar.gz");
  EXPECT_EQ((*r)->signature, "untrusted comment: x\nRWQ=");
  EXPECT_EQ((*r)->notes, "Fixes");
  EXPECT_EQ((*r)->current_version, "0.1.3");
  EXPECT_FALSE((*r)->size);
  auto sized = read_manifest(200, manifest("0.2.0", sized_entry("41234567")), kPlatformKey, "0.1.3");
  ASSERT_TRUE(sized && *sized);
  // The size is kept exactly as given, 41234567 bytes.
  EXPECT_EQ((*sized)->size, 41234567u);
}

}  // namespace
}  // namespace pelmor::updater
