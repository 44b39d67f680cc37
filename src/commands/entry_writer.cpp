/*
 * Inserts one entry row, turning its evidence lines into JSON text first. The new row's id comes
 * from the connection's last insert rowid, read right after the statement succeeds.
 */
#include "commands/entry_writer.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/sql_io.h"

namespace pelmor::commands {
namespace {

constexpr std::string_view sql_insert_entry =
    "INSERT INTO entries (date, start_ts, end_ts, minutes, project, client, description, "
    "billable, confidence, status, source, evidence)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

}  // namespace

std::string evidence_text(const std::vector<std::string>& evidence) {
  try {
    // nlohmann's dump throws on a string that is not valid UTF-8; catching that stores an empty
    // list instead of failing the whole insert.
    return nlohmann::json(evidence).dump();
  } catch (const nlohmann::json::exception&) {
    return "[]";  // text that is not UTF-8 cannot be written as JSON
  }
}

Result<std::int64_t> insert_entry(db::Connection& conn, const records::Entry& e) {
  auto r = run_sql(conn, sql_insert_entry, e.date, e.start_ts, e.end_ts, e.minutes, e.project,
                   e.client, e.description, e.billable, e.confidence, e.status, e.source,
                   evidence_text(e.evidence));
  if (!r) return r.error();
  // Read straight after the insert, while the caller still holds the lock, so no other insert on
  // the connection can come between.
  return conn.last_insert_rowid();
}

}  // namespace pelmor::commands
