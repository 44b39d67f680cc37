// The strict Base64 decoder, and save_pdf through the dispatcher: only
// registered paths, written atomically.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/base64.h"
#include "commands/save_paths.h"
#include "store_fixture.h"

namespace pelmor::testing {
namespace {

namespace fs = std::filesystem;

struct DecodeCase {
  const char* text;
  std::string bytes_or_error;
  bool ok;
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, accepts_only_canonical_padded_standard_base64) {
  const DecodeCase& c = GetParam();
  auto decoded = commands::decode_base64(c.text);
  ASSERT_EQ(decoded.ok(), c.ok) << c.text;
  EXPECT_EQ(decoded.ok() ? *decoded : decoded.error().message, c.bytes_or_error) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    ::testing::Values(DecodeCase{"", "", true}, DecodeCase{"QQ==", "A", true}, DecodeCase{"QUI=", "AB", true},
                      DecodeCase{"QUJD", "ABC", true}, DecodeCase{"+/8A", std::string("\xfb\xff\x00", 3), true},
                      DecodeCase{"QQ", "Invalid padding", false}, DecodeCase{"QUJ", "Invalid padding", false},
                      DecodeCase{"QQ=", "Invalid padding", false}, DecodeCase{"Q===", "Invalid padding", false},
                      DecodeCase{"QQ=A", "Invalid padding", false}, DecodeCase{"QQ==QQ==", "Invalid padding", false},
                      DecodeCase{"Q", "Invalid input length", false},
                      DecodeCase{"QUJD\nRA==", "Invalid symbol \\x0a at offset 4", false},
                      DecodeCase{"QU JD", "Invalid symbol \\x20 at offset 2", false},
                      DecodeCase{"QUJ-", "Invalid symbol - at offset 3", false},
                      DecodeCase{"QR==", "Invalid last symbol R at offset 1", false},
                      DecodeCase{"QUJ=", "Invalid last symbol J at offset 2", false}));

class SavePdf : public StoreTest {
 protected:
  void SetUp() override {
    core.services.save_paths = &registry;
    fs::create_directory(out);
  }

  std::string chosen(const std::string& name) {
    std::string path = out + "/" + name;
    registry.add(path);
    return path;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every name in the output folder, to see that no temporary file was left.
  std::vector<std::string> folder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  commands::SavePathRegistry registry;
  const std::string out = core.dir.file("out");
};

TEST_F(SavePdf, writes_exactly_the_decoded_bytes_replacing_an_earlier_file) {
  const std::string path = chosen("faktura-1001.pdf");
  write(path, "an older, longer invoice file");
  ok("save_pdf", {{"path", path}, {"base64Data", "JVBERi0AAf8="}});
  EXPECT_EQ(read(path), std::string("%PDF-\x00\x01\xff", 8));
  EXPECT_EQ(folder(), (std::vector<std::string>{"faktura-1001.pdf"}));
}

TEST_F(SavePdf, refuses_a_path_the_save_dialog_did_not_return) {
  const std::string path = out + "/elsewhere.pdf";
  registry.add(path + "x");
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBERi0="}}), "the path was not chosen in a save dialog");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SavePdf, bad_base64_leaves_the_earlier_file_as_it_was) {
  const std::string path = chosen("kept.pdf");
  write(path, "earlier");
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBERi0"}}), "Invalid padding");
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBE\nRi0="}}), "Invalid symbol \\x0a at offset 4");
  EXPECT_EQ(read(path), "earlier");
  EXPECT_EQ(folder(), (std::vector<std::string>{"kept.pdf"}));
}

TEST_F(SavePdf, file_system_failures_read_as_os_errors_and_leave_nothing_behind) {
  const std::string missing_folder = chosen("no-such-folder/x.pdf");
  EXPECT_EQ(err("save_pdf", {{"path", missing_folder}, {"base64Data", "QQ=="}}),
            "No such file or directory (os error 2)");

  const std::string folder_path = chosen("a-folder");
  fs::create_directory(folder_path);
  EXPECT_EQ(err("save_pdf", {{"path", folder_path}, {"base64Data", "QQ=="}}), "Is a directory (os error 21)");
  EXPECT_EQ(folder(), (std::vector<std::string>{"a-folder"}));
}

TEST_F(SavePdf, arguments_are_read_before_anything_else) {
  EXPECT_EQ(err("save_pdf", {{"path", 5}, {"base64Data", "QQ=="}}),
            "invalid args `path` for command `save_pdf`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(err("save_pdf", {{"path", "/x"}}),
            "invalid args `base64Data` for command `save_pdf`: command save_pdf missing required key base64Data");
}

}  // namespace
}  // namespace pelmor::testing
