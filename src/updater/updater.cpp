#include "updater/updater.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "shell/policy/url.h"
#include "updater/install.h"
#include "updater/minisign.h"

namespace pelmor::updater {
namespace {

constexpr std::size_t kManifestLimit = 1 << 20;

std::optional<std::uint64_t> content_length(const shell::HttpHead& head) {
  for (const auto& [name, value] : head.headers) {
    if (name.size() != 14 || strncasecmp(name.c_str(), "content-length", 14) != 0) continue;
    char* end = nullptr;
    auto n = std::strtoull(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0') return n;
  }
  return std::nullopt;
}

}  // namespace

std::string update_scope_pattern(std::string_view endpoint) {
  auto url = shell::parse_url(endpoint);
  if (!url || url->has_userinfo || (url->scheme != "https" && url->scheme != "http")) return "";
  return url->scheme + "://" + url->host + ":" + std::to_string(url->port) + "/*";
}

struct Updater::Download {
  Release release;
  std::string path;
  std::FILE* file = nullptr;
  std::optional<Error> failure;
  std::function<void(DownloadEvent)> on_event;
  std::function<void(Result<void>)> done;
};

Updater::Updater(UpdaterConfig config, shell::Post post) : config_(std::move(config)), post_(std::move(post)) {
  const std::string pattern = update_scope_pattern(config_.endpoint);
  std::vector<std::string_view> patterns;
  if (!pattern.empty()) patterns.push_back(pattern);
  scope_ = std::make_unique<shell::HttpScope>(patterns);
  http_ = std::make_unique<shell::HttpClient>(*scope_, post_);
}

Updater::~Updater() {
  http_.reset();
  if (installer_.joinable()) installer_.join();
}

void Updater::check(std::function<void(Result<std::optional<Release>>)> done) {
  if (config_.endpoint.empty()) return done(std::optional<Release>());
  struct State {
    int status = 0;
    std::string body;
  };
  auto state = std::make_shared<State>();
  shell::HttpEvents events;
  events.head = [state, done](Result<shell::HttpHead> head) {
    if (!head) return done(make_error("update check failed: " + head.error().message));
    state->status = head->status;
  };
  events.chunk = [state](std::string chunk) {
    if (state->body.size() < kManifestLimit) state->body += chunk;
  };
  events.end = [this, state, done](Result<void> end) {
    if (!end) return done(make_error("update check failed: " + end.error().message));
    if (state->body.size() >= kManifestLimit) return done(make_error("update manifest is too large"));
    auto release = read_manifest(state->status, state->body, config_.platform, config_.running_version);
    if (release && *release) release_ = **release;
    done(std::move(release));
  };
  shell::HttpRequest request;
  request.url = config_.endpoint;
  request.headers.emplace_back("Accept", "application/json");
  if (auto started = http_->start(next_id_++, std::move(request), std::move(events)); !started)
    done(make_error("update check failed: " + started.error().message));
}

void Updater::download_and_install(std::function<void(DownloadEvent)> on_event,
                                   std::function<void(Result<void>)> done) {
  if (!release_) return done(make_error("no update to install: check first"));
  if (busy_) return done(make_error("an update is being installed already"));
  if (!config_.layout) return done(make_error("this copy of Pelmor is not installed, so it cannot update itself"));
  if (auto key = read_public_key(config_.pubkey); !key) return done(key.error());

  auto download = std::make_shared<Download>();
  download->release = *release_;
  download->path = config_.layout->versions + "/.download-" + download->release.version;
  download->file = std::fopen(download->path.c_str(), "wb");
  if (!download->file) return done(make_error("cannot write " + download->path + ": " + std::strerror(errno)));
  download->on_event = std::move(on_event);
  download->done = std::move(done);
  busy_ = true;

  shell::HttpEvents events;
  events.head = [this, download](Result<shell::HttpHead> head) {
    if (!head) {  // the last event of this request
      download->failure = make_error("update download failed: " + head.error().message);
      return finish_download(download);
    }
    if (head->status != 200) {  // its end still comes
      download->failure = make_error("update download failed: HTTP " + std::to_string(head->status));
      return;
    }
    download->on_event({DownloadEvent::Kind::Started, content_length(*head), 0});
  };
  events.chunk = [download](std::string chunk) {
    if (download->failure) return;
    if (std::fwrite(chunk.data(), 1, chunk.size(), download->file) != chunk.size()) {
      download->failure = make_error("cannot write the update: " + std::string(std::strerror(errno)));
      return;
    }
    download->on_event({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
  };
  events.end = [this, download](Result<void> end) {
    if (!end && !download->failure) download->failure = make_error("update download failed: " + end.error().message);
    if (!download->failure) download->on_event({DownloadEvent::Kind::Finished, std::nullopt, 0});
    finish_download(download);
  };
  shell::HttpRequest request;
  request.url = download->release.url;
  if (auto started = http_->start(next_id_++, std::move(request), std::move(events)); !started) {
    download->failure = make_error("update download refused: " + started.error().message);
    finish_download(download);
  }
}

// Closes the file, then verifies and installs on a worker: a large archive must
// not hold up the main loop.
void Updater::finish_download(std::shared_ptr<Download> download) {
  if (download->file && std::fclose(download->file) != 0 && !download->failure)
    download->failure = make_error("cannot write the update: " + std::string(std::strerror(errno)));
  download->file = nullptr;
  auto settle = [this, download](Result<void> result) {
    std::error_code ec;
    std::filesystem::remove(download->path, ec);
    busy_ = false;
    download->done(std::move(result));
  };
  if (download->failure) return settle(*download->failure);
  if (installer_.joinable()) installer_.join();
  installer_ = std::thread([this, download, settle, layout = *config_.layout, pubkey = config_.pubkey] {
    Result<void> result;
    auto key = read_public_key(pubkey);
    if (!key) {
      result = key.error();
    } else if (auto verified = verify_file(*key, download->release.signature, download->path); !verified) {
      result = verified.error();
    } else {
      result = install_version(layout, download->release.version, download->path);
    }
    post_([settle, result]() mutable { settle(std::move(result)); });
  });
}

}  // namespace pelmor::updater
