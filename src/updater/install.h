#pragma once
// Installing a verified archive into the per-version layout: unpacked beside the
// running version, then the current-version link switched in one rename. The
// running version's folder is left alone; remove_old_versions clears it away
// once the new version has started.
#include <optional>
#include <string>
#include <string_view>

#include "platform/install_layout.h"
#include "util/result.h"

namespace pelmor::updater {

// version must be a semantic version (it names the folder), and the caller holds
// the install lock (install_lock.h). Nothing changes when unpacking fails or the
// archive holds no bin/pelmor program.
Result<void> install_version(const platform::InstallLayout& layout, std::string_view version,
                             const std::string& archive);

// The version current names when it is not the running one: installed, whole
// (its bin/pelmor is there) and newer, so it starts at the next launch.
std::optional<std::string> waiting_version(const platform::InstallLayout& layout);

// The folder name current points at; empty when it is no link.
std::string current_target(const platform::InstallLayout& layout);

// Points current at version: a new link at a temporary name renamed over it.
Result<void> switch_current(const platform::InstallLayout& layout, std::string_view version);

// Removes the version folders (and leftovers of unfinished installs) that are
// neither current nor the running version. Never fails; what cannot be removed
// stays, and nothing is removed while another process installs.
void remove_old_versions(const platform::InstallLayout& layout);

}  // namespace pelmor::updater
