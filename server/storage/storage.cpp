/*
 * Builds the compound save calls from two simpler ones, a read of the stored head and a write that
 * names the version it expects, and opens the store that a database address names. The callback
 * forms hand an exception to the caller's callback as an exception_ptr instead of letting it
 * escape.
 */
#include "server/storage/storage.h"

#include "server/storage/sql_db.h"
#include "server/storage/sqlite_storage.h"

#ifdef ORV_HAVE_POSTGRES
#include "server/storage/postgres_storage.h"
#endif

namespace orv::server {

// Stores nothing unless a save is already there and the new one has a higher version, at most 1000
// above it, and no older schema: with 5 stored, 6 to 1005 pass and 1006 is refused.
bool Storage::PutNewerCloudSave(const CloudSaveRecord& save, Flush flush) {
  // A writer that came between the read and the write is judged again, as the one-step form would.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto head = GetCloudSaveHead(save.uid);
    if (!head || head->save_version >= save.save_version || head->schema_version > save.schema_version ||
        !WithinSaveVersionStep(head->save_version, save.save_version))
      return false;
    if (PutCloudSave(save, head->save_version, flush)) return true;
  }
  return false;
}

std::vector<std::unique_ptr<SqlDb>> Storage::OpenAnalyticsDbs(int) { return {}; }

void Storage::PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected_version,
                               Flush flush, WriteDone done) {
  bool stored = false;
  std::exception_ptr error;
  try {
    stored = PutCloudSave(*save, expected_version, flush);
  } catch (...) {
    error = std::current_exception();
  }
  // Called outside the try, so an exception from the callback itself is not caught and reported
  // through a second call.
  done(stored, error);
}

void Storage::PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done) {
  std::optional<CloudSaveRecord> head;
  try {
    head = GetCloudSaveHead(save->uid);
  } catch (...) {
    return done(false, std::current_exception());
  }
  if (!head || head->save_version >= save->save_version || head->schema_version > save->schema_version ||
      !WithinSaveVersionStep(head->save_version, save->save_version))
    return done(false, nullptr);
  const std::int32_t expected = head->save_version;
  // There is no second read as in PutNewerCloudSave: the outcome of this single write goes to the
  // callback.
  PutCloudSaveThen(std::move(save), expected, flush, std::move(done));
}

std::unique_ptr<Storage> OpenStorage(const std::string& address) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (address.rfind(kSqlite, 0) == 0) {
    const std::string path = address.substr(kSqlite.size());
    if (path.empty()) throw StorageError("the database address \"sqlite:\" names no file");
    return SqliteStorage::Open(path);
  }
  if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
#ifdef ORV_HAVE_POSTGRES
    return PostgresStorage::Open(address);
#else
    throw StorageError("this server was built without libpqxx: no PostgreSQL store; use sqlite:PATH");
#endif
  }
  throw StorageError("unknown database address (expected sqlite:PATH or postgresql://...)");
}

}  // namespace orv::server
