#pragma once
// The invoice commands: a store of what the interface computed. Values are kept
// as they come and `lines` is opaque JSON text; only create_invoice checks, as it
// is what bills entries: a free number and entries that are still approved.
#include <cstdint>
#include <string>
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

// Creates an invoice as one transaction: the row, every listed entry marked
// "exported", and `invoice_next_number` set to the larger of its value and the
// number + 1, all stored or none. Refused, with nothing changed: a number that a
// stored invoice already has (number_in_use_text), a listed entry that is not
// "approved" at this moment (not_approved_text, naming every such id), an id
// listed twice. The new id.
Result<std::int64_t> create_invoice(db::Connection& conn, const records::Invoice& invoice,
                                    const std::vector<std::int64_t>& entry_ids);

// "entries no longer approved: {id}, {id} …"
std::string not_approved_text(const std::vector<std::int64_t>& entry_ids);
extern const std::string_view not_approved_prefix;

// "invoice number {number} is already in use"
std::string number_in_use_text(std::int64_t number);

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
