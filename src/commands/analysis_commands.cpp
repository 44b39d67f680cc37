#include "commands/analysis_commands.h"

#include <string>

#include "commands/sql_io.h"
#include "commands/store_command.h"
#include "commands/suggestion_commands.h"

namespace pelmor::commands {

Result<std::vector<records::Entry>> store_analysis(db::Connection& conn, std::string_view date,
                                                   std::vector<records::Entry> drafts,
                                                   const std::vector<std::int64_t>& delete_ids) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  auto stored = swap_suggestions(conn, date, std::move(drafts));
  if (!stored) return stored.error();
  auto remove = conn.prepare(
      "DELETE FROM entries WHERE id = ?1 AND date = ?2 AND status IN ('approved', 'exported')");
  if (!remove) return remove.error();
  for (std::int64_t id : delete_ids) {
    if (auto r = bind_all(*remove, id, date); !r) return r.error();
    if (auto r = remove->run(); !r) return r.error();
    if (auto r = remove->reset(); !r) return r.error();
  }
  if (auto r = tx->commit(); !r) return r.error();
  return stored;
}

void register_analysis_commands(CommandTable& table) {
  table.add("store_analysis",
            store_command<std::string, std::vector<records::Entry>, std::vector<std::int64_t>>(
                {"date", "entries", "deleteIds"}, store_analysis));
}

}  // namespace pelmor::commands
