#pragma once
#include <string>
#include <string_view>

namespace pelmor::shell {

// The user script that hands the page the values fixed at build time, as the
// frozen window.__PELMOR_BUILD__ = {googleClientId, googleClientSecret[, googleOrigin]
// [, modelOrigin][, testOrigins]}. google_origin and model_origin are given only by
// test programs (local stand-ins for Google and the AI services); testOrigins, the
// allow-listed origins of a test build's fakes, only by a test build, so that the
// page admits and names them there alone.
std::string build_values_script(std::string_view google_origin = {}, std::string_view model_origin = {});

}  // namespace pelmor::shell
