#pragma once
// The cloud saves: read over the SQL handle, written through the database's group-committed
// save writer (save_batcher.h), whose batches are the database's own (SQLite: one writer and one
// fsync per batch; PostgreSQL: a batch's updates in one statement, locked in uid order).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/storage/save_batcher.h"
#include "server/storage/schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/storage.h"

namespace orv::server {

class CloudSaveStore {
 public:
  static StoreSchema Schema();  // its table (schema.h)
  CloudSaveStore(std::unique_ptr<SqlDb> db, SaveBatcher& writer);

  std::optional<CloudSaveRecord> GetCloudSave(const std::string& uid);
  // The same without its payload (left empty): what a new save is judged against.
  std::optional<CloudSaveRecord> GetCloudSaveHead(const std::string& uid);
  // Compare-and-set: with expected_version nullopt the save is written only when the uid has
  // none (and the user exists); otherwise only when the stored version equals expected_version.
  // False when the condition failed (another writer came first).
  bool PutCloudSave(const CloudSaveRecord& save, std::optional<std::int32_t> expected_version,
                    Flush flush = Flush::Flushed);
  // Stores `save` over the stored one only while that one is older: a lower save version (at most
  // kMaxSaveVersionStep below `save`'s) and a schema version not above `save`'s, judged in the
  // same statement as the write. False when it is not, or none is stored (the caller reads the
  // head to say which).
  bool PutNewerCloudSave(const CloudSaveRecord& save, Flush flush);
  // The two writes above without a thread waiting for the commit: `done` runs on the writer once
  // the write committed (stored or not) or failed, so it must not wait on the store.
  using WriteDone = std::function<void(bool stored, std::exception_ptr error)>;
  void PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected_version,
                        Flush flush, WriteDone done);
  void PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done);

 private:
  std::optional<CloudSaveRecord> Read(const std::string& uid, bool payload);
  std::unique_ptr<SqlDb> db_;
  SaveBatcher& writer_;
};

}  // namespace orv::server
