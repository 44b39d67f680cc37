#pragma once
// A bound on how deeply a bridge message may nest arrays and objects. Parsed
// JSON is copied, printed and freed by recursion, so a message of a few hundred
// kilobytes nested a hundred thousand deep would overflow the stack. No command
// needs more than a handful of levels.
#include <cstddef>
#include <string_view>

namespace pelmor::commands {

inline constexpr std::size_t kMaxMessageDepth = 64;

// "bridge message nested deeper than 64 levels"
extern const std::string_view too_deep_text;

// True when no array or object in the JSON text lies more than max_depth
// levels deep (the outermost value is level 1). Brackets inside strings do not
// count. One pass, no recursion; says nothing else about the text's validity.
bool nesting_within(std::string_view json, std::size_t max_depth = kMaxMessageDepth);

}  // namespace pelmor::commands
