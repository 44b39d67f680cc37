#pragma once
// The one routine that adds a row to `entries`. Its callers (upsert_entry,
// replace_suggestions, store_analysis) hold the connection's lock; the last two
// also have their transaction open. The writer takes no lock and opens no
// transaction.
#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

// Stores every field of entry but its id (the row gets a fresh one from the
// table's AUTOINCREMENT key) and returns the new row's id; on failure nothing is
// written and the database error is returned unchanged.
Result<std::int64_t> insert_entry(db::Connection& conn, const records::Entry& entry);

// The compact JSON text of the evidence lines as the entries table keeps them;
// "[]" should the lines not be writable as JSON.
std::string evidence_text(const std::vector<std::string>& evidence);

}  // namespace pelmor::commands
