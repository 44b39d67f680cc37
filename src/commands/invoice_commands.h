#pragma once
// The invoice commands: a thin store of what the interface computed. Values are
// kept as they come; `lines` is opaque JSON text; nothing makes a number unique
// or checks a status.
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// Every invoice, highest number first; a row of the wrong kinds fails the list.
Result<std::vector<records::Invoice>> list_invoices(db::Connection& conn);

// Stores the invoice as a new row (its id, if any, is ignored); the new id.
Result<std::int64_t> insert_invoice(db::Connection& conn, const records::Invoice& invoice);

// Overwrites every column of the row with invoice's id (none there: no change).
// The caller refuses an invoice without an id before taking the lock.
Result<void> update_invoice(db::Connection& conn, const records::Invoice& invoice);

Result<void> set_invoice_status(db::Connection& conn, std::int64_t id, std::string_view status);
// Entries exported onto the invoice stay as they are.
Result<void> delete_invoice(db::Connection& conn, std::int64_t id);

// "cannot update an invoice without an id"
extern const std::string_view no_invoice_id_text;

void register_invoice_commands(CommandTable& table);

}  // namespace pelmor::commands
