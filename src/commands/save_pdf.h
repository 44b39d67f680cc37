#pragma once
// save_pdf: turns the interface's Base64 text back into the PDF's bytes and
// writes them to the path the user chose in the save dialog.
#include <string_view>

#include "commands/save_paths.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// Refuses a path the registry does not hold, then decodes strictly (see
// decode_base64) and writes the file atomically: a temporary file in the same
// folder, then a rename over path, so a failure at any step leaves an earlier
// file at path untouched and no partial file behind. A replaced file keeps its
// permission bits; a symbolic link at path stays a link and its target is
// replaced the same way, in the target's folder. File-system failures read
// "{description} (os error {n})".
Result<void> save_pdf(const SavePathRegistry& allowed, std::string_view path,
                      std::string_view base64_data);

// "the path was not chosen in a save dialog"
extern const std::string_view unregistered_path_text;

void register_save_pdf_command(CommandTable& table);

}  // namespace pelmor::commands
