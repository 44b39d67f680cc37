// What the sampler writes to the file: WAL frames (pages) per tick and bytes
// per hour, counted by SQLite's WAL hook, on copies of the one-year store, for
// a simulated hour (and a simulated day) of ticks. Each scenario runs twice: every
// sample written at once (tracker::record), and through the sampler thread's
// writer, which holds an extension back for one tick (tracker::SpanWriter).
// Then the CPU cost of one span step, as a Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_store.h"
#include "db/db.h"
#include "tracker/record.h"
#include "tracker/span_writer.h"

namespace pelmor::bench {
namespace {

constexpr std::uint64_t kThreshold = 300;
constexpr std::int64_t kTicksPerHour = 720;
constexpr double kGoalPagesPerTick = 2.0;

std::string data_dir() {
  const char* dir = std::getenv("PELMOR_BENCH_DATA");
  return dir ? dir : "bench-data";
}

// Frames SQLite appended to the WAL, over every commit since the hook was set.
// The hook replaces the automatic checkpoint, so it checkpoints as that would.
struct FrameCount {
  long long frames = 0;
  int in_log = 0;

  static int hook(void* self, sqlite3* db, const char* name, int frames_in_log) {
    auto* count = static_cast<FrameCount*>(self);
    count->frames += frames_in_log - count->in_log;
    count->in_log = frames_in_log;
    if (frames_in_log >= 1000) {
      int log = 0, done = 0;
      if (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &log, &done) == SQLITE_OK && log == done) {
        count->in_log = 0;  // the next writer starts the log again
      }
    }
    return SQLITE_OK;
  }
};

// A copy of the one-year store with its WAL checkpointed away, opened.
struct Store {
  explicit Store(const std::string& name) {
    const std::string source = ensure_store(data_dir(), 365);
    path = std::filesystem::temp_directory_path() / ("pelmor-writes-" + name + ".db");
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    auto opened = db::open(path.string());
    if (!opened) {
      std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), opened.error().message.c_str());
      std::exit(1);
    }
    conn = std::move(*opened);
    (void)conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)");
    page_size = std::stoi(text("PRAGMA page_size"));
    sqlite3_wal_hook(conn.handle(), &FrameCount::hook, &count);
  }
  ~Store() {
    conn = db::Connection();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
  std::string text(const char* sql) {
    auto stmt = conn.prepare(sql);
    (void)stmt->step();
    return std::to_string(*stmt->get_int64(0));
  }

  std::filesystem::path path;
  db::Connection conn;
  FrameCount count;
  int page_size = 4096;
};

// One tick of a scenario: the window seen and the idle time at tick i.
struct Tick {
  tracker::Activity activity;
  std::uint64_t idle_secs;
};
using Script = std::function<Tick(std::int64_t)>;

struct Scenario {
  const char* name;
  std::int64_t ticks;
  Script script;
};

const tracker::Activity kEditor{"Code", "main.cpp — pelmor"};

Tick one_window(std::int64_t) { return {kEditor, 0}; }
Tick away(std::int64_t i) { return {kEditor, static_cast<std::uint64_t>(400 + 5 * i)}; }
// Six ticks per window, from a set of forty.
Tick new_window_every_30s(std::int64_t i) {
  return {{"Code", "file-" + std::to_string((i / 6) % 40) + ".cpp — pelmor"}, 0};
}
// 08:00 to 18:00 switching every 30 s, away the other 14 hours.
Tick working_day(std::int64_t i) {
  const std::int64_t hour = i / kTicksPerHour;
  if (hour >= 8 && hour < 18) return new_window_every_30s(i);
  return {kEditor, static_cast<std::uint64_t>(400 + 5 * (i % (8 * kTicksPerHour)))};
}

const Scenario kScenarios[] = {
    {"one window all hour", kTicksPerHour, one_window},
    {"a new window every 30 s", kTicksPerHour, new_window_every_30s},
    {"away all hour", kTicksPerHour, away},
    {"a day: 10 h at work, 14 h away", 24 * kTicksPerHour, working_day},
};

struct Written {
  double pages_per_tick;
  double bytes_per_hour;
};

Written measure(const Scenario& s, bool held) {
  Store store(held ? "held" : "each");
  tracker::SpanWriter writer;
  std::int64_t now = day_start(366);
  const auto quiet = [](std::string_view) {};
  for (std::int64_t i = 0; i < s.ticks; ++i, now += 5) {
    const Tick t = s.script(i);
    if (held) {
      (void)writer.record(store.conn, now, t.idle_secs, kThreshold, t.activity, quiet);
    } else {
      (void)tracker::record(store.conn, now, t.idle_secs, kThreshold, t.activity, quiet);
    }
  }
  const double frames = static_cast<double>(store.count.frames);
  const double frame_bytes = store.page_size + 24;  // each frame has a 24-byte header
  return {frames / s.ticks, frames * frame_bytes * kTicksPerHour / s.ticks};
}

void print_writes() {
  std::printf("sampler writes, one-year store, WAL frames of one page each\n");
  std::printf("  %-32s %24s %24s   goal\n", "", "every sample written", "extension held a tick");
  std::printf("  %-32s %12s %11s %12s %11s\n", "", "pages/tick", "MB/hour", "pages/tick", "MB/hour");
  for (const Scenario& s : kScenarios) {
    const Written each = measure(s, false);
    const Written held = measure(s, true);
    std::printf("  %-32s %12.2f %11.2f %12.2f %11.2f   <= %.0f pages/tick%s\n", s.name, each.pages_per_tick,
                each.bytes_per_hour / 1e6, held.pages_per_tick, held.bytes_per_hour / 1e6, kGoalPagesPerTick,
                held.pages_per_tick <= kGoalPagesPerTick ? "" : "  MISSED");
  }
  std::printf("\n");
  std::fflush(stdout);
}

// CPU per span step on the one-year store, one window throughout.
void BM_span_step(benchmark::State& state, bool held) {
  Store store(held ? "step-held" : "step-each");
  tracker::SpanWriter writer;
  std::int64_t now = day_start(366);
  const auto quiet = [](std::string_view) {};
  for (auto _ : state) {
    now += 5;
    if (held) {
      (void)writer.record(store.conn, now, 0, kThreshold, kEditor, quiet);
    } else {
      (void)tracker::record(store.conn, now, 0, kThreshold, kEditor, quiet);
    }
  }
}
BENCHMARK_CAPTURE(BM_span_step, every_sample_written, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_span_step, extension_held_a_tick, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelmor::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelmor::bench::print_writes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
