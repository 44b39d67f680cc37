#pragma once
// The span commands: get_spans, insert_spans, clear_spans. Each function takes
// the connection its caller has locked and runs its change in one transaction.
#include <cstdint>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// The spans overlapping [start, end): ending after start and beginning before
// end, whole (not clipped), by start_ts and then id. Returns exactly the rows of
// sql_spans_in_range, in the order SQLite 3.40 gives them, in time bounded by the
// longest span stored (found in an index), or by db::kLongSpanSecs when none is
// longer, rather than by the size of the history.
Result<std::vector<records::Span>> get_spans(db::Connection& conn, std::int64_t start,
                                             std::int64_t end);

// Stores every input in list order, or none of them.
Result<void> insert_spans(db::Connection& conn, const std::vector<records::SpanInput>& spans);

// Cuts [start, end) out of every span: covering spans become two rows (the tail
// a new, newest row), overlapping ones are trimmed, those inside are deleted.
// A range whose start is after its end holds nothing and changes nothing.
Result<void> clear_spans(db::Connection& conn, std::int64_t start, std::int64_t end);

// The statement of the overlap read as the store has always run it; kept as the
// reference the bounded form must agree with.
extern const std::string_view sql_spans_in_range;
// The bounded form get_spans runs: sql_spans_in_range with ?3, the earliest start
// an overlapping span can have.
extern const std::string_view sql_spans_in_window;
// The longest span over db::kLongSpanSecs and the greatest end, from which
// get_spans finds ?3.
extern const std::string_view sql_span_extent;

void register_span_commands(CommandTable& table);

}  // namespace pelmor::commands
