#pragma once
// The fixed SQL texts of the store: the schema batch, the migrations and the
// settings upsert. Kept apart from the code that runs them.
#include <array>
#include <cstdint>
#include <string_view>

#include "db/sql_text.h"

namespace pelmor::db {

// Idempotent; run on every open, in this order.
extern const std::string_view sql_schema;

// Each adds one column or index, or drops an index no longer kept; on a file
// that has the column already SQLite answers with its duplicate-column error,
// which is the only failure open() tolerates.
extern const std::array<std::string_view, 5> sql_migrations;

// Spans longer than this many seconds are the only ones in idx_spans_long, the
// index get_spans finds the longest span in: until the sampler's growing span
// is that long, extending it rewrites no page there.
inline constexpr std::int64_t kLongSpanSecs = 600;
// The index's WHERE. SQLite reads a partial index only for a query whose WHERE
// has this term as written.
inline constexpr auto sql_long_span = join(SqlText("end_ts - start_ts > "), decimal<kLongSpanSecs>());

extern const std::string_view sql_upsert_setting;

}  // namespace pelmor::db
