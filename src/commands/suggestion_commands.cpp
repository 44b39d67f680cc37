/*
 * Replaces the suggested entries of one date: replace_suggestions opens an immediate transaction
 * and runs swap_suggestions, which deletes that date's suggested rows and then inserts each draft,
 * filling in its date, status and new id.
 */
#include "commands/suggestion_commands.h"

#include "commands/entry_writer.h"
#include "commands/store_command.h"
#include "commands/sql_io.h"

namespace pelmor::commands {
namespace {

constexpr std::string_view sql_delete_suggestions =
    "DELETE FROM entries WHERE date = ?1 AND status = 'suggested'";

}  // namespace

Result<std::vector<records::Entry>> swap_suggestions(db::Connection& conn, std::string_view date,
                                                     std::vector<records::Entry> drafts) {
  // Deleting first means this statement never removes the drafts inserted just after it.
  if (auto r = run_sql(conn, sql_delete_suggestions, date); !r) return r.error();
  for (auto& draft : drafts) {
    draft.date = date;
    draft.status = "suggested";
    auto id = insert_entry(conn, draft);
    if (!id) return id.error();
    draft.id = *id;
  }
  return drafts;
}

Result<std::vector<records::Entry>> replace_suggestions(db::Connection& conn, std::string_view date,
                                                        std::vector<records::Entry> drafts) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  auto stored = swap_suggestions(conn, date, std::move(drafts));
  // Returning here drops tx, whose destructor rolls back the delete and any inserts already made.
  if (!stored) return stored.error();
  if (auto r = tx->commit(); !r) return r.error();
  return stored;
}

void register_suggestion_commands(CommandTable& table) {
  table.add("replace_suggestions", store_command<std::string, std::vector<records::Entry>>(
                                       {"date", "entries"}, replace_suggestions));
}

}  // namespace pelmor::commands
