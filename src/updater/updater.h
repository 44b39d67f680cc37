#pragma once
// The update component: checks the build-time endpoint's manifest, downloads
// the newer release's archive with progress, verifies its signature, installs
// it beside the running version and switches the current-version link. Network
// work runs on the HTTP client's workers and verifying and unpacking on a worker
// of its own; every callback runs through post (the main loop in the shell).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/install_layout.h"
#include "shell/http/http_client.h"
#include "updater/manifest.h"
#include "updater/minisign.h"

namespace pelmor::updater {

struct UpdaterConfig {
  std::string endpoint;  // the manifest's URL; empty: updates are off
  std::string pubkey;    // minisign public key (see minisign.h)
  std::string platform = std::string(kPlatformKey);
  std::string running_version;
  std::optional<platform::InstallLayout> layout;  // nothing: not an installed copy
  shell::HttpTimeouts http;                        // connect and stall, for every request
  std::chrono::milliseconds manifest_deadline{60'000};
  // Well above a real release; the manifest's stated size bounds it further.
  std::uint64_t download_limit = 256ull << 20;
  std::uint64_t legacy_signature_limit = kLegacySignatureLimit;
};

// What the shell keeps of the updater for the page, which may be let go and made
// again: the outcome of the last run, and the version installed and waiting for
// the restart.
struct UpdaterState {
  enum class Last { None, UpToDate, Failed };
  bool enabled = false;  // the build names an endpoint
  Last last = Last::None;
  std::optional<std::string> ready;
};

struct DownloadEvent {
  enum class Kind { Started, Progress, Finished };
  Kind kind;
  std::optional<std::uint64_t> content_length;  // Started only, when the server said
  std::uint64_t chunk_length = 0;               // Progress only
};

class Updater {
 public:
  Updater(UpdaterConfig config, shell::Post post);
  ~Updater();  // waits for a running install step
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // The newer release, nothing when there is none (or no endpoint), or why the
  // check failed. The release found is kept for download_and_install.
  void check(std::function<void(Result<std::optional<Release>>)> done);

  // Downloads the release of the last check (only the manifest names what is
  // installed), verifies it, installs it. Refused before any byte is fetched
  // when the signature's trusted comment does not name exactly the manifest's
  // version, or another install holds the install root; resolves at once when
  // that version is installed and waiting already. A download past its bound
  // is stopped and deleted. done(error) leaves the installed versions and the
  // current link as they were.
  void download_and_install(std::function<void(DownloadEvent)> on_event, std::function<void(Result<void>)> done);

  UpdaterState state() const;

 private:
  struct Download;
  Result<std::uint64_t> admit(const Release& release) const;
  void finish_download(std::shared_ptr<Download> download);

  UpdaterConfig config_;
  shell::Post post_;
  std::unique_ptr<shell::HttpScope> scope_;
  std::unique_ptr<shell::HttpClient> http_;
  std::optional<Release> release_;
  UpdaterState::Last last_ = UpdaterState::Last::None;
  std::uint64_t next_id_ = 1;
  bool busy_ = false;
  std::thread installer_;
};

// "origin/*" of the endpoint: the manifest and the archives it names must come
// from the endpoint's own scheme, host and port. Empty for a bad endpoint.
std::string update_scope_pattern(std::string_view endpoint);

}  // namespace pelmor::updater
