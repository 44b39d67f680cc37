#pragma once
// Update fixtures: archives written with libarchive (including the hostile kinds
// no packer would make), and keys and signatures made by minisign itself.
#include <string>

#include "platform/install_layout.h"
#include <vector>

namespace pelmor::testing {

struct ArchiveItem {
  enum Kind { File, Dir, Symlink, Hardlink, CharDevice, Fifo } kind = File;
  std::string path;
  std::string data;  // file contents, or the link's target
  int mode = 0644;
};

// A .tar.gz at path holding items in order.
void write_archive(const std::string& path, const std::vector<ArchiveItem>& items);

// A minisign key pair in dir (no password): dir/<name>.pub, dir/<name>.key.
struct SigningKey {
  std::string pub_file, sec_file;
  std::string pubkey_line() const;  // the Base64 line of the .pub file
};
SigningKey make_key(const std::string& dir, const std::string& name);

// minisign's signature file text for file; legacy: the plain (not pre-hashed) form.
std::string sign(const SigningKey& key, const std::string& file, const std::string& trusted_comment,
                 bool legacy = false);

// <prefix>/lib/pelmor/<version>/bin/pelmor with current pointing at it.
platform::InstallLayout make_installed(const std::string& prefix, const std::string& version);

std::string base64(const std::string& bytes);
std::string read_all(const std::string& path);

}  // namespace pelmor::testing
