#pragma once
// The PostgreSQL store's tables, created and upgraded by numbered migrations kept here
// in order. Each runs in one transaction with the number it brings the schema to, under
// an advisory lock, so that processes starting together upgrade it once.

namespace pondrix::content {

class PgConnection;

// Brings the database to this program's schema; throws StoreError for a database
// whose schema is newer than this program's.
void ensure_postgres_schema(PgConnection& connection);

// Applies the migrations up to version target (1 to this program's), as the store
// had them at that version: an older program's database, for the upgrade tests. A
// database already past target is left as it is.
void upgrade_postgres_schema(PgConnection& connection, int target);

// The schema version (the number of migrations) this program brings a database to.
int postgres_schema_version();

}  // namespace pondrix::content
