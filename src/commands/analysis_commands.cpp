/*
 * Stores one day's analysis in a single transaction. It first checks that the day's approved and
 * exported ids still match the lists the caller read, then swaps the suggestions for the drafts,
 * then deletes the approved entries, and commits. Every error returns before commit.
 * register_analysis_commands exposes this as the store_analysis command.
 */
#include "commands/analysis_commands.h"

#include <algorithm>
#include <string>

#include "commands/sql_io.h"
#include "commands/store_command.h"
#include "commands/suggestion_commands.h"

namespace pelmor::commands {

const std::string_view day_changed_text =
    "this day's approved or exported entries changed during the analysis; analyze the day again";

namespace {

constexpr std::string_view sql_reviewed_ids =
    "SELECT id FROM entries WHERE date = ?1 AND status = ?2 ORDER BY id";
constexpr std::string_view sql_delete_approved =
    "DELETE FROM entries WHERE id = ?1 AND status = 'approved'";

// Takes a copy so the caller's list stays unsorted. Duplicates count: a listed {5,5} never equals
// a stored {5}.
std::vector<std::int64_t> sorted(std::vector<std::int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Whether the date's entries of the status are exactly the listed ones.
Result<bool> same_ids(db::Connection& conn, std::string_view date, std::string_view status,
                      const std::vector<std::int64_t>& listed) {
  auto stmt = prepare_bound(conn, sql_reviewed_ids, date, status);
  if (!stmt) return stmt.error();
  auto stored = collect_rows<std::int64_t>(*stmt, [](const db::Statement& row) { return row.get_int64(0); });
  if (!stored) return stored.error();
  return *stored == sorted(listed);
}

}  // namespace

Result<std::vector<records::Entry>> store_analysis(db::Connection& conn, std::string_view date,
                                                   std::vector<records::Entry> drafts,
                                                   const std::vector<std::int64_t>& delete_ids,
                                                   const std::vector<std::int64_t>& exported_ids) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  // For example, if the caller listed approved {3,7} but another window has since approved 9, the
  // stored {3,7,9} differs and the day is refused with day_changed_text.
  for (auto [status, listed] : {std::pair{"approved", &delete_ids}, std::pair{"exported", &exported_ids}}) {
    auto same = same_ids(conn, date, status, *listed);
    if (!same) return same.error();
    if (!*same) return make_error(std::string(day_changed_text));
  }
  // The stored drafts are held here and returned only after the deletes and the commit succeed.
  auto stored = swap_suggestions(conn, date, std::move(drafts));
  if (!stored) return stored.error();
  auto remove = conn.prepare(sql_delete_approved);
  if (!remove) return remove.error();
  // One prepared statement serves every id; reset after each run lets it be bound and run again.
  for (std::int64_t id : delete_ids) {
    if (auto r = remove->bind(1, id); !r) return r.error();
    if (auto r = remove->run(); !r) return r.error();
    if (auto r = remove->reset(); !r) return r.error();
  }
  if (auto r = tx->commit(); !r) return r.error();
  return stored;
}

void register_analysis_commands(CommandTable& table) {
  // The argument names bind in order to date, drafts, delete_ids and exported_ids.
  table.add("store_analysis",
            store_command<std::string, std::vector<records::Entry>, std::vector<std::int64_t>,
                          std::vector<std::int64_t>>({"date", "entries", "deleteIds", "exportedIds"},
                                                     store_analysis));
}

}  // namespace pelmor::commands
