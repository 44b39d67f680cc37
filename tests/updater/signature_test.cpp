// Signatures made by minisign itself, checked by ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "fixtures.h"
#include "support/temp_dir.h"
#include "updater/minisign.h"

namespace pelmor::updater {
namespace {

using namespace pelmor::testing;

// Builds one 100003-byte archive and two key pairs once for the whole suite, because each key
// costs a minisign run; the tests only read them.
class signatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    archive = dir->file("pelmor-0.2.0.tar.gz");
    std::ofstream(archive, std::ios::binary) << std::string(100000, 'p') << "end";
    key = new SigningKey(make_key(dir->path().string(), "release"));
    other = new SigningKey(make_key(dir->path().string(), "other"));
  }
  static void TearDownTestSuite() {
    delete key;
    delete other;
    delete dir;
  }
  // Every check uses the release key, so any signature made with other must be refused for its key
  // id.
  static Result<std::string> verify(const std::string& signature, const std::string& file = archive) {
    auto pub = read_public_key(key->pubkey_line());
    if (!pub) return pub.error();
    return verify_file(*pub, signature, file);
  }
  static inline TempDir* dir;
  static inline std::string archive;
  static inline SigningKey* key;
  static inline SigningKey* other;
};

// Folds a result into one comparable string: "ok " plus the trusted comment on success, otherwise
// the error message.
std::string outcome(const Result<std::string>& r) { return r ? "ok " + *r : r.error().message; }

// Replaces line n (from 0) of a signature file.
std::string with_line(const std::string& sig, int n, const std::string& line) {
  // Splits on newlines and keeps a last line that has none; at() throws when n is past the end. In
  // the rejoined text every line ends with a newline.
  std::vector<std::string> lines;
  size_t start = 0, nl;
  while ((nl = sig.find('\n', start)) != std::string::npos) {
    lines.push_back(sig.substr(start, nl - start));
    start = nl + 1;
  }
  if (start < sig.size()) lines.push_back(sig.substr(start));
  lines.at(n) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(signatures, table) {
  // One pre-hashed and one legacy signature of the same archive, plus one made by the other key,
  // feed the table below.
  const std::string prehashed = sign(*key, archive, "timestamp:1 file:pelmor-0.2.0.tar.gz");
  const std::string plain = sign(*key, archive, "plain one", true);
  const std::string by_other = sign(*other, archive, "other key");
  std::string flipped = dir->file("flipped.tar.gz");
  {
    std::string bytes = read_all(archive);
    // Flipping the lowest bit of the byte at offset 5000 leaves the size unchanged, so only the
    // signature can tell the two files apart.
    bytes[5000] ^= 1;
    std::ofstream(flipped, std::ios::binary) << bytes;
  }
  struct Case {
    const char* name;
    std::string signature;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"valid pre-hashed", prehashed, archive, "ok timestamp:1 file:pelmor-0.2.0.tar.gz"},
      {"valid plain", plain, archive, "ok plain one"},
      {"flipped archive byte", prehashed, flipped, "update signature does not match the archive"},
      {"flipped archive byte, plain", plain, flipped, "update signature does not match the archive"},
      {"wrong key id", by_other, archive, "update signature was made with another key"},
      {"altered trusted comment", with_line(prehashed, 2, "trusted comment: timestamp:2"), archive,
       "update signature's trusted comment was altered"},
      {"bad Base64", with_line(prehashed, 1, "RW!!notbase64"), archive, "update signature is not Base64"},
      {"cut short", prehashed.substr(0, prehashed.find("trusted comment:")), archive,
       "update signature is not a minisign signature"},
      {"empty", "", archive, "update signature is not a minisign signature"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(verify(c.signature, c.file)), c.expected) << c.name;
}

TEST_F(signatures, the_legacy_form_is_checked_only_up_to_its_limit) {
  const std::string plain = sign(*key, archive, "plain", true);
  const std::string prehashed = sign(*key, archive, "hashed");
  auto pub = read_public_key(key->pubkey_line());
  ASSERT_TRUE(pub);
  const auto size = std::filesystem::file_size(archive);
  // The fourth argument is the size limit for the legacy form. A limit of exactly the file's size
  // passes and one byte less refuses it, while the pre-hashed form passes even with a limit of 1.
  EXPECT_EQ(outcome(verify_file(*pub, plain, archive, size)), "ok plain");
  EXPECT_EQ(outcome(verify_file(*pub, plain, archive, size - 1)),
            "update signature is in the legacy form, which is refused for large files");
  EXPECT_EQ(outcome(verify_file(*pub, prehashed, archive, 1)), "ok hashed");
}

TEST(comment_version, reads_the_one_version_field) {
  // Only a whole field that starts with "version:" counts, with fields split on spaces or tabs.
  // "file:version:0.2.0" is one field named file, and a second version field, even an equal one,
  // gives nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"version:0.2.0", "0.2.0"},
      {"timestamp:1\tfile:p.tar.gz\tversion:0.2.0", "0.2.0"},
      {"timestamp:1 version:1.0.0-rc.1 file:p", "1.0.0-rc.1"},
      {"file:version:0.2.0", std::nullopt},
      {"version:0.2.0 version:0.2.1", std::nullopt},
      {"version:0.2.0 version:0.2.0", std::nullopt},
      {"pelmor 0.2.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [comment, version] : cases) EXPECT_EQ(comment_version(comment), version) << comment;
}

TEST_F(signatures, the_key_reads_as_its_line_or_as_the_whole_file) {
  auto line = read_public_key(key->pubkey_line());
  // Base64 of the whole .pub file, comment line included, must give the same key and key id as its
  // second line alone.
  auto file = read_public_key(base64(read_all(key->pub_file)));
  ASSERT_TRUE(line && file);
  EXPECT_EQ(line->key, file->key);
  EXPECT_EQ(line->key_id, file->key_id);
  // Empty text, text that is not Base64 and Base64 too short to hold a key are all refused.
  for (const char* bad : {"", "not base64", "RWQ=", "AAAA"}) EXPECT_FALSE(read_public_key(bad)) << bad;
}

}  // namespace
}  // namespace pelmor::updater
