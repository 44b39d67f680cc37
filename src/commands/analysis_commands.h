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
// deletes the date's approved entries, which the drafts replace, all or nothing:
// a crash or a failure can never leave the new drafts beside the entries they
// replace. Exported entries are billed and stay; the caller drafted around them.
//
// delete_ids must be exactly the date's approved entries and exported_ids its
// exported ones, as the caller read them before drafting. Any difference (an
// entry approved, billed or removed meanwhile, in another window say) means the
// drafts may cover hours that are now billed or kept: refused with
// day_changed_text, nothing changed. Returns the drafts as stored.
Result<std::vector<records::Entry>> store_analysis(db::Connection& conn, std::string_view date,
                                                   std::vector<records::Entry> drafts,
                                                   const std::vector<std::int64_t>& delete_ids,
                                                   const std::vector<std::int64_t>& exported_ids);

extern const std::string_view day_changed_text;

void register_analysis_commands(CommandTable& table);

}  // namespace pelmor::commands
