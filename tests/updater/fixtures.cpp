/*
 * Builds update fixtures on disk: gzip-compressed pax tar archives written entry by entry with
 * libarchive, minisign key pairs and signatures made by running the minisign tool through the
 * shell, and a fake installed version tree. The signing helpers read minisign's output files back
 * with read_all. make_key must run before pubkey_line or sign can use its files. A failed shell
 * command, or an archive that cannot be opened for writing, throws and fails the calling test.
 */
#include "fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelmor::testing {
namespace {

// std::system returns nonzero both for a failed command and for a shell that cannot start, and
// either one throws with the command text.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Single quotes keep a path with spaces as one shell word.
std::string shell_word(const std::string& s) { return "'" + s + "'"; }

}  // namespace

void write_archive(const std::string& path, const std::vector<ArchiveItem>& items) {
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write " + path);
  for (const auto& item : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, item.path.c_str());
    // Only the permission bits come from mode; the type bits are set for each kind below.
    archive_entry_set_perm(e, item.mode);
    switch (item.kind) {
      case ArchiveItem::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
        break;
      case ArchiveItem::Dir: archive_entry_set_filetype(e, AE_IFDIR); break;
      case ArchiveItem::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, item.data.c_str());
        break;
      case ArchiveItem::Hardlink:
        // A hardlink entry carries the regular-file type, no size and no data; its target path
        // comes from data.
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, item.data.c_str());
        break;
      case ArchiveItem::CharDevice:
        archive_entry_set_filetype(e, AE_IFCHR);
        archive_entry_set_rdev(e, makedev(1, 3));
        break;
      case ArchiveItem::Fifo: archive_entry_set_filetype(e, AE_IFIFO); break;
    }
    // The header is written for every kind, but only regular files get a body, whose length
    // matches the size set above.
    archive_write_header(a, e);
    if (item.kind == ArchiveItem::File) archive_write_data(a, item.data.data(), item.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

SigningKey make_key(const std::string& dir, const std::string& name) {
  SigningKey key{dir + "/" + name + ".pub", dir + "/" + name + ".key"};
  run("minisign -G -W -f -p " + shell_word(key.pub_file) + " -s " + shell_word(key.sec_file) + " >/dev/null");
  return key;
}

std::string SigningKey::pubkey_line() const {
  // The .pub file's first line is its untrusted comment and the second is the key in Base64; a
  // missing second line gives an empty string.
  std::istringstream in(read_all(pub_file));
  std::string comment, line;
  std::getline(in, comment);
  std::getline(in, line);
  return line;
}

std::string sign(const SigningKey& key, const std::string& file, const std::string& trusted_comment, bool legacy) {
  const std::string sig = file + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + shell_word(key.sec_file) + " -m " + shell_word(file) +
      " -x " + shell_word(sig) + " -t " + shell_word(trusted_comment) + " >/dev/null");
  return read_all(sig);
}

platform::InstallLayout make_installed(const std::string& prefix, const std::string& version) {
  platform::InstallLayout layout;
  layout.prefix = prefix;
  layout.versions = prefix + "/lib/pelmor";
  layout.version = version;
  std::filesystem::create_directories(layout.versions + "/" + version + "/bin");
  std::ofstream(layout.versions + "/" + version + "/bin/pelmor") << "old";
  // The link target is the bare version name, so it resolves relative to the link's own folder.
  std::filesystem::create_directory_symlink(version, layout.current());
  return layout;
}

std::string base64(const std::string& bytes) {
  // sodium_base64_encoded_len counts a terminating NUL, which is trimmed after encoding: 4 bytes
  // give a length of 9 and a result of 8 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::string read_all(const std::string& path) {
  // Binary mode keeps the bytes unchanged; a path that cannot be read yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace pelmor::testing
