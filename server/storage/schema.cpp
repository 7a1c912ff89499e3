/*
 * Turns the schema pieces declared by several stores into one ordered list of SQL scripts for a
 * single dialect. Migrations merges the pieces that share a number, passing each through
 * SpellSchema, which swaps the tokens of kSpellings for the dialect's words. Nothing is executed
 * here.
 */
#include "server/storage/schema.h"

#include <algorithm>
#include <map>

#include "server/storage/storage.h"

namespace orv::server {
namespace {

// Where the dialects' tables differ: each token's spelling on SQLite and on PostgreSQL.
struct Spelling {
  std::string_view token, sqlite, postgres;
};
constexpr Spelling kSpellings[] = {
    {"{BIGINT}", "INTEGER", "BIGINT"},
    {"{DOUBLE}", "REAL", "DOUBLE PRECISION"},
    {"{BOOL}", "INTEGER", "BOOLEAN"},
    {"{TRUE}", "1", "TRUE"},
    {"{FALSE}", "0", "FALSE"},
    {"{ID}", "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY"},
    {"{BLOB}", "BLOB", "BYTEA"},
};

}  // namespace

std::string SpellSchema(std::string_view sql, SqlDialect dialect) {
  std::string out;
  out.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size();) {
    const Spelling* hit = nullptr;
    if (sql[i] == '{')
      for (const Spelling& s : kSpellings)
        if (sql.substr(i, s.token.size()) == s.token) hit = &s;
    // A brace that starts no listed token is copied as it stands.
    if (!hit) {
      out.push_back(sql[i++]);
      continue;
    }
    out.append(dialect == SqlDialect::Sqlite ? hit->sqlite : hit->postgres);
    i += hit->token.size();
  }
  return out;
}

std::vector<std::string> Migrations(std::span<const StoreSchema> stores, SqlDialect dialect) {
  struct Step {
    std::string sql;
    SchemaStep::On on = SchemaStep::On::Both;
  };
  std::map<int, Step> steps;
  for (const StoreSchema& store : stores)
    for (const SchemaStep& piece : store.steps) {
      // Asked before operator[] creates the entry, whose default Both would make a first
      // PostgresOnly piece look like a conflict.
      const bool first = !steps.contains(piece.number);
      Step& step = steps[piece.number];
      if (!first && step.on != piece.on)
        throw StorageError(std::string("schema step ") + std::to_string(piece.number) + " of " + store.store +
                           " is for other dialects than the step's other pieces");
      step.on = piece.on;
      // Pieces are joined with nothing between them, so one that is followed by another must end
      // its last statement with a semicolon.
      step.sql += SpellSchema(piece.sql, dialect);
    }
  std::vector<std::string> migrations;
  int expected = 1;
  for (auto& [number, step] : steps) {
    // The map iterates in ascending order, so numbers 1, 2, 4 throw at 4, where 3 is expected.
    if (number != expected)
      throw StorageError("the schema has no step " + std::to_string(expected) + " (the next is " +
                         std::to_string(number) + ")");
    ++expected;
    // Skipped only after the count moved on: if step 2 is PostgresOnly, steps 1 to 3 give SQLite
    // two migrations, and step 3 becomes its version 2.
    if (step.on == SchemaStep::On::PostgresOnly && dialect != SqlDialect::Postgres) continue;
    migrations.push_back(std::move(step.sql));
  }
  return migrations;
}

}  // namespace orv::server
