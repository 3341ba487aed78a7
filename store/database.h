#pragma once
// The content database file and the one way to open it. Every store operation opens
// the file, runs its statements and lets the connection close when it returns.

#include <filesystem>
#include <optional>

#include <SQLiteCpp/Database.h>

#include "platform/files.h"

namespace pondrix {

inline constexpr const char* kDatabaseFileName = "db_pdx.sqlite";

std::filesystem::path database_path(const px::Files& files);

// Which failures to open or read the database make it be set aside for a fresh one:
// within a run only a file that is no database; at start-up any failure that is not
// passing (busy, locked, out of memory), so that the app always starts. At start-up a
// journal or other companion file that is not a plain file is first set aside alone,
// since it holds nothing the database needs.
enum class DatabaseRecovery { not_a_database, any_failure };

// Opens the database for one operation, creating the file (and the documents folder)
// on first use. A file that `recovery` finds unusable is kept beside it as
// "db_pdx.sqlite.broken-<N>", with its journal and other companions under the same N,
// and a fresh database is started, so a bad file never stops the app and nothing is
// deleted. A write-protected file opens for reading only. nullopt when no database
// can be had.
std::optional<SQLite::Database> open_database(
    const px::Files& files, DatabaseRecovery recovery = DatabaseRecovery::not_a_database);

}  // namespace pondrix
