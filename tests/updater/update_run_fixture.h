/*
 * Builds, for each test, a temporary install of 0.1.3 and a two-file 0.2.0 archive signed with a
 * key made in the temp directory, plus the means to serve and await them. SetUp fills the fields
 * that config_for copies into an UpdaterConfig, and serving returns a handler for LocalServer.
 * check and install start the updater's asynchronous calls and spin loop until their completion
 * callback fires. A timeout fails the test and is returned as a "no answer" error Result. Tests
 * create the server first, then make the Updater with the port it bound.
 */
#pragma once
// A run of the update component against a fake update server on 127.0.0.1: an
// installed 0.1.3, a signed 0.2.0 archive, and helpers that wait for the answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fixtures.h"
#include "local_server.h"
#include "support/temp_dir.h"
#include "test_loop.h"
#include "updater/updater.h"

namespace pelmor::updater {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace pelmor::testing;

// Content-Length is the body's byte count and the connection closes after it, so an empty body
// such as the 404 reply sends a length of 0.
inline std::string response(int status, const std::string& body, const std::string& type = "application/octet-stream") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class update_run : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = make_installed(dir.path().string(), "0.1.3");
    archive = dir.file("pelmor-0.2.0.tar.gz");
    // share/big adds 300000 bytes, padding the archive beyond the small script entry.
    write_archive(archive, {{ArchiveItem::File, "bin/pelmor", "#!/bin/sh\necho 0.2.0\n", 0755},
                            {ArchiveItem::File, "share/big", std::string(300000, 'b')}});
    key = make_key(dir.path().string(), "release");
    // The signature covers the archive together with this text naming the file and version;
    // manifest() carries it as Base64.
    signature = sign(key, archive, "file:pelmor-0.2.0.tar.gz version:0.2.0");
  }

  std::string manifest(const std::string& url, const std::string& sig, const std::string& extra = "") {
    // Only linux-x86_64 is listed. extra is spliced inside that entry right after the signature,
    // so it must begin with a comma.
    return R"({"version":"0.2.0","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64":{"url":")" +
           url + R"(","signature":")" + base64(sig) + "\"" + extra + "}}}";
  }

  // Serves the manifest at /manifest.json and the archive bytes at /pelmor.tar.gz.
  LocalServer::Handler serving(std::function<std::string()> manifest_body, std::string archive_bytes) {
    // Both values are captured by copy; manifest_body is called on every request, so a test can
    // change what is served between runs.
    return [manifest_body, archive_bytes](const ReceivedRequest& r, const std::function<bool(const std::string&)>& send) {
      if (r.head.starts_with("GET /manifest.json ")) send(response(200, manifest_body(), "application/json"));
      else if (r.head.starts_with("GET /pelmor.tar.gz ")) send(response(200, archive_bytes));
      else send(response(404, ""));
    };
  }

  UpdaterConfig config_for(int port) {
    UpdaterConfig config;
    config.endpoint = "http://127.0.0.1:" + std::to_string(port) + "/manifest.json";
    config.pubkey = key.pubkey_line();
    config.running_version = "0.1.3";
    config.layout = layout;
    return config;
  }
  // The updater is given the loop's post function, so its answers are seen only while check or
  // install runs the loop.
  Updater make(int port) { return Updater(config_for(port), loop.post()); }

  // held: stands for the page's reply, which the component must let go once it
  // has answered.
  Result<std::optional<Release>> check(Updater& updater, std::shared_ptr<int> held = nullptr) {
    std::optional<Result<std::optional<Release>>> got;
    // held is captured only so the test can see whether the updater still keeps the callback after
    // it has answered.
    updater.check([&got, held](auto r) { got.emplace(std::move(r)); });
    // Waits at most 60 seconds; on timeout got stays empty and the "no answer" error below is
    // returned.
    EXPECT_TRUE(loop.run_until([&] { return got.has_value(); }, 60s));
    return got ? std::move(*got) : Result<std::optional<Release>>(make_error("no answer"));
  }

  Result<void> install(Updater& updater, std::vector<DownloadEvent>* events = nullptr,
                       std::shared_ptr<int> held = nullptr) {
    std::optional<Result<void>> got;
    // Events are recorded only when a vector is given.
    updater.download_and_install([events](DownloadEvent e) { if (events) events->push_back(e); },
                                 [&got, held](Result<void> r) { got.emplace(std::move(r)); });
    EXPECT_TRUE(loop.run_until([&] { return got.has_value(); }, 60s));
    return got ? std::move(*got) : Result<void>(make_error("no answer"));
  }

  // current() is a symlink whose target, e.g. "0.2.0", names the active version.
  std::string current() { return fs::read_symlink(layout.current()).string(); }

  TempDir dir;
  platform::InstallLayout layout;
  std::string archive;
  SigningKey key;
  std::string signature;
  Loop loop;
};

}  // namespace pelmor::updater
