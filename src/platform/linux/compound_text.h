#pragma once
// COMPOUND_TEXT, the X11 text encoding of Xt, Motif and Tk programs (and of
// xterm without UTF-8 titles), as UTF-8. It is ISO 2022: escape sequences
// switch the two halves of the byte range between character sets (ISO 8859
// right halves, the 94×94 sets of Chinese, Japanese and Korean), and Xlib
// writes what no such set holds as UTF-8 between ESC % G and ESC % @.
#include <string>
#include <string_view>

namespace pelmor::platform::linux_impl {

// Decodes the whole text; a NUL (the list separator) and what follows are left
// out. Bytes of an unknown or invalid set become U+FFFD; never fails.
std::string compound_text_to_utf8(std::string_view bytes);

}  // namespace pelmor::platform::linux_impl
