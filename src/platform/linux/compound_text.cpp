#include "platform/linux/compound_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/linux/x11_text.h"
#include "util/utf8.h"

namespace pelmor::platform::linux_impl {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;

// One character set in one half. Bytes of a character are taken from the
// text, given `high` (0x80 set on each, to reach the set through its EUC form)
// and `prefix`, then converted with iconv from `encoding`.
struct Charset {
  std::string encoding;  // empty: ASCII (left) or Latin-1 (right), no iconv needed
  int width = 1;
  bool high = false;
  std::string prefix;
  bool known = true;
};

Charset ascii() { return {}; }
Charset unknown(int width) { return {"", width, false, "", false}; }

// ESC ( F, ESC ) F: a set of 94 characters.
Charset set_94(char final) {
  if (final == 'B') return ascii();
  if (final == 'J') return {"jisx0201-roman", 1, false, "", true};
  if (final == 'I') return {"jisx0201-kana", 1, false, "", true};
  return unknown(1);
}

// ESC - F: the right half of an ISO 8859 part (or TIS-620).
Charset set_96(char final) {
  static const std::map<char, std::string> parts = {
      {'A', "ISO-8859-1"},  {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},
      {'F', "ISO-8859-7"},  {'G', "ISO-8859-6"},  {'H', "ISO-8859-8"},  {'L', "ISO-8859-5"},
      {'M', "ISO-8859-9"},  {'V', "ISO-8859-10"}, {'T', "TIS-620"},     {'Y', "ISO-8859-13"},
      {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"}};
  if (final == 'A') return {};  // Latin-1, the initial right half
  auto it = parts.find(final);
  return it == parts.end() ? unknown(1) : Charset{it->second, 1, false, "", true};
}

// ESC $ ( F, ESC $ ) F: a set of 94×94 characters, through its EUC form.
Charset set_94x94(char final, bool left) {
  switch (final) {
    case 'A': return {"EUC-CN", 2, left, "", true};
    case 'B': return {"EUC-JP", 2, left, "", true};
    case 'C': return {"EUC-KR", 2, left, "", true};
    case 'D': return {"EUC-JP", 2, left, "\x8F", true};  // JIS X 0212
    default: return unknown(2);
  }
}

// JIS X 0201: ASCII but for the yen sign and the overline, or the half-width
// katakana in 0xA1-0xDF.
std::string jis_x0201(unsigned char b, bool kana) {
  char32_t c = 0xFFFD;
  if (kana && b >= 0xA1 && b <= 0xDF) c = 0xFF61 + (b - 0xA1);
  if (!kana && b < 0x80) c = b == 0x5C ? 0xA5 : b == 0x7E ? 0x203E : b;
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

class Decoder {
 public:
  explicit Decoder(std::string_view text) : text_(text) {}
  ~Decoder() {
    for (auto& [name, cd] : converters_) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::string run() {
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == kEsc) {
        escape();
      } else if (c == kCsi) {
        skip_control_sequence(pos_ + 1);  // direction changes carry no text
      } else if (c < 0x20) {
        out_ += static_cast<char>(c);  // tab and newline; other controls as they are
        ++pos_;
      } else if (c == 0x20 || c == 0x7F) {
        out_ += static_cast<char>(c);
        ++pos_;
      } else if (c < 0x80) {
        character(left_);
      } else if (c < 0xA0) {
        out_ += kReplacement;  // no C1 control but CSI belongs in the text
        ++pos_;
      } else {
        character(right_);
      }
    }
    return out_;
  }

 private:
  // ESC I… F at pos_: intermediates 0x20-0x2F, then a final 0x30-0x7E.
  void escape() {
    std::size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] >= 0x20 && text_[end] <= 0x2F) ++end;
    if (end >= text_.size() || text_[end] < 0x30 || text_[end] > 0x7E) {
      out_ += kReplacement;  // a broken sequence: drop the ESC, read on
      ++pos_;
      return;
    }
    const std::string_view inter = text_.substr(pos_ + 1, end - pos_ - 1);
    const char final = text_[end];
    pos_ = end + 1;
    if (inter == "(") {
      left_ = set_94(final);
    } else if (inter == ")") {
      right_ = set_94(final);
      if (right_.encoding.empty() && right_.known) right_ = unknown(1);  // ASCII has no right half
    } else if (inter == "-") {
      right_ = set_96(final);
    } else if (inter == "$(" || (inter == "$" && final >= 'A' && final <= 'C')) {
      left_ = set_94x94(final, true);
    } else if (inter == "$)") {
      right_ = set_94x94(final, false);
    } else if (inter == "%" && final == 'G') {
      utf8_segment();
    } else if (inter == "%/" && final >= '0' && final <= '4') {
      extended_segment();
    }
    // Any other sequence changes nothing we could use.
  }

  // ESC % G … ESC % @ (or the end): UTF-8.
  void utf8_segment() {
    const std::size_t end = text_.find("\x1b%@", pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    out_ += util::to_valid_utf8(text_.substr(pos_, stop - pos_));
    pos_ = end == std::string_view::npos ? stop : end + 3;
  }

  // ESC % / F M L name STX bytes: M and L give the length of name, STX and
  // bytes in base 128; the bytes are in the named encoding.
  void extended_segment() {
    if (pos_ + 2 > text_.size()) {
      pos_ = text_.size();
      return;
    }
    const std::size_t length = (static_cast<unsigned char>(text_[pos_]) & 0x7F) * 128u +
                               (static_cast<unsigned char>(text_[pos_ + 1]) & 0x7F);
    const std::string_view segment = text_.substr(pos_ + 2, length);
    pos_ = std::min(text_.size(), pos_ + 2 + length);
    const std::size_t stx = segment.find('\x02');
    if (stx == std::string_view::npos) {
      out_ += kReplacement;
      return;
    }
    std::string name(segment.substr(0, stx));
    if (name.ends_with("-0")) name.resize(name.size() - 2);  // "big5-0", "gbk-0"
    const std::string_view bytes = segment.substr(stx + 1);
    iconv_t cd = converter(name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      out_ += kReplacement;
      return;
    }
    out_ += convert_all(cd, bytes);
  }

  void skip_control_sequence(std::size_t from) {
    std::size_t end = from;
    while (end < text_.size() && text_[end] >= 0x20 && text_[end] <= 0x3F) ++end;
    pos_ = end < text_.size() ? end + 1 : end;
  }

  // One character of the set in force for the byte at pos_.
  void character(const Charset& set) {
    const std::size_t width = static_cast<std::size_t>(set.width);
    if (!set.known || pos_ + width > text_.size()) {
      out_ += kReplacement;
      pos_ += std::min(width, text_.size() - pos_);
      return;
    }
    std::string unit = set.prefix;
    for (std::size_t i = 0; i < width; ++i) {
      auto b = static_cast<unsigned char>(text_[pos_ + i]);
      unit += static_cast<char>(set.high ? (b | 0x80) : b);
    }
    pos_ += width;
    if (set.encoding.empty()) {
      out_ += latin1_to_utf8(unit);  // ASCII on the left, Latin-1 on the right
      return;
    }
    if (set.encoding.starts_with("jisx0201")) {
      out_ += jis_x0201(static_cast<unsigned char>(unit[0]), set.encoding.ends_with("kana"));
      return;
    }
    iconv_t cd = converter(set.encoding);
    out_ += cd == reinterpret_cast<iconv_t>(-1) ? std::string(kReplacement) : convert_one(cd, unit);
  }

  iconv_t converter(const std::string& encoding) {
    auto it = converters_.find(encoding);
    if (it == converters_.end()) it = converters_.emplace(encoding, iconv_open("UTF-8", encoding.c_str())).first;
    return it->second;
  }

  // One character: its UTF-8, or U+FFFD when the set does not hold it.
  static std::string convert_one(iconv_t cd, const std::string& unit) {
    std::string converted = convert_all(cd, unit);
    return converted.empty() ? std::string(kReplacement) : converted;
  }

  // Every convertible character; each byte that cannot be read becomes U+FFFD.
  static std::string convert_all(iconv_t cd, std::string_view bytes) {
    std::string out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char buffer[256];
    while (in_left > 0) {
      char* o = buffer;
      std::size_t o_left = sizeof buffer;
      const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
      out.append(buffer, static_cast<std::size_t>(o - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out += kReplacement;
        ++in;
        --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return util::to_valid_utf8(out);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Charset left_ = ascii();
  Charset right_{};
  std::string out_;
  std::map<std::string, iconv_t> converters_;
};

}  // namespace

std::string compound_text_to_utf8(std::string_view bytes) {
  return Decoder(bytes.substr(0, bytes.find('\0'))).run();
}

}  // namespace pelmor::platform::linux_impl
