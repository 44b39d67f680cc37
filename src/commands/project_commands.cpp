/*
 * Reads and writes the projects table with fixed SQL statements and registers the three commands
 * that wrap these functions through store_command, each with the argument names it takes.
 * upsert_project chooses between the update statement and the insert statement by whether the
 * record carries an id.
 */
#include "commands/project_commands.h"

#include <string_view>

#include "commands/store_command.h"
#include "commands/sql_io.h"

namespace pelmor::commands {
namespace {

constexpr std::string_view sql_list_projects =
    "SELECT id, name, client, color, keywords, billable, min_minutes, rate FROM projects "
    "ORDER BY name ASC";
constexpr std::string_view sql_update_project =
    "UPDATE projects SET name=?1, client=?2, color=?3, keywords=?4, billable=?5, min_minutes=?6, "
    "rate=?7 WHERE id=?8";
// ON CONFLICT(name) turns an insert of a name already stored into an update of that row, keeping
// its id, instead of a unique-constraint failure.
constexpr std::string_view sql_insert_project =
    "INSERT INTO projects (name, client, color, keywords, billable, min_minutes, rate) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
    "         ON CONFLICT(name) DO UPDATE SET client=?2, color=?3, keywords=?4, billable=?5, "
    "min_minutes=?6, rate=?7";
constexpr std::string_view sql_project_id_by_name = "SELECT id FROM projects WHERE name = ?1";
constexpr std::string_view sql_delete_project = "DELETE FROM projects WHERE id = ?1";

}  // namespace

Result<std::vector<records::Project>> list_projects(db::Connection& conn) {
  auto stmt = conn.prepare(sql_list_projects);
  if (!stmt) return stmt.error();
  return collect_rows<records::Project>(*stmt, read_record<records::Project>);
}

Result<std::int64_t> upsert_project(db::Connection& conn, const records::Project& p) {
  if (p.id) {
    auto r = run_sql(conn, sql_update_project, p.name, p.client, p.color, p.keywords, p.billable,
                     p.min_minutes, p.rate, *p.id);
    if (!r) return r.error();
    return *p.id;
  }
  if (auto r = run_sql(conn, sql_insert_project, p.name, p.client, p.color, p.keywords, p.billable,
                       p.min_minutes, p.rate);
      !r) {
    return r.error();
  }
  // The id is looked up by name because the conflict branch inserts no row, so SQLite's last
  // insert rowid would not name the row now holding the project.
  auto stmt = prepare_bound(conn, sql_project_id_by_name, p.name);
  if (!stmt) return stmt.error();
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return make_error("the project " + p.name + " is not in the table after its upsert");
  return stmt->get_int64(0);
}

Result<void> delete_project(db::Connection& conn, std::int64_t id) {
  return run_sql(conn, sql_delete_project, id);
}

void register_project_commands(CommandTable& table) {
  // list_projects takes no arguments, hence the empty name list.
  table.add("list_projects", store_command<>({}, list_projects));
  table.add("upsert_project", store_command<records::Project>({"project"}, upsert_project));
  table.add("delete_project", store_command<std::int64_t>({"id"}, delete_project));
}

}  // namespace pelmor::commands
