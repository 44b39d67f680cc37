/*
 * Both methods take the one mutex, so the shell can add paths while commands check them on other
 * threads.
 */
#include "commands/save_paths.h"

#include <utility>

namespace pelmor::commands {

void SavePathRegistry::add(std::string path) {
  std::lock_guard lock(mutex_);
  paths_.insert(std::move(path));
}

bool SavePathRegistry::contains(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return paths_.find(path) != paths_.end();
}

}  // namespace pelmor::commands
