// The store's hot commands on a one-year and a three-year file (1,500 spans a
// day), through the dispatcher with the JSON encoding of the reply:
// get_spans of one day (today, a day in the middle, the first day), next to the
// reference statement as written; insert_spans of 2,000 spans; entries_for_date.
// Before the figures it prints the query plans and get_spans on the three-year
// file as min / median / max beside its goal: the first call on a new
// connection, and steady calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "commands/dispatcher.h"
#include "commands/services.h"
#include "commands/span_commands.h"
#include "db/db.h"
#include "records/json_writer.h"
#include "state/app_state.h"

namespace pelmor::bench {
namespace {

using commands::Json;
using commands::Value;

constexpr int kOneYear = 365;
constexpr int kThreeYears = 3 * 365;

std::string data_dir() {
  const char* dir = std::getenv("PELMOR_BENCH_DATA");
  return dir ? dir : "bench-data";
}

// One open store with the dispatcher over it, kept for the whole run.
struct Core {
  explicit Core(const std::string& path) : state(open(path)) {
    services.state = &state;
    dispatcher = std::make_unique<commands::Dispatcher>(services);
  }

  static db::Connection open(const std::string& path) {
    auto conn = db::open(path);
    if (!conn) {
      std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), conn.error().message.c_str());
      std::exit(1);
    }
    return std::move(*conn);
  }

  // The reply as it crosses the bridge.
  std::string call(const char* name, const Json& args) {
    std::string wire;
    dispatcher->dispatch(name, args, [&](Result<Value> r) { wire = commands::envelope(r); });
    return wire;
  }

  AppState state;
  commands::Services services;
  std::unique_ptr<commands::Dispatcher> dispatcher;
};

// A store of `days` days, opened once. "+away" adds one 21-day "Away" span that
// ends where the last day begins, to show what a very long span costs.
Core& core(int days, bool long_away = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Core>> cores;
  auto& slot = cores[{days, long_away}];
  if (!slot) {
    std::string path = ensure_store(data_dir(), days);
    if (long_away) {
      const std::string copy = path + ".away.db";
      std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
      path = copy;
    }
    slot = std::make_unique<Core>(path);
    if (long_away) {
      auto conn = slot->state.conn.lock();
      const std::int64_t end = day_start(days - 1);
      auto r = conn->execute_batch("INSERT INTO spans (start_ts, end_ts, app, title, idle) VALUES (" +
                                   std::to_string(end - 21 * kDay) + ", " + std::to_string(end) + ", 'Away', '', 1)");
      if (!r) std::exit(1);
    }
    // A connection's first statement reads the schema; print_preamble reports
    // that first call, the figures leave it out.
    slot->call("get_spans", Json{{"startTs", 0}, {"endTs", 0}});
  }
  return *slot;
}

enum class Day { today, middle, first };

int day_index(int days, Day day) {
  switch (day) {
    case Day::today: return days - 1;
    case Day::middle: return days / 2;
    case Day::first: return 0;
  }
  return 0;
}

Json day_range(int days, Day day) {
  const std::int64_t start = day_start(day_index(days, day));
  return {{"startTs", start}, {"endTs", start + kDay}};
}

void BM_get_spans(benchmark::State& state, int days, Day day, bool long_away) {
  Core& c = core(days, long_away);
  const Json args = day_range(days, day);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = c.call("get_spans", args).size();
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// The statement as the store always ran it, mapped and encoded the same way.
void BM_get_spans_reference(benchmark::State& state, int days, Day day) {
  Core& c = core(days);
  const Json range = day_range(days, day);
  std::size_t rows = 0;
  for (auto _ : state) {
    auto conn = c.state.conn.lock();
    auto stmt = conn->prepare(commands::sql_spans_in_range);
    (void)stmt->bind(1, range["startTs"].get<std::int64_t>());
    (void)stmt->bind(2, range["endTs"].get<std::int64_t>());
    Value list = Value::array();
    while (*stmt->step()) {
      records::Span s{*stmt->get_int64(0), *stmt->get_int64(1), *stmt->get_int64(2),
                      *stmt->get_text(3),  *stmt->get_text(4),  *stmt->get_bool(5)};
      list.push_back(records::to_json(s));
    }
    rows = list.size();
    benchmark::DoNotOptimize(commands::envelope(Result<Value>(std::move(list))));
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_insert_spans_2000(benchmark::State& state) {
  Core& c = core(kThreeYears);
  Json spans = Json::array();
  const std::int64_t base = day_start(kThreeYears) + 8 * 3600;
  for (int i = 0; i < 2000; ++i) {
    spans.push_back({{"start_ts", base + i * 24}, {"end_ts", base + i * 24 + 24}, {"app", "Code"},
                     {"title", "sample day — " + std::to_string(i)}, {"idle", false}});
  }
  const Json args{{"spans", spans}};
  for (auto _ : state) {
    if (c.call("insert_spans", args) != R"({"ok":null})") state.SkipWithError("insert_spans failed");
    state.PauseTiming();
    (void)c.state.conn.lock()->execute_batch("DELETE FROM spans WHERE start_ts >= " + std::to_string(base));
    state.ResumeTiming();
  }
}

void BM_entries_for_date(benchmark::State& state, int days) {
  Core& c = core(days);
  char date[16];
  const std::time_t midnight = static_cast<std::time_t>(day_start(days / 2));
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&midnight));
  const Json args{{"date", date}};
  for (auto _ : state) benchmark::DoNotOptimize(c.call("entries_for_date", args));
}

BENCHMARK_CAPTURE(BM_get_spans, 1y_today, kOneYear, Day::today, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 1y_middle, kOneYear, Day::middle, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 1y_first, kOneYear, Day::first, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 3y_today, kThreeYears, Day::today, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 3y_middle, kThreeYears, Day::middle, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 3y_first, kThreeYears, Day::first, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans, 1y_today_after_a_21_day_away_span, kOneYear, Day::today, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 1y_today, kOneYear, Day::today)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 1y_middle, kOneYear, Day::middle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 1y_first, kOneYear, Day::first)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 3y_today, kThreeYears, Day::today)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 3y_middle, kThreeYears, Day::middle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_get_spans_reference, 3y_first, kThreeYears, Day::first)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_insert_spans_2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_entries_for_date, 3y_middle, kThreeYears)->Unit(benchmark::kMicrosecond);

// EXPLAIN QUERY PLAN of sql, one line per step.
void print_plan(db::Connection& conn, const std::string& title, std::string_view sql) {
  std::printf("%s\n", title.c_str());
  auto stmt = conn.prepare("EXPLAIN QUERY PLAN " + std::string(sql));
  if (!stmt) {
    std::printf("  (%s)\n", stmt.error().message.c_str());
    return;
  }
  while (*stmt->step()) std::printf("  %s\n", stmt->get_text(3)->c_str());
}

// Wall-clock and this thread's CPU time, in ms: on a loaded machine the first
// grows with the load, the second hardly.
struct Stopwatch {
  static double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = cpu_now();
  std::pair<double, double> ms() const {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            cpu_now() - cpu};
  }
};

struct Figure {
  std::vector<double> wall, cpu;
  void add(std::pair<double, double> ms, int calls = 1) {
    wall.push_back(ms.first / calls);
    cpu.push_back(ms.second / calls);
  }
};

std::string min_median_max(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  char text[64];
  std::snprintf(text, sizeof text, "%6.2f / %6.2f / %6.2f", ms.front(), ms[ms.size() / 2], ms.back());
  return text;
}

void print_figure(const char* what, const Figure& f, double goal_ms) {
  const double worst = *std::max_element(f.wall.begin(), f.wall.end());
  std::printf("  %-34s %s   %s   <= %.0f ms%s\n", what, min_median_max(f.wall).c_str(), min_median_max(f.cpu).c_str(),
              goal_ms, worst <= goal_ms ? "" : "  MISSED");
}

// get_spans of today on the three-year file: the first call on each of several
// new connections, and the mean of 200 steady calls, several times.
void print_get_spans_figures() {
  constexpr int kRuns = 7;
  constexpr int kCalls = 200;
  const std::string path = ensure_store(data_dir(), kThreeYears);
  const Json today = day_range(kThreeYears, Day::today);
  Figure first, steady;
  for (int run = 0; run < kRuns; ++run) {
    Core fresh(path);
    Stopwatch once;
    fresh.call("get_spans", today);
    first.add(once.ms());
    Stopwatch many;
    for (int i = 0; i < kCalls; ++i) fresh.call("get_spans", today);
    steady.add(many.ms(), kCalls);
  }
  std::printf("get_spans of today, 3-year store, %d runs  wall min / median / max    cpu min / median / max     goal\n",
              kRuns);
  print_figure("first call on a new connection", first, 10);
  print_figure("steady (mean of 200 calls)", steady, 10);
}

// The plans of the statements get_spans runs, and its figures.
void print_preamble() {
  Core& c = core(kOneYear);
  {
    auto conn = c.state.conn.lock();
    print_plan(*conn, "query plan, reference statement:", commands::sql_spans_in_range);
    print_plan(*conn, "query plan, longest span and greatest end:", commands::sql_span_extent);
    print_plan(*conn, "query plan, bounded form used by get_spans:", commands::sql_spans_in_window);
  }
  print_get_spans_figures();
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace
}  // namespace pelmor::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelmor::bench::print_preamble();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
