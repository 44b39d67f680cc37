#pragma once
// Files that hold the user's records are the user's alone.
#include <string>

namespace pelmor::util {

// Takes every group and other permission bit off an existing file or folder
// (following a link, as chmod does), leaving the owner's bits as they are. A
// missing path, or one this process may not change, is left alone: whoever
// opens it next reports what matters.
void drop_group_and_other_access(const std::string& path);

}  // namespace pelmor::util
