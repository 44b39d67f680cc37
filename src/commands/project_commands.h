#pragma once
// The project commands: list_projects, upsert_project, delete_project.
#include <cstdint>
#include <vector>

#include "db/sqlite.h"
#include "records/records.h"
#include "util/result.h"

namespace pelmor::commands {

class CommandTable;

// Every project by name, in SQLite's byte-wise order; a row of the wrong kinds
// fails the whole list.
Result<std::vector<records::Project>> list_projects(db::Connection& conn);

// With an id: overwrites that row (returning the id whether or not a row had it;
// renaming onto another project's name fails with the unique-constraint error).
// Without: inserts, or merges into the project of the same name, and returns the
// id of the row that now holds it.
Result<std::int64_t> upsert_project(db::Connection& conn, const records::Project& project);

// Entries naming the project keep its name.
Result<void> delete_project(db::Connection& conn, std::int64_t id);

void register_project_commands(CommandTable& table);

}  // namespace pelmor::commands
