#pragma once
// The six records that cross the command bridge. Fields are in declaration
// order, which is also the order in which their JSON forms are written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmor::records {

struct Span {
  std::int64_t id = 0;
  std::int64_t start_ts = 0;
  std::int64_t end_ts = 0;
  std::string app;
  std::string title;
  bool idle = false;

  bool operator==(const Span&) const = default;
};

// A span to be stored: a Span without its id.
struct SpanInput {
  std::int64_t start_ts = 0;
  std::int64_t end_ts = 0;
  std::string app;
  std::string title;
  bool idle = false;

  bool operator==(const SpanInput&) const = default;
};

struct Entry {
  std::optional<std::int64_t> id;  // none for an entry not yet stored
  std::string date;                // local day "YYYY-MM-DD"
  std::optional<std::int64_t> start_ts;
  std::optional<std::int64_t> end_ts;
  std::int64_t minutes = 0;
  std::string project;
  std::string client;
  std::string description;
  bool billable = false;
  double confidence = 0;
  std::string status;
  std::string source;
  std::vector<std::string> evidence;

  bool operator==(const Entry&) const = default;
};

struct Project {
  std::optional<std::int64_t> id;
  std::string name;
  std::string client;
  std::string color;
  std::string keywords;
  bool billable = false;
  std::int64_t min_minutes = 0;
  double rate = 0;  // 0: the business default rate

  bool operator==(const Project&) const = default;
};

struct Invoice {
  std::optional<std::int64_t> id;
  std::int64_t number = 0;
  std::string client;
  std::string bill_to;
  std::string issue_date;
  std::string due_date;
  std::string currency;
  double vat_rate = 0;
  std::string lines;  // JSON text of the lines, stored as the interface wrote it
  double subtotal = 0;
  double vat = 0;
  double total = 0;
  std::string status;

  bool operator==(const Invoice&) const = default;
};

struct TrackingStatus {
  bool paused = false;
  std::int64_t last_sample_ts = 0;
  bool titles_ok = false;
  std::string platform;

  bool operator==(const TrackingStatus&) const = default;
};


}  // namespace pelmor::records
