#pragma once
// The macOS Launch Agent property list, kept as a pure function for a macOS
// build; nothing on Linux writes it.
#include <string>
#include <string_view>
#include <vector>

namespace pelmor::platform {

// The whole file: Label = label, ProgramArguments = arguments (each XML-escaped,
// so a path holding "&" or "<" still yields a valid document), RunAtLoad = true.
// No line feed after the closing </plist>.
std::string launch_agent_plist(std::string_view label, const std::vector<std::string>& arguments);

// "&", "<", ">", '"' and "'" as character references; everything else as is.
std::string xml_escape(std::string_view text);

}  // namespace pelmor::platform
