#pragma once
// The entry commands: entries_for_date, upsert_entry, delete_entry,
// set_entry_status. Each is one statement in autocommit mode; none checks an
// entry's status (the interface owns the lifecycle).
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// One row of `entries`, selected with the columns of entry_columns in order. A
// stored value of the wrong kind fails the read; an evidence text that is not
// exactly a JSON array of strings reads as no lines.
Result<records::Entry> row_to_entry(const db::Statement& row);

// The date's entries by start_ts (NULL first) and then id.
Result<std::vector<records::Entry>> entries_for_date(db::Connection& conn, std::string_view date);

// Updates the entry with entry's id (returning that id, whether or not a row had
// it) or, without an id, stores it as a new row and returns the new id. An
// exported entry stays exported whatever status the edit carries: a copy read
// before it was billed (another window's, say) must not make it billable again.
// Only set_entry_status (the user's undo) and deletion move it.
Result<std::int64_t> upsert_entry(db::Connection& conn, const records::Entry& entry);

Result<void> delete_entry(db::Connection& conn, std::int64_t id);
Result<void> set_entry_status(db::Connection& conn, std::int64_t id, std::string_view status);

void register_entry_commands(CommandTable& table);

}  // namespace pelmor::commands
