#pragma once
// The tables of a database, declared by the stores that own them: each store lists its steps once
// for both dialects, in a neutral spelling whose few differences are tokens (SpellSchema), and the
// database applies them in order as its numbered migrations (schema_migrations). Storage names no
// store: the server's wiring hands the list to the database it opens.
//
// Steps are numbered in one sequence shared by every store of a database. The pieces of one
// number form one migration, in the order of the stores' list. A step for one dialect only (a
// PostgreSQL storage parameter) is no migration on the other: a dialect's schema version counts
// the steps it applied, so the numbers recorded in a file stay those its earlier builds wrote.
// Steps are appended, never edited: a database records the last one it received.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::server {

enum class SqlDialect { Sqlite, Postgres };

struct SchemaStep {
  enum class On { Both, PostgresOnly };
  int number;       // in the database's one sequence (from 1)
  const char* sql;  // one or more statements, spelled with SpellSchema's tokens
  On on = On::Both;
};

// One store's steps, in its own order.
struct StoreSchema {
  const char* store;
  std::span<const SchemaStep> steps;
};

// A database's stores, in the order of a migration's pieces; an analytics file beside a SQLite
// database has its own list and its own numbering.
struct DatabaseSchema {
  std::vector<StoreSchema> stores;
  std::vector<StoreSchema> analytics_files;
};

// The schema's tokens in `sql` spelled for `dialect`: `{BIGINT}` a 64-bit integer (SQLite's
// INTEGER), `{DOUBLE}` a double, `{BOOL}` a boolean (SQLite: an integer) with `{FALSE}` and
// `{TRUE}` its values, `{ID}` an increasing 64-bit primary key the database assigns, `{BLOB}`
// bytes (bytea).
std::string SpellSchema(std::string_view sql, SqlDialect dialect);

// The migrations of `stores` on `dialect`, spelled: version v is element v - 1. Throws
// StorageError when the steps' numbers leave a gap or one number's pieces disagree on their
// dialects (a fault of the build, found at the first open).
std::vector<std::string> Migrations(std::span<const StoreSchema> stores, SqlDialect dialect);

}  // namespace orv::server
