#include "server/storage/sql_db.h"
#include "server/storage/sqlite_database.h"
#include "server/storage/storage.h"

#ifdef ORV_HAVE_POSTGRES
#include "server/storage/postgres_database.h"
#endif

namespace orv::server {

std::vector<std::unique_ptr<SqlDb>> Database::OpenAnalyticsDbs(int) { return {}; }

std::unique_ptr<Database> OpenDatabase(const std::string& address, const DatabaseSchema& schema) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (address.rfind(kSqlite, 0) == 0) {
    const std::string path = address.substr(kSqlite.size());
    if (path.empty()) throw StorageError("the database address \"sqlite:\" names no file");
    return SqliteDatabase::Open(path, schema);
  }
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
#ifdef ORV_HAVE_POSTGRES
    return PostgresDatabase::Open(address, schema);
#else
    throw StorageError("this server was built without libpqxx: no PostgreSQL store; use sqlite:PATH");
#endif
  }
  throw StorageError("unknown database address (expected sqlite:PATH or postgresql://...)");
}

}  // namespace orv::server
