#pragma once
// Unpacks an update archive (any format libarchive reads: tar.gz, tar.xz, zip…)
// into a new folder. The whole archive is checked before anything is written,
// and refused whole when any entry would reach outside the folder: an absolute
// path, a ".." component, a symbolic link that leads out once the archive's
// other links are followed, an entry placed through a link, a path written both
// as a link and as something else, a hard link leading out, or a device, FIFO
// or socket file. While unpacking, every folder on the way is opened from the
// one before it without following links, so none swapped in meanwhile is
// followed either.
#include <functional>
#include <string>

#include "util/result.h"

namespace pelmor::updater {

// target must not exist; it is created. On any failure (a refused entry, a full
// disk) nothing of target is left behind.
struct UnpackHooks {
  // Called after each entry is written, with its name as the archive states it;
  // tests change the folder there.
  std::function<void(const std::string& entry)> after_entry;
};
Result<void> unpack_archive(const std::string& archive, const std::string& target, const UnpackHooks& hooks = {});

}  // namespace pelmor::updater
