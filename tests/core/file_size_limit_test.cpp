// Writes past the file-size limit fail with the system's error; the process
// goes on.
#include "util/file_size_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/save_paths.h"
#include "store_fixture.h"

namespace pelmor::testing {
namespace {

constexpr rlim_t kLimit = 64 * 1024;

class FileSizeLimit : public StoreTest {};

// Each write runs in a child under the limit and prints its error; the child
// must then exit normally.
TEST_F(FileSizeLimit, a_write_past_the_limit_fails_and_the_process_goes_on) {
  commands::SavePathRegistry registry;
  core.services.save_paths = &registry;
  const std::string pdf = core.dir.file("big.pdf");
  registry.add(pdf);
  std::string base64;
  for (rlim_t i = 0; i < kLimit / 3 + 1; ++i) base64 += "QUFB";  // "AAA" each
  Json spans = Json::array();
  for (int i = 0; i < 200; ++i) {
    spans.push_back({{"start_ts", i}, {"end_ts", i + 1}, {"app", "a"}, {"title", std::string(1000, 't')}, {"idle", false}});
  }
  const auto write_under_the_limit = [&] {
    util::fail_writes_past_the_file_size_limit();
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::fprintf(stderr, "save_pdf: %s\n", err("save_pdf", {{"path", pdf}, {"base64Data", base64}}).c_str());
    std::fprintf(stderr, "insert_spans: %s\n", err("insert_spans", {{"spans", spans}}).c_str());
    std::exit(0);
  };
  EXPECT_EXIT(write_under_the_limit(), ::testing::ExitedWithCode(0),
              "save_pdf: File too large \\(os error 27\\)\ninsert_spans: disk I/O error\n");
}

}  // namespace
}  // namespace pelmor::testing
