#pragma once
// replace_suggestions: swaps one day's suggested entries for new drafts.
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// In one transaction: deletes the date's "suggested" rows (rows of any other
// status stay) and stores each draft under that date as "suggested", whatever
// date and status it carried. Returns the drafts as stored, with their new ids,
// in the given order. On failure the date's rows are exactly as before.
Result<std::vector<records::Entry>> replace_suggestions(db::Connection& conn, std::string_view date,
                                                        std::vector<records::Entry> drafts);

// The body of replace_suggestions without a transaction of its own, for a
// caller that holds one open: drafts stored with their new ids, or the first
// database error.
Result<std::vector<records::Entry>> swap_suggestions(db::Connection& conn, std::string_view date,
                                                     std::vector<records::Entry> drafts);

void register_suggestion_commands(CommandTable& table);

}  // namespace pelmor::commands
