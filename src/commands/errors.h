#pragma once
// Error texts of the bridge. Every failing command rejects with one plain text.
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::commands {

// The display text of an error, unchanged and without prefix.
inline std::string err(const Error& error) { return error.message; }

// "Command {name} not found"
std::string not_found_text(std::string_view name);

// "invalid args `{key}` for command `{command}`: {message}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view message);

// "command {command} missing required key {key}"
std::string missing_key_text(std::string_view command, std::string_view key);

// "command {command} expected a value for key {key} but the IPC call used a bytes payload"
std::string bytes_payload_text(std::string_view command, std::string_view key);

}  // namespace pelmor::commands
