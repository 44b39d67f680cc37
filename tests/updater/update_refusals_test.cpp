// What a hostile or failing update server cannot do: install a genuine older
// release under a newer number, fill the disk or memory with a download, keep a
// check or a download waiting, or race a second updater on the same install.
#include <atomic>
#include <random>
#include <thread>

#include "update_run_fixture.h"
#include "updater/install.h"
#include "updater/install_lock.h"

namespace pelmor::updater {
namespace {

// The base URL of a server on the loopback address at port.
std::string here(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Counts requests for the archive path, to show whether a refusal came before any download.
int archive_requests(const LocalServer& server) {
  int n = 0;
  for (const auto& r : server.requests()) n += r.head.starts_with("GET /pelmor.tar.gz ");
  return n;
}

TEST_F(update_run, a_release_is_installed_only_under_the_version_its_signature_names) {
  struct Case {
    const char* comment;
    const char* refusal;  // nullptr: installed
  };
  // Each comment is signed with the genuine key, so only the version field differs between cases:
  // another version, a pre-release, a duplicated field, no field, an empty value, and a valid
  // tab-separated comment.
  const Case cases[] = {
      {"timestamp:1 file:pelmor-0.1.9.tar.gz version:0.1.9", "update signature names version 0.1.9, not 0.2.0"},
      {"version:0.2.0-rc.1", "update signature names version 0.2.0-rc.1, not 0.2.0"},
      {"version:0.2.0 version:0.2.0", "update signature names no version"},
      {"file:pelmor-0.2.0.tar.gz", "update signature names no version"},
      {"version:", "update signature names version , not 0.2.0"},
      {"timestamp:1\tfile:pelmor-0.2.0.tar.gz\tversion:0.2.0", nullptr},
  };
  std::string body;
  // body is captured by reference, so each case changes the manifest without a new server while
  // the served archive stays the same.
  LocalServer server(0, serving([&] { return body; }, read_all(archive)));
  for (const auto& c : cases) {
    body = manifest(here(server.port()) + "/pelmor.tar.gz", sign(key, archive, c.comment));
    // Taken before the install, so that a refusal can be shown to add no archive request.
    const int fetched = archive_requests(server);
    Updater updater = make(server.port());
    ASSERT_TRUE(check(updater)) << c.comment;
    auto installed = install(updater);
    if (!c.refusal) {
      EXPECT_TRUE(installed) << c.comment << ": " << (installed ? "" : installed.error().message);
      // Only the last case installs, so current is still 0.1.3 for every refused case before it.
      EXPECT_EQ(current(), "0.2.0");
      continue;
    }
    ASSERT_FALSE(installed) << c.comment;
    EXPECT_EQ(installed.error().message, c.refusal);
    // Refused before a byte of the archive was fetched.
    EXPECT_EQ(archive_requests(server), fetched) << c.comment;
    EXPECT_EQ(current(), "0.1.3") << c.comment;
    EXPECT_FALSE(fs::exists(layout.versions + "/0.2.0")) << c.comment;
  }
}

// Sends up to 64 MiB in pieces and stops at the first that does not go through.
struct Flood {
  // Atomic because the test reads it while the handler may still be sending.
  std::atomic<std::uint64_t> sent{0};
  bool with_length = true;
  LocalServer::Handler handler(std::function<std::string()> manifest_body) {
    return [this, manifest_body](const ReceivedRequest& r, const std::function<bool(const std::string&)>& send) {
      // The manifest is answered normally; every other request gets the flood.
      if (r.head.starts_with("GET /manifest.json ")) return void(send(response(200, manifest_body(), "application/json")));
      constexpr std::uint64_t kTotal = 64ull << 20;
      std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
      // Without this header the size is unknown until the stream passes the limit.
      if (with_length) head += "Content-Length: " + std::to_string(kTotal) + "\r\n";
      if (!send(head + "\r\n")) return;
      const std::string piece(64 * 1024, 'z');
      while (sent < kTotal && send(piece)) sent += piece.size();
    };
  }
};

TEST_F(update_run, a_download_past_its_bound_is_stopped_and_deleted) {
  struct Case {
    const char* name;
    bool with_length;
    std::uint64_t config_limit;
    std::string manifest_extra;
    std::uint64_t bound;
  };
  // The bound is the configured download_limit when the announced length or the stream goes past
  // it. It is the manifest's size field of 100000 when that is below a 256 MiB limit.
  const Case cases[] = {
      {"announced too long", true, 256 * 1024, "", 256 * 1024},
      {"no length, streams past the limit", false, 256 * 1024, "", 256 * 1024},
      {"past the manifest's size", false, 256ull << 20, R"(,"size":100000)", 100000},
  };
  for (const auto& c : cases) {
    Flood flood;
    flood.with_length = c.with_length;
    int port = 0;
    // The manifest lambda reads port only when a request comes, which is after port is set from
    // the server below.
    LocalServer server(0, flood.handler([&] { return manifest(here(port) + "/pelmor.tar.gz", signature, c.manifest_extra); }));
    port = server.port();
    UpdaterConfig config = config_for(port);
    config.download_limit = c.config_limit;
    Updater updater(config, loop.post());
    ASSERT_TRUE(check(updater)) << c.name;
    // held goes along with the install; a use_count back at 1 afterwards shows that nothing still
    // holds a copy of it.
    auto held = std::make_shared<int>(0);
    auto installed = install(updater, nullptr, held);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().message, "update download is larger than " + std::to_string(c.bound) + " bytes")
        << c.name;
    EXPECT_EQ(held.use_count(), 1) << c.name;
    EXPECT_FALSE(fs::exists(layout.versions + "/.download-0.2.0")) << c.name;
    EXPECT_EQ(current(), "0.1.3") << c.name;
    // The transfer was stopped, not read to its end.
    EXPECT_TRUE(loop.run_until([&] { return server.connections() == 2 && flood.sent < (64ull << 20); }, 10s)) << c.name;
  }
}

TEST_F(update_run, the_legacy_signature_form_is_refused_past_its_small_size) {
  const std::string big = dir.file("big.tar.gz");
  // Seeded noise does not compress, so the gzip archive stays above 64 KiB.
  std::mt19937 random(7);
  std::string noise(300000, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  write_archive(big, {{ArchiveItem::File, "bin/pelmor", "#!/bin/sh\n", 0755}, {ArchiveItem::File, "share/noise", noise}});
  const std::string legacy = sign(key, big, "version:0.2.0", true);
  const std::string bytes = read_all(big);
  ASSERT_GT(bytes.size(), 64u * 1024);
  int port = 0;
  LocalServer server(0, serving([&] { return manifest(here(port) + "/pelmor.tar.gz", legacy); }, bytes));
  port = server.port();
  UpdaterConfig config = config_for(port);
  // 64 * 1024 = 65536 is both the legacy limit and the bound named in the error, so the legacy
  // form caps the download itself.
  config.legacy_signature_limit = 64 * 1024;
  Updater updater(config, loop.post());
  ASSERT_TRUE(check(updater));
  auto installed = install(updater);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().message, "update download is larger than 65536 bytes");
  EXPECT_EQ(current(), "0.1.3");

  // Within the size, the same form installs.
  config.legacy_signature_limit = 1 << 20;
  // With a 1 MiB legacy limit, the same signature and archive install.
  Updater roomy(config, loop.post());
  ASSERT_TRUE(check(roomy));
  auto second = install(roomy);
  EXPECT_TRUE(second) << second.error().message;
  EXPECT_EQ(current(), "0.2.0");
}

// A server that answers the manifest in one of three stalling ways; the archive
// request stalls after its head.
struct Stalling {
  // Silent answers nothing. HeadThenSilent sends a head for 100000 bytes and stops. Trickle sends
  // a space every 50 ms. ArchiveStalls answers the manifest and stalls only the archive, after its
  // head.
  enum Mode { Silent, HeadThenSilent, Trickle, ArchiveStalls } mode;
  std::atomic<bool> released{false};
  // Polls every 10 ms, so a handler stops soon after released is set or after at_most has passed.
  void wait_released(std::chrono::milliseconds at_most) {
    auto until = std::chrono::steady_clock::now() + at_most;
    while (!released && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  }
  LocalServer::Handler handler(std::function<std::string()> manifest_body) {
    return [this, manifest_body](const ReceivedRequest& r, const std::function<bool(const std::string&)>& send) {
      const bool for_manifest = r.head.starts_with("GET /manifest.json ");
      if (for_manifest && mode == ArchiveStalls) return void(send(response(200, manifest_body(), "application/json")));
      if (mode == Silent) return wait_released(20s);
      send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
      // Up to 400 spaces, 50 ms apart, would take 20 s. Each one arrives well inside a 300 ms
      // stall window, so only the 1500 ms manifest deadline can end it.
      if (mode != Trickle) return wait_released(20s);
      for (int i = 0; i < 400 && !released && send(" "); ++i) std::this_thread::sleep_for(50ms);
    };
  }
};

TEST_F(update_run, a_stalled_server_ends_the_run_and_the_next_check_runs) {
  struct Case {
    const char* name;
    Stalling::Mode mode;
    const char* failure;
  };
  // Gaps longer than the 300 ms stall end Silent, HeadThenSilent and ArchiveStalls; Trickle never
  // stalls and runs into the 1500 ms deadline instead.
  const Case cases[] = {
      {"accepts, then says nothing", Stalling::Silent, "update check failed: request timed out: no data for 300 ms"},
      {"sends the head, then nothing", Stalling::HeadThenSilent,
       "update check failed: request timed out: no data for 300 ms"},
      {"trickles a byte at a time", Stalling::Trickle, "update check failed: request timed out after 1500 ms"},
      {"the archive stalls", Stalling::ArchiveStalls, "update download failed: request timed out: no data for 300 ms"},
  };
  for (const auto& c : cases) {
    Stalling stalling{c.mode};
    int port = 0;
    LocalServer server(0, stalling.handler([&] { return manifest(here(port) + "/pelmor.tar.gz", signature); }));
    port = server.port();
    UpdaterConfig config = config_for(port);
    config.http.stall = 300ms;
    config.manifest_deadline = 1500ms;
    Updater updater(config, loop.post());
    auto held = std::make_shared<int>(0);
    const auto started = std::chrono::steady_clock::now();
    Result<void> outcome = Result<void>{};
    // A failed check ends the case; otherwise the install must fail.
    if (auto found = check(updater, held); !found) {
      outcome = found.error();
    } else {
      outcome = install(updater, nullptr, held);
    }
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.error().message, c.failure) << c.name;
    // Under 5 s shows that the timeouts ended the run, not the handlers' 20 s wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;
    EXPECT_EQ(held.use_count(), 1) << c.name << ": the failed request still holds its caller";
    EXPECT_EQ(updater.state().last, UpdaterState::Last::Failed) << c.name;
    // Releases the handler so that the server can shut down at the end of the iteration.
    stalling.released = true;
    EXPECT_FALSE(fs::exists(layout.versions + "/.download-0.2.0")) << c.name;
    EXPECT_EQ(current(), "0.1.3") << c.name;
  }

  // The next check of the same component runs and installs.
  int port = 0;
  // A well-behaved server, with the same 300 ms stall setting, installs normally after the stalls.
  LocalServer good(0, serving([&] { return manifest(here(port) + "/pelmor.tar.gz", signature); }, read_all(archive)));
  port = good.port();
  UpdaterConfig config = config_for(port);
  config.http.stall = 300ms;
  Updater updater(config, loop.post());
  ASSERT_TRUE(check(updater));
  EXPECT_TRUE(install(updater));
  EXPECT_EQ(current(), "0.2.0");
}

TEST_F(update_run, an_unreachable_endpoint_fails_the_check_and_lets_its_caller_go) {
  int port = 0;
  { LocalServer closed(0, nullptr); port = closed.port(); }  // nothing listens there now
  // The port came from a server that is already destroyed, so nothing listens there and the
  // connection fails.
  Updater updater = make(port);
  auto held = std::make_shared<int>(0);
  auto found = check(updater, held);
  ASSERT_FALSE(found);
  EXPECT_TRUE(found.error().message.starts_with("update check failed: request failed: ")) << found.error().message;
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(updater.state().last, UpdaterState::Last::Failed);
}

TEST_F(update_run, two_updaters_on_one_install_take_turns_and_the_second_downloads_nothing) {
  int port = 0;
  LocalServer server(0, serving([&] { return manifest(here(port) + "/pelmor.tar.gz", signature); }, read_all(archive)));
  port = server.port();
  // Both updaters check before either installs, so both see 0.2.0 as waiting to be fetched.
  Updater first = make(port), second = make(port);
  ASSERT_TRUE(check(first));
  ASSERT_TRUE(check(second));

  std::optional<Result<void>> one, two;
  // Both installs are started before the loop runs. One installs and the other gets
  // kInstallRunningText, so the second never downloads.
  first.download_and_install([](DownloadEvent) {}, [&](Result<void> r) { one.emplace(std::move(r)); });
  second.download_and_install([](DownloadEvent) {}, [&](Result<void> r) { two.emplace(std::move(r)); });
  ASSERT_TRUE(loop.run_until([&] { return one && two; }, 60s));
  ASSERT_TRUE(*one) << one->error().message;
  ASSERT_FALSE(*two);
  EXPECT_EQ(two->error().message, kInstallRunningText);
  EXPECT_EQ(current(), "0.2.0");
  // The served archive's program, not the fixture's placeholder "old", is now current.
  EXPECT_EQ(read_all(layout.current() + "/bin/pelmor"), "#!/bin/sh\necho 0.2.0\n");

  // Its next run finds the version installed and waiting, and fetches nothing.
  const auto fetched = server.requests().size();
  EXPECT_EQ(second.state().ready, "0.2.0");
  ASSERT_TRUE(check(second));
  EXPECT_TRUE(install(second));
  // Exactly one more request, the manifest, shows that the second updater reused the installed
  // 0.2.0.
  EXPECT_EQ(server.requests().size(), fetched + 1);  // the manifest only
}

TEST_F(update_run, old_versions_stay_while_another_process_installs) {
  platform::InstallLayout started = layout;
  started.version = "0.2.0";
  fs::create_directories(layout.versions + "/0.2.0/bin");
  fs::create_directories(layout.versions + "/.0.2.1.partial");
  {
    // While the lock is held, a second take fails and pruning leaves the partial folder alone.
    auto held = InstallLock::take(layout);
    ASSERT_TRUE(held);
    EXPECT_FALSE(InstallLock::take(layout));
    remove_old_versions(started);
    EXPECT_TRUE(fs::exists(layout.versions + "/.0.2.1.partial"));
  }
  // Once the scope has released the lock, the same prune removes the partial folder.
  remove_old_versions(started);
  EXPECT_FALSE(fs::exists(layout.versions + "/.0.2.1.partial"));
}

TEST_F(update_run, the_kept_state_names_a_version_installed_and_waiting) {
  // Port 1 is never contacted; the test reads only state, which reflects the disk at each call.
  Updater updater = make(1);
  EXPECT_TRUE(updater.state().enabled);
  EXPECT_EQ(updater.state().ready, std::nullopt);
  EXPECT_EQ(updater.state().last, UpdaterState::Last::None);
  fs::create_directories(layout.versions + "/0.2.0/bin");
  std::ofstream(layout.versions + "/0.2.0/bin/pelmor") << "new";
  EXPECT_EQ(updater.state().ready, std::nullopt);  // not a whole version: no runnable program
  // Making the program executable and pointing current at it turns the folder into a waiting
  // version.
  fs::permissions(layout.versions + "/0.2.0/bin/pelmor", fs::perms::owner_all);
  ASSERT_TRUE(switch_current(layout, "0.2.0"));
  EXPECT_EQ(updater.state().ready, "0.2.0");
  // A config with only the running version set is not enabled.
  UpdaterConfig off;
  off.running_version = "0.1.3";
  EXPECT_FALSE(Updater(off, loop.post()).state().enabled);
}

}  // namespace
}  // namespace pelmor::updater
