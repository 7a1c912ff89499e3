/*
 * Holds what the SQL executor shares between databases: lenient reads of a row's values, default
 * WriteOne and WriteThen built on the virtual Write, and the choice of a backend by the address's
 * prefix.
 */
#include "server/storage/sql_db.h"

#include <cmath>
#include <cstdlib>

namespace orv::server {

#ifdef ORV_HAVE_POSTGRES
std::unique_ptr<SqlDb> OpenPostgresSqlDb(const std::string& address, int connections);
#endif

// A double is rounded to nearest, halves away from zero (2.5 gives 3); null or a blob gives 0. An
// index past the row throws std::out_of_range.
std::int64_t SqlRow::I(std::size_t i) const {
  const SqlValue& v = values.at(i);
  if (const auto* x = std::get_if<std::int64_t>(&v)) return *x;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
  if (const auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);  // PostgreSQL's text
  return 0;
}

double SqlRow::D(std::size_t i) const {
  const SqlValue& v = values.at(i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* x = std::get_if<std::int64_t>(&v)) return static_cast<double>(*x);
  if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
  return 0;
}

// Numbers are not turned into text: a value that holds no string, null included, comes back empty.
std::string SqlRow::S(std::size_t i) const {
  const SqlValue& v = values.at(i);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::int64_t SqlDb::WriteOne(const char* sql, std::initializer_list<SqlValue> params, Flush flush) {
  std::int64_t changed = 0;
  // Capturing by reference relies on Write running the function before it returns.
  Write([&](SqlTx& tx) { changed = tx.Exec(sql, params); }, flush);
  return changed;
}

void SqlDb::WriteThen(std::function<void(SqlTx&)> f, Flush flush, WriteDone done) {
  std::exception_ptr error;
  try {
    Write(f, flush);
  } catch (...) {
    error = std::current_exception();
  }
  // Outside the try, so an exception thrown by `done` reaches the caller and cannot cause a second
  // call.
  done(error);
}

std::unique_ptr<SqlDb> OpenSqlDb(const std::string& address, [[maybe_unused]] int connections) {
  constexpr std::string_view kSqlite = "sqlite:";
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (address.rfind(kSqlite, 0) == 0)
    throw StorageError("a SQLite file's SQL executor is opened through its store, whose writer it shares");
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
#ifdef ORV_HAVE_POSTGRES
    return OpenPostgresSqlDb(address, connections);
#else
    throw StorageError("this server was built without libpqxx: no PostgreSQL store");
#endif
  }
  throw StorageError("unknown database address (expected sqlite:PATH or postgresql://...)");
}

}  // namespace orv::server
