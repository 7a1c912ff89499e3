#include "server/storage.h"

#include "server/sqlite_storage.h"

namespace orv::server {

std::unique_ptr<Storage> OpenStorage(const std::string& address) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (address.rfind(kSqlite, 0) == 0) {
    const std::string path = address.substr(kSqlite.size());
    if (path.empty()) throw StorageError("the database address \"sqlite:\" names no file");
    return SqliteStorage::Open(path);
  }
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0)
    throw StorageError("this server build has no PostgreSQL store; use sqlite:PATH");
  throw StorageError("unknown database address (expected sqlite:PATH)");
}

}  // namespace orv::server
