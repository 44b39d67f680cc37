/*
 * Reads and changes rows of the entries table, each function running one SQL statement through the
 * sql_io helpers. store_command turns each function into a command that reads the named arguments
 * in order and passes them after the connection. upsert_entry sends entries without an id to
 * insert_entry in entry_writer, so both paths bind the same columns in the same order.
 */
#include "commands/entry_commands.h"

#include "commands/entry_writer.h"
#include "commands/store_command.h"
#include "commands/sql_io.h"

namespace pelmor::commands {
namespace {

// The columns of every read of whole entries, in the order row_to_entry maps them.
constexpr std::string_view sql_entries_for_date =
    "SELECT id, date, start_ts, end_ts, minutes, project, client, description, billable, "
    "confidence, status, source, evidence FROM entries WHERE date = ?1 ORDER BY start_ts ASC, id ASC";

// Placeholders follow the order in which upsert_entry passes its arguments to run_sql, ending with
// the id as ?13; an id no row has changes nothing and still succeeds.
constexpr std::string_view sql_update_entry =
    "UPDATE entries SET date=?1, start_ts=?2, end_ts=?3, minutes=?4, project=?5, client=?6,\n"
    "         description=?7, billable=?8, confidence=?9,\n"
    "         status=CASE WHEN status = 'exported' THEN status ELSE ?10 END, source=?11, evidence=?12 "
    "WHERE id=?13";
constexpr std::string_view sql_delete_entry = "DELETE FROM entries WHERE id = ?1";
constexpr std::string_view sql_set_entry_status = "UPDATE entries SET status = ?1 WHERE id = ?2";

}  // namespace

Result<records::Entry> row_to_entry(const db::Statement& row) { return read_record<records::Entry>(row); }

Result<std::vector<records::Entry>> entries_for_date(db::Connection& conn, std::string_view date) {
  // The date is bound as ?1 before the statement is stepped by collect_rows.
  auto stmt = prepare_bound(conn, sql_entries_for_date, date);
  if (!stmt) return stmt.error();
  return collect_rows<records::Entry>(*stmt, row_to_entry);
}

Result<std::int64_t> upsert_entry(db::Connection& conn, const records::Entry& e) {
  // An entry without an id is new: insert_entry stores it and its fresh rowid becomes the reply.
  if (!e.id) return insert_entry(conn, e);
  // Evidence is stored as its JSON text, the same form insert_entry writes, so both paths read
  // back alike.
  auto r = run_sql(conn, sql_update_entry, e.date, e.start_ts, e.end_ts, e.minutes, e.project,
                   e.client, e.description, e.billable, e.confidence, e.status, e.source,
                   evidence_text(e.evidence), *e.id);
  if (!r) return r.error();
  return *e.id;
}

Result<void> delete_entry(db::Connection& conn, std::int64_t id) {
  return run_sql(conn, sql_delete_entry, id);
}

Result<void> set_entry_status(db::Connection& conn, std::int64_t id, std::string_view status) {
  // Unlike upsert_entry, this writes the status unconditionally, so it can move an entry out of
  // exported.
  return run_sql(conn, sql_set_entry_status, status, id);
}

void register_entry_commands(CommandTable& table) {
  // The key list matches the function's parameters after the connection, in order: "id" feeds the
  // id and "status" the status.
  table.add("entries_for_date", store_command<std::string>({"date"}, entries_for_date));
  table.add("upsert_entry", store_command<records::Entry>({"entry"}, upsert_entry));
  table.add("delete_entry", store_command<std::int64_t>({"id"}, delete_entry));
  table.add("set_entry_status",
            store_command<std::int64_t, std::string>({"id", "status"}, set_entry_status));
}

}  // namespace pelmor::commands
