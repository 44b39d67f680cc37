// A whole update run against a fake update server on 127.0.0.1: the manifest,
// the archive with its length, progress events, verification, the switch.
#include "update_run_fixture.h"

namespace pelmor::updater {
namespace {


TEST_F(update_run, downloads_verifies_installs_and_reports_progress) {
  int port = 0;
  const std::string bytes = read_all(archive);
  // port is captured by reference and set once the server has bound port 0, so the manifest names
  // the real port when it is requested.
  LocalServer server(0, serving([&] { return manifest("http://127.0.0.1:" + std::to_string(port) + "/pelmor.tar.gz", signature); }, bytes));
  port = server.port();
  Updater updater = make(port);
  auto found = check(updater);
  // found is a Result holding an optional, so both the call and the presence of a release must
  // hold.
  ASSERT_TRUE(found && *found) << (found ? "no release" : found.error().message);
  EXPECT_EQ((*found)->version, "0.2.0");

  std::vector<DownloadEvent> events;
  auto installed = install(updater, &events);
  ASSERT_TRUE(installed) << installed.error().message;
  // At least Started, one Progress and Finished.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
  EXPECT_EQ(events.front().content_length, bytes.size());
  EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
  std::uint64_t received = 0;
  // Every event between the first and the last must be Progress, and their chunk lengths must add
  // up to the whole archive; with exactly 3 events, the one Progress chunk holds every byte.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
    received += events[i].chunk_length;
  }
  EXPECT_EQ(received, bytes.size());
  EXPECT_EQ(current(), "0.2.0");
  EXPECT_EQ(read_all(layout.current() + "/bin/pelmor"), "#!/bin/sh\necho 0.2.0\n");
  // The old version stays on disk, and the .download-0.2.0 staging directory is gone after the
  // switch.
  EXPECT_TRUE(fs::exists(layout.versions + "/0.1.3/bin/pelmor"));
  EXPECT_FALSE(fs::exists(layout.versions + "/.download-0.2.0"));
}

// Each of these must leave 0.1.3 current and nothing else installed.
TEST_F(update_run, bad_releases_install_nothing) {
  int port = 0;
  std::string served_manifest;
  const std::string bytes = read_all(archive);
  LocalServer server(0, serving([&] { return served_manifest; }, bytes));
  port = server.port();
  const std::string here = "http://127.0.0.1:" + std::to_string(port);
  std::string other_bytes = bytes;
  // Flipping one bit at offset 100 gives bytes of the same size; signing them with the same key
  // yields a valid signature that does not match the served archive.
  other_bytes[100] ^= 1;
  const std::string other_file = dir.file("other.tar.gz");
  std::ofstream(other_file, std::ios::binary) << other_bytes;
  const std::string other_sig = sign(key, other_file, "file:other version:0.2.0");

  struct Case {
    const char* name;
    std::string manifest;
    bool check_fails;
  };
  // check_fails marks cases rejected while the manifest is read; the rest pass check and must then
  // fail in install.
  const Case cases[] = {
      {"not JSON", "{not json", true},
      {"no platform", R"({"version":"0.2.0","platforms":{}})", true},
      {"version not semantic", R"({"version":"latest","platforms":{"linux-x86_64":{"url":"x","signature":"eA=="}}})", true},
      {"url off the allow-list", manifest("http://127.0.0.1:" + std::to_string(port + 1) + "/pelmor.tar.gz", signature), false},
      {"url on another host", manifest("https://example.com/pelmor.tar.gz", signature), false},
      {"signature for other bytes", manifest(here + "/pelmor.tar.gz", other_sig), false},
      {"archive missing", manifest(here + "/missing.tar.gz", signature), false},
  };
  for (const auto& c : cases) {
    served_manifest = c.manifest;
    // A fresh Updater per case, so no release found in an earlier case carries over.
    Updater updater = make(port);
    auto found = check(updater);
    if (c.check_fails) {
      EXPECT_FALSE(found) << c.name;
    } else {
      ASSERT_TRUE(found && *found) << c.name;
      EXPECT_FALSE(install(updater)) << c.name;
    }
    // Whether it fails in check or in install, every case must leave the symlink, the versions
    // directory and the staging directory as they were.
    EXPECT_EQ(current(), "0.1.3") << c.name;
    EXPECT_FALSE(fs::exists(layout.versions + "/0.2.0")) << c.name;
    EXPECT_FALSE(fs::exists(layout.versions + "/.download-0.2.0")) << c.name;
  }
}

TEST_F(update_run, no_endpoint_means_no_update_and_no_request) {
  // No endpoint is set: check must succeed with no release, and install must fail because there is
  // nothing to install.
  UpdaterConfig config;
  config.running_version = "0.1.3";
  Updater updater(config, loop.post());
  auto found = check(updater);
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
  EXPECT_FALSE(install(updater));
}

TEST_F(update_run, a_copy_outside_the_installed_layout_does_not_install) {
  int port = 0;
  LocalServer server(0, serving([&] { return manifest("http://127.0.0.1:" + std::to_string(port) + "/pelmor.tar.gz", signature); }, read_all(archive)));
  port = server.port();
  // No layout is set, although the release itself is valid, so install must fail with the
  // not-installed message.
  UpdaterConfig config;
  config.endpoint = "http://127.0.0.1:" + std::to_string(port) + "/manifest.json";
  config.pubkey = key.pubkey_line();
  config.running_version = "0.1.3";
  Updater updater(config, loop.post());
  ASSERT_TRUE(check(updater));
  auto r = install(updater);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "this copy of Pelmor is not installed, so it cannot update itself");
}

}  // namespace
}  // namespace pelmor::updater
