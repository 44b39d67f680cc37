/*
 * Maps a request path to an embedded file. Any query or fragment is stripped, and an empty path or
 * "/" becomes "/index.html". The entry is found by exact path in a linear scan and decompressed
 * with Brotli to its recorded raw size. Its content type comes from the file name's last
 * extension.
 */
#include "shell/assets/asset_table.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace pelmor::shell {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path) {
  // The extension is read after the last slash, so a dot in a folder name does not count: "/a.b/c"
  // gets octet-stream, while "/x.min.js" matches ".js".
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    auto ext = name.substr(dot);
    for (auto [suffix, type] : kTypes) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  // The buffer is sized from raw_size up front. Any status other than success, or a written count
  // that differs from raw_size, makes the entry count as corrupt.
  std::string out(entry.raw_size, '\0');
  std::size_t decoded = out.size();
  auto status = BrotliDecoderDecompress(entry.size, entry.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_size) return std::nullopt;
  return out;
}

std::optional<ServedAsset> serve_asset(std::span<const AssetEntry> table, std::string_view path) {
  // "/app.js?v=2#x" becomes "/app.js". When neither character is present, find_first_of gives npos
  // and substr keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") path = "/index.html";
  for (const auto& entry : table) {
    if (entry.path != path) continue;
    auto body = decompress(entry);
    if (!body) return std::nullopt;
    return ServedAsset{std::move(*body), content_type_for(path)};
  }
  return std::nullopt;
}

}  // namespace pelmor::shell
