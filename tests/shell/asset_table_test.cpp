// The asset table: exact-path lookup, content types, decompression, and the
// table generated from the built interface.
#include "shell/assets/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/assets/embedded.h"

namespace pelmor::shell {
namespace {

std::string brotli(const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

class SmallTable : public ::testing::Test {
 protected:
  std::string page = "<!doctype html><title>Pelmor</title>";
  std::string script = "export const x = 1;";
  std::string packed_page = brotli(page), packed_script = brotli(script);
  std::vector<AssetEntry> table{
      {"/index.html", reinterpret_cast<const unsigned char*>(packed_page.data()), packed_page.size(), page.size()},
      {"/assets/index-abc.js", reinterpret_cast<const unsigned char*>(packed_script.data()), packed_script.size(),
       script.size()},
      // claims more bytes than its data holds
      {"/assets/broken.css", reinterpret_cast<const unsigned char*>(packed_script.data()), packed_script.size(),
       script.size() + 1},
  };
};

TEST_F(SmallTable, serves_exact_paths_decompressed) {
  auto served = serve_asset(table, "/assets/index-abc.js");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, script);
  EXPECT_EQ(served->content_type, "text/javascript");
  for (const char* path : {"/", "/index.html", "/index.html?x=1#top"}) {
    auto index = serve_asset(table, path);
    ASSERT_TRUE(index) << path;
    EXPECT_EQ(index->body, page);
    EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
  }
}

TEST_F(SmallTable, unknown_or_corrupt_paths_are_not_served) {
  for (const char* path : {"/assets/missing.js", "/assets/INDEX-ABC.js", "assets/index-abc.js",
                           "/assets/../index.html", "/assets/index-abc.js/", "/assets/broken.css"}) {
    EXPECT_FALSE(serve_asset(table, path)) << path;
  }
}

TEST(ContentType, follows_the_extension) {
  struct Row {
    const char* path;
    const char* type;
  };
  for (auto [path, type] : {Row{"/a.js", "text/javascript"}, Row{"/a.mjs", "text/javascript"},
                            Row{"/a.css", "text/css"}, Row{"/a.png", "image/png"}, Row{"/a.svg", "image/svg+xml"},
                            Row{"/a.woff2", "font/woff2"}, Row{"/a.json", "application/json"},
                            Row{"/a.tar.gz", "application/octet-stream"}, Row{"/js", "application/octet-stream"},
                            Row{"/dir.js/file", "application/octet-stream"}}) {
    EXPECT_EQ(content_type_for(path), type) << path;
  }
}

TEST(EmbeddedInterface, holds_the_page_and_every_file_decompresses) {
  bool has_page = false;
  for (const auto& entry : ui_assets()) {
    auto body = decompress(entry);
    ASSERT_TRUE(body) << entry.path;
    EXPECT_EQ(body->size(), entry.raw_size);
    has_page = has_page || entry.path == "/index.html";
  }
  EXPECT_TRUE(has_page);
  auto page = serve_asset(ui_assets(), "/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<html"), std::string::npos);
}

TEST(EmbeddedIcons, are_png_files_of_the_drawn_sizes) {
  for (const char* path : {"/32x32.png", "/128x128.png", "/256x256.png", "/tray.png", "/tray-light.png"}) {
    auto icon = serve_asset(icon_assets(), path);
    ASSERT_TRUE(icon) << path;
    ASSERT_GT(icon->body.size(), 24u);
    EXPECT_EQ(icon->body.substr(1, 3), "PNG") << path;
  }
  // IHDR width and height, big-endian, at bytes 16..23.
  auto size_of = [](const std::string& png) {
    auto be = [&](int at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return std::pair{be(16), be(20)};
  };
  EXPECT_EQ(size_of(serve_asset(icon_assets(), "/tray.png")->body), (std::pair{44, 44}));
  EXPECT_EQ(size_of(serve_asset(icon_assets(), "/32x32.png")->body), (std::pair{32, 32}));
}

}  // namespace
}  // namespace pelmor::shell
