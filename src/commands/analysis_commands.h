#pragma once
// store_analysis: what an analysis run of one day stores, as one transaction.
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// Swaps the date's suggestions for the drafts as replace_suggestions does and
// deletes the listed entries that are of that date and "approved" or "exported"
// (any other id, or one already gone, is left alone), all or nothing: a crash
// or a failure can never leave the new drafts beside the entries they replace,
// which would bill the same hours twice. Returns the drafts as stored.
Result<std::vector<records::Entry>> store_analysis(db::Connection& conn, std::string_view date,
                                                   std::vector<records::Entry> drafts,
                                                   const std::vector<std::int64_t>& delete_ids);

void register_analysis_commands(CommandTable& table);

}  // namespace pelmor::commands
