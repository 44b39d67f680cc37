#pragma once
// The fixed SQL texts of the store: the schema batch, the migrations and the
// settings upsert. Kept apart from the code that runs them.
#include <array>
#include <string_view>

namespace pelmor::db {

// Idempotent; run on every open, in this order.
extern const std::string_view sql_schema;

// Each adds one column or index; on a file that has the column already SQLite
// answers with its duplicate-column error, which is the only failure open()
// tolerates.
extern const std::array<std::string_view, 4> sql_migrations;

extern const std::string_view sql_upsert_setting;

}  // namespace pelmor::db
