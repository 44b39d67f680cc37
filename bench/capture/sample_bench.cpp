// Cost of one sample against a real X server (a private Xvfb) and a database
// file: CPU time per sample_once, and resident memory over 10,000 samples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/db.h"
#include "platform/linux/x11_probe.h"
#include "state/app_state.h"
#include "tracker/sample.h"
#include "xvfb.h"

namespace {

using namespace pelmor;

// Resident set size in KiB, from /proc/self/statm.
long rss_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Rig {
  Rig() : client(server.display()) {
    char pattern[] = "/tmp/pelmor-bench-XXXXXX";
    dir = mkdtemp(pattern);
    auto conn = db::open((dir / "pelmor.db").string());
    if (!conn) throw std::runtime_error(conn.error().message);
    state = std::make_unique<AppState>(std::move(*conn));
    probe = std::make_unique<platform::linux_impl::X11Probe>(
        std::make_shared<platform::linux_impl::DesktopEntries>(), server.display());
    editor = client.create({.net_wm_name = "main.cpp — Editor", .wm_class = std::string("editor\0Editor\0", 14)});
    browser = client.create({.net_wm_name = "Docs — Browser", .wm_class = std::string("web\0Web\0", 8)});
    client.set_active(editor);
  }
  ~Rig() { std::filesystem::remove_all(dir); }

  void sample() {
    now += 5;
    tracker::sample_once(*state, *probe, [this] { return now; }, [](std::string_view) {});
  }

  testing::Xvfb server;
  testing::XClient client;
  std::filesystem::path dir;
  std::unique_ptr<AppState> state;
  std::unique_ptr<platform::linux_impl::X11Probe> probe;
  xcb_window_t editor = 0, browser = 0;
  std::int64_t now = 1781049600;
};

// The common tick: same window, the newest span is extended.
void BM_sample_once_extend(benchmark::State& s) {
  Rig rig;
  rig.sample();
  for (auto _ : s) rig.sample();
}
BENCHMARK(BM_sample_once_extend)->Unit(benchmark::kMicrosecond);

// 10,000 samples with a window change every 100: memory must not grow.
void BM_rss_over_10000_samples(benchmark::State& s) {
  Rig rig;
  for (int i = 0; i < 500; ++i) rig.sample();  // settle caches before the first reading
  long before = 0, after = 0;
  for (auto _ : s) {
    before = rss_kib();
    for (int i = 0; i < 10000; ++i) {
      if (i % 100 == 0) rig.client.set_active(i % 200 == 0 ? rig.browser : rig.editor);
      rig.sample();
    }
    after = rss_kib();
  }
  s.counters["rss_before_kib"] = static_cast<double>(before);
  s.counters["rss_after_kib"] = static_cast<double>(after);
  s.counters["rss_growth_kib"] = static_cast<double>(after - before);
}
BENCHMARK(BM_rss_over_10000_samples)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
