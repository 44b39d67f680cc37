/*
 * Stores invoices and bills their entries. Listing, inserting, updating, status changes and
 * deletion are single statements. create_invoice runs in one transaction: it checks that the
 * number is free, inserts the invoice, marks the listed entries exported and moves the
 * invoice_next_number setting forward, committing only once every step has succeeded.
 * update_invoice has its own command so that a missing id is refused before the lock is taken; the
 * other commands go through store_command.
 */
#include "commands/invoice_commands.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "commands/store_command.h"
#include "commands/sql_io.h"
#include "db/db.h"

namespace pelmor::commands {

const std::string_view no_invoice_id_text = "cannot update an invoice without an id";
// not_approved_text starts with this and appends the refused ids, e.g. "entries no longer
// approved: 4, 9".
const std::string_view not_approved_prefix = "entries no longer approved:";

namespace {

constexpr std::string_view sql_list_invoices =
    "SELECT id, number, client, bill_to, issue_date, due_date, currency, vat_rate, lines, "
    "subtotal, vat, total, status FROM invoices ORDER BY number DESC";
constexpr std::string_view sql_insert_invoice =
    "INSERT INTO invoices (number, client, bill_to, issue_date, due_date, currency, vat_rate, "
    "lines, subtotal, vat, total, status)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
constexpr std::string_view sql_update_invoice =
    "UPDATE invoices SET number = ?1, client = ?2, bill_to = ?3, issue_date = ?4, due_date = ?5, "
    "currency = ?6, vat_rate = ?7,\n"
    "         lines = ?8, subtotal = ?9, vat = ?10, total = ?11, status = ?12 WHERE id = ?13";
constexpr std::string_view sql_set_invoice_status = "UPDATE invoices SET status = ?1 WHERE id = ?2";
constexpr std::string_view sql_delete_invoice = "DELETE FROM invoices WHERE id = ?1";
constexpr std::string_view sql_number_taken = "SELECT 1 FROM invoices WHERE number = ?1 LIMIT 1";
// The status condition turns the update into a no-op for any entry not currently approved, which
// mark_billed detects through changes().
constexpr std::string_view sql_mark_billed =
    "UPDATE entries SET status = 'exported' WHERE id = ?1 AND status = 'approved'";

// The counter never moves back: an invoice numbered below it (a typed 10 after
// 5000) leaves the next number where it was.
Result<void> advance_next_number(db::Connection& conn, std::int64_t number) {
  // Example: number 41 with a stored counter of 100 gives max(42, 100) = 100; with a stored 30 it
  // gives 42; with no setting it gives 42.
  std::int64_t next = number + 1;
  if (auto stored = db::get_setting(conn, "invoice_next_number")) {
    // An unreadable counter is replaced by the number after this one.
    std::int64_t current = 0;
    // The whole text must parse as an integer, so "7x" leaves next at number + 1.
    auto [end, ec] = std::from_chars(stored->data(), stored->data() + stored->size(), current);
    if (ec == std::errc() && end == stored->data() + stored->size()) next = std::max(next, current);
  }
  return db::set_setting(conn, "invoice_next_number", std::to_string(next));
}

// Marks each listed entry exported; an id that is listed twice or that names no
// entry that is still "approved" (billed already, set back, deleted) refuses the
// whole create, so an invoice never bills a minute twice.
Result<void> mark_billed(db::Connection& conn, const std::vector<std::int64_t>& entry_ids) {
  // Prepared once and rebound for each entry; the reset after each run lets the same statement run
  // again.
  auto mark = conn.prepare(sql_mark_billed);
  if (!mark) return mark.error();
  std::set<std::int64_t> seen;
  std::vector<std::int64_t> refused;
  for (std::int64_t entry : entry_ids) {
    // A duplicate returns at once, while refused ids are collected so that the error can list all
    // of them.
    if (!seen.insert(entry).second) return make_error("entry " + std::to_string(entry) + " is listed twice");
    if (auto r = mark->bind(1, entry); !r) return r.error();
    if (auto r = mark->run(); !r) return r.error();
    if (auto r = mark->reset(); !r) return r.error();
    // changes() counts the rows of the last statement, so zero means this id was not approved.
    if (conn.changes() == 0) refused.push_back(entry);
  }
  // Earlier ids have already been updated; this error reaches create_invoice before its commit.
  if (!refused.empty()) return make_error(not_approved_text(refused));
  return {};
}

// Binds the twelve stored columns to ?1 … ?12 (and the id to ?13 when given).
template <class... Extra>
Result<void> write_invoice(db::Connection& conn, std::string_view sql, const records::Invoice& i,
                           const Extra&... extra) {
  return run_sql(conn, sql, i.number, i.client, i.bill_to, i.issue_date, i.due_date, i.currency,
                 i.vat_rate, i.lines, i.subtotal, i.vat, i.total, i.status, extra...);
}

// An invoice without an id is refused before the store is locked.
Result<Value> update_invoice_command(Call& call) {
  auto invoice = call.arg<records::Invoice>("invoice");
  if (!invoice) return invoice.error();
  if (!invoice->id) return make_error(std::string(no_invoice_id_text));
  // The connection stays locked only for the length of the update.
  auto conn = call.state().conn.lock();
  return reply_of(update_invoice(*conn, *invoice));
}

}  // namespace

Result<std::vector<records::Invoice>> list_invoices(db::Connection& conn) {
  auto stmt = conn.prepare(sql_list_invoices);
  if (!stmt) return stmt.error();
  // Highest number first.
  return collect_rows<records::Invoice>(*stmt, read_record<records::Invoice>);
}

Result<std::int64_t> insert_invoice(db::Connection& conn, const records::Invoice& invoice) {
  if (auto r = write_invoice(conn, sql_insert_invoice, invoice); !r) return r.error();
  // The new invoice's id, read right after the insert on the same connection.
  return conn.last_insert_rowid();
}

std::string not_approved_text(const std::vector<std::int64_t>& entry_ids) {
  std::string text(not_approved_prefix);
  for (std::size_t i = 0; i < entry_ids.size(); ++i) {
    // Ids keep the caller's order: {4, 9} gives "entries no longer approved: 4, 9".
    text += (i == 0 ? " " : ", ") + std::to_string(entry_ids[i]);
  }
  return text;
}

std::string number_in_use_text(std::int64_t number) {
  return "invoice number " + std::to_string(number) + " is already in use";
}

Result<std::int64_t> create_invoice(db::Connection& conn, const records::Invoice& invoice,
                                    const std::vector<std::int64_t>& entry_ids) {
  // BEGIN IMMEDIATE: the number check and the insert see the same table.
  if (invoice.number == std::numeric_limits<std::int64_t>::max()) {
    // Refused before the transaction opens: advance_next_number would have to compute this number
    // plus one.
    return make_error("invoice number " + std::to_string(invoice.number) + " has no next number");
  }
  auto tx = db::Transaction::begin(conn);
  if (!tx) return tx.error();
  auto taken = prepare_bound(conn, sql_number_taken, invoice.number);
  if (!taken) return taken.error();
  auto row = taken->step();
  if (!row) return row.error();
  // A row found means another invoice already has this number.
  if (*row) return make_error(number_in_use_text(invoice.number));

  auto id = insert_invoice(conn, invoice);
  if (!id) return id.error();
  // A refused or repeated entry returns here, before the commit.
  if (auto r = mark_billed(conn, entry_ids); !r) return r.error();
  // The counter moves inside the same transaction, so it is only written when the invoice commits
  // with it.
  if (auto r = advance_next_number(conn, invoice.number); !r) return r.error();
  if (auto r = tx->commit(); !r) return r.error();
  return id;
}

Result<void> update_invoice(db::Connection& conn, const records::Invoice& invoice) {
  // Checked here as well as in the command, for callers that use the function directly.
  if (!invoice.id) return make_error(std::string(no_invoice_id_text));
  // The id is bound as ?13, after the twelve stored columns.
  return write_invoice(conn, sql_update_invoice, invoice, *invoice.id);
}

Result<void> set_invoice_status(db::Connection& conn, std::int64_t id, std::string_view status) {
  // Any status text is written; nothing here checks the invoice's lifecycle.
  return run_sql(conn, sql_set_invoice_status, status, id);
}

Result<void> delete_invoice(db::Connection& conn, std::int64_t id) {
  return run_sql(conn, sql_delete_invoice, id);
}

void register_invoice_commands(CommandTable& table) {
  table.add("list_invoices", store_command<>({}, list_invoices));
  table.add("insert_invoice", store_command<records::Invoice>({"invoice"}, insert_invoice));
  table.add("create_invoice", store_command<records::Invoice, std::vector<std::int64_t>>(
                                  {"invoice", "entryIds"}, create_invoice));
  // Registered by hand rather than through store_command, so that the id check comes before
  // locking.
  table.add("update_invoice", update_invoice_command);
  table.add("set_invoice_status",
            store_command<std::int64_t, std::string>({"id", "status"}, set_invoice_status));
  table.add("delete_invoice", store_command<std::int64_t>({"id"}, delete_invoice));
}

}  // namespace pelmor::commands
