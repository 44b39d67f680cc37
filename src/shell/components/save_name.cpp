/*
 * Decides the name a save dialog's answer is stored under: the path is kept when its file name
 * already ends in one of the allowed extensions in any case, and otherwise gets "." plus the first
 * one.
 */
#include "shell/components/save_name.h"

#include <algorithm>
#include <cctype>

namespace pelmor::shell {
namespace {

bool ends_with_nocase(const std::string& text, const std::string& suffix) {
  if (suffix.size() > text.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string ensure_extension(const std::string& path, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return path;
  // Only the part after the last slash is tested, so a dot in a folder does not count:
  // "/a.pdf/report" with {"pdf"} becomes "/a.pdf/report.pdf".
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const auto& ext : extensions) {
    // At least one character must come before the dot, so a name that is only ".pdf" is extended
    // to ".pdf.pdf".
    if (name.size() > ext.size() + 1 && ends_with_nocase(name, "." + ext)) return path;
  }
  return path + "." + extensions.front();
}

}  // namespace pelmor::shell
