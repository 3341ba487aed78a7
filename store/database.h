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

// Opens the database for one operation, creating the file (and the documents folder)
// on first use. A file that is not a database, or cannot be opened at all, is kept
// beside it as "db_pdx.sqlite.broken-<N>" and a fresh database is started, so a bad
// file never stops the app and nothing is deleted. A write-protected file opens for
// reading only. nullopt when no database can be had.
std::optional<SQLite::Database> open_database(const px::Files& files);

}  // namespace pondrix
