#pragma once
// The embedded files: paths as served, bytes compressed with Brotli at build time.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelmor::shell {

struct AssetEntry {
  std::string_view path;  // "/index.html"
  const unsigned char* data;
  std::size_t size;       // compressed
  std::size_t raw_size;   // as served
};

struct ServedAsset {
  std::string body;
  std::string_view content_type;
};

// The content type for a path by its extension ("text/javascript" for scripts);
// "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// The decompressed file whose key equals path exactly (a query or fragment is
// ignored; "/" means "/index.html"), or nothing: unknown path or a corrupt entry.
std::optional<ServedAsset> serve_asset(std::span<const AssetEntry> table, std::string_view path);

// Decompresses one entry; nothing when the bytes are not valid Brotli of raw_size.
std::optional<std::string> decompress(const AssetEntry& entry);

}  // namespace pelmor::shell
