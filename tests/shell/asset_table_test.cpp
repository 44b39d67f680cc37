// The asset table: exact-path lookup, content types, decompression, and the
// table generated from the built interface.
#include "shell/assets/asset_table.h"

#include <brotli/encode.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets/embedded.h"

namespace pelmor::shell {
namespace {

// Compresses at quality 5 into a buffer sized by the encoder's upper bound plus 16 bytes; the
// encoder writes the real length back through size, and the string is shrunk to it.
std::string brotli(const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Entries point into the fixture's own strings, which live as long as the table; packed_page and
// packed_script are declared after page and script, so they are initialised from already built
// strings, and table after both.
class SmallTable : public ::testing::Test {
 protected:
  std::string page = "<!doctype html><title>Pelmor</title>";
  std::string script = "export const x = 1;";
  std::string packed_page = brotli(page), packed_script = brotli(script);
  // Each entry is path, compressed bytes, compressed length and the length decompression must
  // yield; the third reuses the script's data but claims one extra byte.
  std::vector<AssetEntry> table{
      {"/index.html", reinterpret_cast<const unsigned char*>(packed_page.data()), packed_page.size(), page.size()},
      {"/assets/index-abc.js", reinterpret_cast<const unsigned char*>(packed_script.data()), packed_script.size(),
       script.size()},
      // claims more bytes than its data holds
      {"/assets/broken.css", reinterpret_cast<const unsigned char*>(packed_script.data()), packed_script.size(),
       script.size() + 1},
  };
};

// Besides the exact path, "/" and a path with a query and fragment both resolve to /index.html and
// are served as HTML.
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

// Lookup is exact: a case change, a missing leading slash, a dot-dot segment and a trailing slash
// all miss, and broken.css is refused because its data decompresses to fewer bytes than recorded.
TEST_F(SmallTable, unknown_or_corrupt_paths_are_not_served) {
  for (const char* path : {"/assets/missing.js", "/assets/INDEX-ABC.js", "assets/index-abc.js",
                           "/assets/../index.html", "/assets/index-abc.js/", "/assets/broken.css"}) {
    EXPECT_FALSE(serve_asset(table, path)) << path;
  }
}

// Only the last extension of the final segment counts: a.tar.gz, a name without a dot, and a dot
// inside a directory name all fall back to application/octet-stream.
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

// Every generated entry must decompress to exactly its recorded raw size, the table must contain
// /index.html, and that page must contain "<html".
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
    // More than 24 bytes keeps the width and height reads at bytes 16 to 23 in bounds; bytes 1 to
    // 3 of a PNG signature spell PNG.
    ASSERT_GT(icon->body.size(), 24u);
    EXPECT_EQ(icon->body.substr(1, 3), "PNG") << path;
  }
  // IHDR width and height, big-endian, at bytes 16..23.
  auto size_of = [](const std::string& png) {
    auto be = [&](int at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // be reads four bytes most significant first, so the pair is width from offset 16 and height
    // from offset 20.
    return std::pair{be(16), be(20)};
  };
  EXPECT_EQ(size_of(serve_asset(icon_assets(), "/tray.png")->body), (std::pair{44, 44}));
  EXPECT_EQ(size_of(serve_asset(icon_assets(), "/32x32.png")->body), (std::pair{32, 32}));
}

// The mean colour of a PNG's pixels, weighted by their cover, and the cover of
// its corner pixel.
struct Look {
  // corner starts at 1, fully covered, so an image that fails to decode also fails the
  // clear-corner check.
  double r = 0, g = 0, b = 0, corner = 1;
};

// Decodes the PNG with cairo from memory; the callback hands out exactly the requested bytes from
// reader.at and reports a read error rather than reading past the string's end.
Look look_of(const std::string& png) {
  struct Reader {
    const std::string& data;
    std::size_t at = 0;
  } reader{png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        if (r.at + length > r.data.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r.data.data() + r.at, length, out);
        r.at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  Look look;
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  double cover = 0;
  // The null check on data skips the loops when decoding failed, leaving the default Look.
  for (int y = 0; data && y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Premultiplied ARGB, native order: blue first on this machine.
      const unsigned char* p = data + y * stride + x * 4;
      // Channels are summed premultiplied, and dividing by cover/255 afterwards yields a mean
      // weighted by cover: one opaque pure blue pixel plus one clear pixel sum to b=255 and
      // cover=255, giving b=255, so clear pixels do not dilute the colour.
      look.b += p[0], look.g += p[1], look.r += p[2], cover += p[3];
      if (x == 0 && y == 0) look.corner = p[3] / 255.0;
    }
  }
  // Skipping the division at zero cover avoids dividing by zero; a fully clear image keeps sums of
  // 0.
  if (cover > 0) look.r /= cover / 255, look.g /= cover / 255, look.b /= cover / 255;
  cairo_surface_destroy(image);
  return look;
}

// Takes the interface's mark from the last ui asset matching the prefix and .png, then requires
// each application icon size to match its mean colour within 12 per channel and to keep its corner
// nearly clear.
TEST(EmbeddedIcons, every_size_of_the_application_icon_is_the_interfaces_mark) {
  std::optional<std::string> mark;
  for (const auto& entry : ui_assets()) {
    if (entry.path.starts_with("/assets/pelmor") && entry.path.ends_with(".png")) mark = decompress(entry);
  }
  ASSERT_TRUE(mark) << "the interface's icon is not among its assets";
  const Look want = look_of(*mark);
  // Requiring clear blue in the reference first keeps the colour comparison from passing against a
  // grey or empty image.
  ASSERT_GT(want.b, want.r + 60) << "the interface's mark is blue";
  for (const char* path : {"/16x16.png", "/24x24.png", "/32x32.png", "/48x48.png", "/64x64.png", "/128x128.png",
                           "/256x256.png"}) {
    SCOPED_TRACE(path);
    auto icon = serve_asset(icon_assets(), path);
    ASSERT_TRUE(icon);
    const Look got = look_of(icon->body);
    EXPECT_NEAR(got.r, want.r, 12);
    EXPECT_NEAR(got.g, want.g, 12);
    EXPECT_NEAR(got.b, want.b, 12);
    EXPECT_LT(got.corner, 0.2) << "the rounded tile leaves its corners clear";
  }
}

}  // namespace
}  // namespace pelmor::shell
