/*
 * Fetches the endpoint's JSON manifest, keeps any newer release it names in release_, and on
 * request downloads that release's archive into a hidden file in the versions folder. Before any
 * byte is fetched, admit checks the signature's named version and sets a byte bound, and the
 * install lock is taken. The HTTP handlers share one Download through a shared_ptr and keep only
 * the first failure. finish_download passes the closed file to a worker thread that verifies and
 * installs, and its result comes back through post_ to a settle step that deletes the file, drops
 * the lock, clears busy_ and records last_.
 */
#include "updater/updater.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "shell/policy/url.h"
#include "updater/install.h"
#include "updater/install_lock.h"
#include "updater/semver.h"

namespace pelmor::updater {
namespace {

// Manifest bodies of this many bytes (1,048,576) or more are refused.
constexpr std::size_t kManifestLimit = 1 << 20;

// Takes the first Content-Length header, matched in any letter case, whose whole value parses as a
// decimal number: "1234" gives 1234, while "12x" or an empty value is skipped and the search goes
// on.
std::optional<std::uint64_t> content_length(const shell::HttpHead& head) {
  for (const auto& [name, value] : head.headers) {
    if (name.size() != 14 || strncasecmp(name.c_str(), "content-length", 14) != 0) continue;
    char* end = nullptr;
    auto n = std::strtoull(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0') return n;
  }
  return std::nullopt;
}

Error too_large(std::uint64_t limit) {
  return make_error("update download is larger than " + std::to_string(limit) + " bytes");
}

// The trusted comment signed by key, when it names exactly version.
Result<void> names_version(const PublicKey& key, std::string_view signature_text, const std::string& version) {
  // Each step's error is returned as it stands; only a comment that yields a version reaches the
  // comparison, which is exact string equality.
  auto signature = read_signature(signature_text);
  if (!signature) return signature.error();
  auto comment = signed_comment(key, *signature);
  if (!comment) return comment.error();
  auto named = comment_version(*comment);
  if (!named) return make_error("update signature names no version");
  if (*named != version) return make_error("update signature names version " + *named + ", not " + version);
  return {};
}

}  // namespace

std::string update_scope_pattern(std::string_view endpoint) {
  auto url = shell::parse_url(endpoint);
  // Userinfo in the URL, or any scheme but http and https, gives the empty pattern.
  if (!url || url->has_userinfo || (url->scheme != "https" && url->scheme != "http")) return "";
  return url->scheme + "://" + url->host + ":" + std::to_string(url->port) + "/*";
}

struct Updater::Download {
  Release release;
  std::string path;
  std::FILE* file = nullptr;
  std::uint64_t id = 0;
  std::uint64_t limit = 0;
  std::uint64_t received = 0;
  std::optional<InstallLock> lock;
  std::optional<Error> failure;
  std::function<void(DownloadEvent)> on_event;
  std::function<void(Result<void>)> done;
};

Updater::Updater(UpdaterConfig config, shell::Post post) : config_(std::move(config)), post_(std::move(post)) {
  // A bad endpoint gives an empty pattern, and the scope is then built with no patterns at all.
  const std::string pattern = update_scope_pattern(config_.endpoint);
  std::vector<std::string_view> patterns;
  if (!pattern.empty()) patterns.push_back(pattern);
  scope_ = std::make_unique<shell::HttpScope>(patterns);
  http_ = std::make_unique<shell::HttpClient>(*scope_, post_, config_.http);
}

Updater::~Updater() {
  http_.reset();
  // A joinable std::thread that is destroyed ends the process, so a running install step is waited
  // for here.
  if (installer_.joinable()) installer_.join();
}

UpdaterState Updater::state() const {
  UpdaterState state;
  state.enabled = !config_.endpoint.empty();
  state.last = last_;
  if (config_.layout) state.ready = waiting_version(*config_.layout);
  return state;
}

void Updater::check(std::function<void(Result<std::optional<Release>>)> done) {
  // No endpoint answers at once with no release and leaves last_ unchanged.
  if (config_.endpoint.empty()) return done(std::optional<Release>());
  struct State {
    int status = 0;
    std::string body;
  };
  auto state = std::make_shared<State>();
  // Every outcome is recorded for a page that comes later.
  auto settle = [this, done](Result<std::optional<Release>> found) {
    // A successful check counts as UpToDate even when it finds a newer release; only an error
    // counts as Failed.
    last_ = found ? UpdaterState::Last::UpToDate : UpdaterState::Last::Failed;
    done(std::move(found));
  };
  shell::HttpEvents events;
  events.head = [state, settle](Result<shell::HttpHead> head) {
    if (!head) return settle(make_error("update check failed: " + head.error().message));
    state->status = head->status;
  };
  events.chunk = [state](std::string chunk) {
    // The body grows only while it is under the limit, so it can overshoot by up to one chunk; the
    // end handler then refuses it.
    if (state->body.size() < kManifestLimit) state->body += chunk;
  };
  events.end = [this, state, settle](Result<void> end) {
    if (!end) return settle(make_error("update check failed: " + end.error().message));
    // Because of the >=, a body of exactly 1,048,576 bytes is refused too.
    if (state->body.size() >= kManifestLimit) return settle(make_error("update manifest is too large"));
    auto release = read_manifest(state->status, state->body, config_.platform, config_.running_version);
    // A version installed and waiting already counts as the one to compare with.
    auto waiting = config_.layout ? waiting_version(*config_.layout) : std::nullopt;
    if (release && *release && waiting) {
      const std::string& offered = (*release)->version;
      // An offered version equal to the waiting one stays offered; one that is neither equal nor
      // newer becomes no release.
      if (offered != *waiting && !is_newer(offered, *waiting)) release = std::optional<Release>();
    }
    // release_ is replaced only when a release is found; a failed or empty check leaves the
    // earlier one in place.
    if (release && *release) release_ = **release;
    settle(std::move(release));
  };
  shell::HttpRequest request;
  request.url = config_.endpoint;
  request.headers.emplace_back("Accept", "application/json");
  request.deadline = config_.manifest_deadline;
  // Each request takes a fresh id from next_id_; when the start itself fails, settle runs here
  // directly.
  if (auto started = http_->start(next_id_++, std::move(request), std::move(events)); !started)
    settle(make_error("update check failed: " + started.error().message));
}

// The byte bound of the release's download, or why it may not be fetched at all.
Result<std::uint64_t> Updater::admit(const Release& release) const {
  auto key = read_public_key(config_.pubkey);
  if (!key) return key.error();
  if (auto named = names_version(*key, release.signature, release.version); !named) return named.error();
  std::uint64_t limit = config_.download_limit;
  // Worked: download_limit 268,435,456 and a manifest size of 41,943,040 give a bound of
  // 41,943,040.
  if (release.size) limit = std::min(limit, *release.size);
  if (auto signature = read_signature(release.signature); signature && !signature->prehashed)
    limit = std::min(limit, config_.legacy_signature_limit);
  return limit;
}

void Updater::download_and_install(std::function<void(DownloadEvent)> on_event,
                                   std::function<void(Result<void>)> done) {
  // done is captured by reference, so this helper serves only the early returns that come before
  // done is moved into the Download.
  auto failed = [this, &done](Error error) {
    last_ = UpdaterState::Last::Failed;
    done(std::move(error));
  };
  if (!release_) return failed(make_error("no update to install: check first"));
  if (busy_) return failed(make_error("an update is being installed already"));
  if (!config_.layout) return failed(make_error("this copy of Pelmor is not installed, so it cannot update itself"));
  auto limit = admit(*release_);
  if (!limit) return failed(limit.error());
  // On the early returns below, the lock is released when this local goes out of scope.
  auto lock = InstallLock::take(*config_.layout);
  if (!lock) return failed(lock.error());
  // Installed by an earlier run, or by another process of this user, and waiting.
  if (current_target(*config_.layout) == release_->version) return done(Result<void>{});

  auto download = std::make_shared<Download>();
  download->release = *release_;
  // "wb" truncates any earlier file left under the same .download-<version> name.
  download->path = config_.layout->versions + "/.download-" + download->release.version;
  download->limit = *limit;
  // From here the lock lives in the Download and is held until settle in finish_download resets
  // it.
  download->lock.emplace(std::move(*lock));
  download->file = std::fopen(download->path.c_str(), "wb");
  if (!download->file) return failed(make_error("cannot write " + download->path + ": " + std::strerror(errno)));
  download->on_event = std::move(on_event);
  download->done = std::move(done);
  download->id = next_id_++;
  busy_ = true;

  // Past the bound nothing more is written, and the transfer stops.
  auto refuse = [this, download](Error error) {
    // The failure is recorded first, so chunks still arriving are dropped by the chunk handler's
    // failure check.
    download->failure = std::move(error);
    http_->cancel(download->id);
  };
  shell::HttpEvents events;
  events.head = [this, download, refuse](Result<shell::HttpHead> head) {
    if (!head) {  // the last event of this request
      download->failure = make_error("update download failed: " + head.error().message);
      return finish_download(download);
    }
    if (head->status != 200) {  // its end still comes
      download->failure = make_error("update download failed: HTTP " + std::to_string(head->status));
      return;
    }
    auto length = content_length(*head);
    // A stated length over the bound is refused before any byte is written; with no stated length,
    // only the check in the chunk handler enforces the bound.
    if (length && *length > download->limit) return refuse(too_large(download->limit));
    download->on_event({DownloadEvent::Kind::Started, length, 0});
  };
  events.chunk = [download, refuse](std::string chunk) {
    if (download->failure) return;
    // received never exceeds limit, so the subtraction cannot wrap: with limit 100 and received
    // 90, a chunk of 11 is refused and one of 10 fills the bound exactly.
    if (chunk.size() > download->limit - download->received) return refuse(too_large(download->limit));
    download->received += chunk.size();
    // A failed write does not cancel the request; later chunks are dropped by the failure check
    // until the end event arrives.
    if (std::fwrite(chunk.data(), 1, chunk.size(), download->file) != chunk.size()) {
      download->failure = make_error("cannot write the update: " + std::string(std::strerror(errno)));
      return;
    }
    download->on_event({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
  };
  events.end = [this, download](Result<void> end) {
    // An earlier failure is kept over the transport's error, so the first cause is the one
    // reported.
    if (!end && !download->failure) download->failure = make_error("update download failed: " + end.error().message);
    if (!download->failure) download->on_event({DownloadEvent::Kind::Finished, std::nullopt, 0});
    finish_download(download);
  };
  shell::HttpRequest request;
  request.url = download->release.url;
  if (auto started = http_->start(download->id, std::move(request), std::move(events)); !started) {
    download->failure = make_error("update download refused: " + started.error().message);
    finish_download(download);
  }
}

// Closes the file, then verifies and installs on a worker: a large archive must
// not hold up the main loop.
void Updater::finish_download(std::shared_ptr<Download> download) {
  // fclose can report a deferred write error, which is recorded only when nothing failed earlier.
  if (download->file && std::fclose(download->file) != 0 && !download->failure)
    download->failure = make_error("cannot write the update: " + std::string(std::strerror(errno)));
  download->file = nullptr;
  // The caller's reply leaves the shared state here, so that it goes on this
  // thread once answered, whichever thread lets go of the state last.
  auto settle = [this, download](Result<void> result) {
    std::error_code ec;
    // The archive is removed on success and on failure alike; the error_code overload keeps a
    // missing file from throwing.
    std::filesystem::remove(download->path, ec);
    download->lock.reset();
    // busy_ and last_ are updated before done is called, so a done that starts another download is
    // not refused as busy.
    busy_ = false;
    last_ = result ? UpdaterState::Last::UpToDate : UpdaterState::Last::Failed;
    auto done = std::move(download->done);
    download->done = nullptr;
    download->on_event = nullptr;
    done(std::move(result));
  };
  if (download->failure) return settle(*download->failure);
  // Assigning to a joinable std::thread ends the process, so the earlier installer is joined
  // first.
  if (installer_.joinable()) installer_.join();
  // The worker gets its own copies of the layout and config instead of reading the members.
  installer_ = std::thread([this, download, settle, layout = *config_.layout, config = config_] {
    Result<void> result;
    auto key = read_public_key(config.pubkey);
    if (!key) {
      result = key.error();
    } else if (auto verified = verify_file(*key, download->release.signature, download->path,
                                           config.legacy_signature_limit);
               !verified) {
      result = verified.error();
    } else if (comment_version(*verified) != download->release.version) {
      result = make_error("update signature does not name version " + download->release.version);
    } else {
      result = install_version(layout, download->release.version, download->path);
    }
    // The result goes back through post_, so settle and the caller's done run on the posting side,
    // not on this worker.
    post_([settle, result]() mutable { settle(std::move(result)); });
  });
}

}  // namespace pelmor::updater
