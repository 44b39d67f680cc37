#pragma once
// Unpacks an update archive (any format libarchive reads: tar.gz, tar.xz, zip…)
// into a new folder. The whole archive is checked before anything is written,
// and refused whole when any entry would reach outside the folder: an absolute
// path, a ".." component, a symbolic or hard link leading out, or a device,
// FIFO or socket file.
#include <string>

#include "util/result.h"

namespace pelmor::updater {

// target must not exist; it is created. On any failure (a refused entry, a full
// disk) nothing of target is left behind.
Result<void> unpack_archive(const std::string& archive, const std::string& target);

}  // namespace pelmor::updater
