// Kill stress of store_analysis: SIGKILL at a random moment of the store, the
// file then read by every kind of reader (kill_stress_views.h). Not a test and
// not a benchmark of speed: it counts how often each reader sees the day as it
// was, as stored, or mixed. Statement-boundary kills are the core tests' job
// (tests/core/analysis_kill_test.cpp); this one also lands inside COMMIT and the
// auto-checkpoint that runs in it.
//
//   store_kill_stress [--trials N] [--load N] [--reader] [--rollback-journal]
//                     [--no-phases] [--seed S] [--dir PATH]
//
// --load N starts N busy loops; --reader keeps a process reading the day while
// the store runs (and counts any mixed day it sees live); --rollback-journal
// keeps the file out of WAL, as when db::open's switch to WAL failed. The child
// notes its phase (statements, COMMIT, checkpoint) through a trace and a WAL
// hook that runs SQLite's own auto-checkpoint at the same size; --no-phases
// leaves the connection exactly as db::open makes it.
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/db.h"
#include "kill_stress_file.h"
#include "kill_stress_views.h"

namespace pelmor::bench {
namespace {

using Clock = std::chrono::steady_clock;

enum Phase { kOpened, kStatements, kCommit, kCheckpoint, kCheckpointed, kReplied, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"opened", "statements", "COMMIT", "checkpoint", "after checkpoint",
                                              "replied"};

// Shared between the parent, the store's child and the reader.
struct Shared {
  std::atomic<int> phase{kOpened};
  std::atomic<long long> phase_ns[kPhases];  // since the child was ready
  std::atomic<long long> ready_ns{0};
  std::atomic<long> reads{0};
  std::atomic<long> reader_mixed{0};
  char reader_detail[160] = {};
};

struct Options {
  int trials = 2000;
  int load = 0;
  bool reader = false;
  bool phases = true;
  unsigned seed = 1;
  StressShape shape;
  std::string dir = "bench-data/kill-stress";
};

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void mark(Shared* shared, Phase phase) {
  shared->phase_ns[phase] = now_ns() - shared->ready_ns;
  shared->phase = phase;
}

int on_statement(unsigned, void* ctx, void*, void* sql) {
  auto* shared = static_cast<Shared*>(ctx);
  if (std::strcmp(static_cast<const char*>(sql), "COMMIT") == 0) {
    mark(shared, kCommit);
  } else if (shared->phase == kOpened) {
    mark(shared, kStatements);
  }
  return 0;
}

// SQLite's default hook (sqlite3WalDefaultHook) with the phase noted around it.
int on_wal_commit(void* ctx, sqlite3* db, const char* name, int frames) {
  auto* shared = static_cast<Shared*>(ctx);
  if (frames >= 1000) {
    mark(shared, kCheckpoint);
    sqlite3_wal_checkpoint(db, name);
    mark(shared, kCheckpointed);
  }
  return SQLITE_OK;
}

[[noreturn]] void run_store(const Options& o, const std::string& path, const nlohmann::json& args, Shared* shared,
                            int ready_fd) {
  auto conn = db::open(path);
  if (!conn) _exit(3);
  if (o.shape.rollback_journal && !conn->execute_batch("PRAGMA journal_mode = DELETE")) _exit(3);
  AppState state(std::move(*conn));
  if (o.phases) {
    sqlite3* handle = state.conn.lock()->handle();
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, on_statement, shared);
    sqlite3_wal_hook(handle, on_wal_commit, shared);
  }
  shared->ready_ns = now_ns();
  if (write(ready_fd, "r", 1) != 1) _exit(3);
  const bool ok = dispatch_store(state, args);
  mark(shared, kReplied);
  _exit(ok ? 0 : 4);
}

// Reads the day over one connection until killed; a mixed day seen live is counted.
[[noreturn]] void run_reader(const Options& o, const std::string& path, Shared* shared) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(3);
  sqlite3_busy_timeout(db, 100);
  for (;;) {
    const DayView view = read_day("reader", db, o.shape, false);
    ++shared->reads;
    if (view.state == DayState::mixed && shared->reader_mixed++ == 0) {
      std::snprintf(shared->reader_detail, sizeof shared->reader_detail, "%s", view.detail.c_str());
    }
  }
}

pid_t start(auto body) {
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // no busy loop or reader outlives the run
    body();
  }
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

struct Trial {
  int phase_at_kill = kReplied;
  bool killed = false;
  long long duration_ns = 0;  // of a store that ran through
  std::vector<DayView> views;
};

// One store over a fresh copy, killed delay_ns after it began (never, when negative).
Trial run_trial(const Options& o, const std::string& seeded, const nlohmann::json& args, Shared* shared,
                long long delay_ns) {
  const std::string dir = o.dir + "/trial";
  const std::string path = dir + "/pelmor.db";
  copy_stress_file(seeded, path);
  shared->phase = kOpened;
  const pid_t reader = o.reader ? start([&] { run_reader(o, path, shared); }) : 0;
  int ready[2];
  if (pipe(ready) != 0) std::exit(2);
  const pid_t child = start([&] {
    close(ready[0]);
    run_store(o, path, args, shared, ready[1]);
  });
  close(ready[1]);
  char byte = 0;
  const bool began = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  Trial trial;
  int status = 0;
  if (began && delay_ns >= 0) {
    const long long deadline = shared->ready_ns + delay_ns;
    while (now_ns() < deadline && shared->phase != kReplied) {
    }
    trial.phase_at_kill = shared->phase;
    kill(child, SIGKILL);
  }
  waitpid(child, &status, 0);
  trial.killed = WIFSIGNALED(status);
  if (!trial.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    std::fprintf(stderr, "the store failed (status %d)\n", status);
    std::exit(2);
  }
  if (!trial.killed) trial.phase_at_kill = kReplied;
  trial.duration_ns = shared->phase_ns[kReplied];
  if (reader) stop(reader);
  trial.views = read_views(path, dir, o.shape);
  return trial;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--trials") o.trials = std::stoi(value());
    else if (a == "--load") o.load = std::stoi(value());
    else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(value()));
    else if (a == "--dir") o.dir = value();
    else if (a == "--reader") o.reader = true;
    else if (a == "--no-phases") o.phases = false;
    else if (a == "--rollback-journal") o.shape.rollback_journal = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      std::exit(2);
    }
  }
  return o;
}

struct Tally {
  std::map<std::string, std::map<DayState, int>> states;  // per reader
  std::map<std::string, int> corrupt;
  std::map<std::string, std::map<int, int>> mixed_by_phase;
  std::map<std::string, std::vector<std::string>> examples;
  int by_phase[kPhases] = {};
  std::vector<std::string> readers;  // in reading order
};

void count(Tally& t, const Trial& trial) {
  ++t.by_phase[trial.phase_at_kill];
  for (const DayView& v : trial.views) {
    if (std::find(t.readers.begin(), t.readers.end(), v.reader) == t.readers.end()) t.readers.push_back(v.reader);
    ++t.states[v.reader][v.state];
    if (v.corrupt) ++t.corrupt[v.reader];
    if (v.state == DayState::before || v.state == DayState::stored) continue;
    if (v.state == DayState::mixed) ++t.mixed_by_phase[v.reader][trial.phase_at_kill];
    auto& ex = t.examples[v.reader];
    if (ex.size() < 3) ex.push_back(std::string(day_state_name(v.state)) + " at " + kPhaseNames[trial.phase_at_kill] +
                                    ": " + v.detail + (v.corrupt ? " (quick_check fails)" : ""));
  }
}

void report(const Tally& t, const Options& o, const Shared* shared, int done) {
  std::printf("\n== after %d trials\nkills by the child's phase:", done);
  for (int p = 0; p < kPhases; ++p) std::printf(" %s %d;", kPhaseNames[p], t.by_phase[p]);
  std::printf("\n\n%-24s %9s %9s %7s %6s %10s %8s\n", "reader", "as before", "as stored", "MIXED", "other",
              "unreadable", "corrupt");
  for (const auto& r : t.readers) {
    const auto& s = t.states.at(r);
    auto n = [&](DayState d) { return s.count(d) ? s.at(d) : 0; };
    std::printf("%-24s %9d %9d %7d %6d %10d %8d\n", r.c_str(), n(DayState::before), n(DayState::stored),
                n(DayState::mixed), n(DayState::other), n(DayState::unreadable),
                t.corrupt.count(r) ? t.corrupt.at(r) : 0);
  }
  for (const auto& [r, phases] : t.mixed_by_phase) {
    std::printf("\n%s, mixed by phase:", r.c_str());
    for (const auto& [p, n] : phases) std::printf(" %s %d;", kPhaseNames[p], n);
  }
  for (const auto& [r, ex] : t.examples) {
    std::printf("\n%s:\n", r.c_str());
    for (const auto& e : ex) std::printf("  %s\n", e.c_str());
  }
  if (o.reader) {
    std::printf("\nlive reader: %ld reads, %ld mixed%s%s\n", shared->reads.load(), shared->reader_mixed.load(),
                shared->reader_mixed ? ", first: " : "", shared->reader_detail);
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace pelmor::bench

int main(int argc, char** argv) {
  using namespace pelmor::bench;
  const Options o = parse(argc, argv);
  std::filesystem::create_directories(o.dir + "/trial");
  const std::string seeded = make_stress_file(o.dir, o.shape);
  const nlohmann::json args = stress_store_args(seeded, o.shape);
  std::printf("file %s: %ld log frames, %d drafts, %d approved, %s\n", seeded.c_str(), wal_frames(seeded),
              o.shape.drafts, o.shape.approved, o.shape.rollback_journal ? "rollback journal" : "WAL");

  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 2;
  auto* shared = new (memory) Shared;
  std::vector<pid_t> load;
  for (int i = 0; i < o.load; ++i) load.push_back(start([] {
    for (;;) asm volatile("" ::: "memory");
  }));

  // The store's length, run through a few times: kills spread over all of it.
  std::vector<long long> lengths;
  long long commit_ns = 0, checkpoint_ns = 0;
  for (int i = 0; i < 9; ++i) {
    const Trial t = run_trial(o, seeded, args, shared, -1);
    lengths.push_back(t.duration_ns);
    commit_ns += shared->phase_ns[kCommit] / 9;
    if (shared->phase_ns[kCheckpoint] > 0) checkpoint_ns += shared->phase_ns[kCheckpoint] / 9;
  }
  std::sort(lengths.begin(), lengths.end());
  const long long window = lengths.back() * 11 / 10;
  std::printf("store: median %.2f ms, longest %.2f ms; COMMIT from %.2f ms, checkpoint from %.2f ms (means)\n",
              lengths[4] / 1e6, lengths.back() / 1e6, commit_ns / 1e6, checkpoint_ns / 1e6);
  std::printf("%d trials, kill after 0 … %.2f ms%s%s\n", o.trials, window / 1e6, o.load ? ", under load" : "",
              o.reader ? ", with a reader" : "");
  std::fflush(stdout);

  std::mt19937_64 random(o.seed);
  std::uniform_int_distribution<long long> delay(0, window);
  Tally tally;
  for (int i = 0; i < o.trials; ++i) {
    count(tally, run_trial(o, seeded, args, shared, delay(random)));
    if ((i + 1) % 250 == 0 && i + 1 < o.trials) report(tally, o, shared, i + 1);
  }
  for (pid_t pid : load) stop(pid);
  report(tally, o, shared, o.trials);
  return 0;
}
