#pragma once
// Text rules of the sampler, on UTF-8 strings counted in Unicode scalar values.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelmor::tracker {

// The first max_scalars scalar values of valid UTF-8 text (all of it when shorter).
std::string cut_scalars(std::string_view text, std::size_t max_scalars);

// Valid UTF-8 in Unicode lower case (simple case mapping, independent of the
// process locale).
std::string to_lower(std::string_view text);

}  // namespace pelmor::tracker
