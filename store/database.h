#pragma once
// The content database file and the one way to open it. A store operation opens the
// file, runs its statements and lets the connection close when it returns; work on
// many rows (a catalogue reply, a listing) keeps one connection for the whole of it.
//
// The file keeps a write-ahead log (WAL, set at start-up, and kept in the file): the
// screens' reads on the main thread go on while the background work writes, and a
// commit is one append to the log. Commits stay synchronous (FULL): a transaction is
// in the log on disk when its commit returns, so what the app has shown as done (a
// package installed, a like thanked for) survives a kill or a power cut; a write cut
// off before its commit is not in the file at the next open, and nothing before it is
// lost. In the browser the file keeps SQLite's rollback journal: its SQLite is built
// without WAL, which needs memory shared between connections through a file that the
// browser's storage cannot map, and no second thread writes there.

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
// deleted. A write-protected file, or one in a folder that cannot be written, opens
// for reading only and makes no file beside it. nullopt when no database can be had.
std::optional<SQLite::Database> open_database(
    const px::Files& files, DatabaseRecovery recovery = DatabaseRecovery::not_a_database);

// Puts the file in WAL mode (see above) where it can be: at start-up, before any other
// connection is open. A file that cannot be changed keeps the journal it has.
void use_write_ahead_log(SQLite::Database& db);

}  // namespace pondrix
