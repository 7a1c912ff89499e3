/*
 * Reads run on the store's own SQL handle, while writes are only passed on to the shared batcher,
 * which applies their condition and commits them. Two of the writes return the verdict to the
 * calling thread; the other two hand over a callback. The batcher is held by reference, so it has
 * to outlive the store.
 */
#include "server/cloudsave/cloud_save_store.h"

namespace orv::server {

CloudSaveStore::CloudSaveStore(std::unique_ptr<SqlDb> db, SaveBatcher& writer) : db_(std::move(db)), writer_(writer) {}

std::optional<CloudSaveRecord> CloudSaveStore::GetCloudSave(const std::string& uid) { return Read(uid, true); }
std::optional<CloudSaveRecord> CloudSaveStore::GetCloudSaveHead(const std::string& uid) { return Read(uid, false); }

std::optional<CloudSaveRecord> CloudSaveStore::Read(const std::string& uid, bool payload) {
  std::optional<CloudSaveRecord> save;
  db_->Read([&](SqlTx& tx) {
    // Both statements select seven columns in one order, with '' standing in for the payload, so
    // the indices below fit either and a head read does not fetch the large text.
    const auto rows = tx.Query(payload ? "SELECT uid, save_version, schema_version, payload, summary, device_id, updated_ms "
                                         "FROM cloud_saves WHERE uid = ?"
                                       : "SELECT uid, save_version, schema_version, '', summary, device_id, updated_ms "
                                         "FROM cloud_saves WHERE uid = ?",
                               {uid});
    if (rows.empty()) return;
    const SqlRow& r = rows[0];
    CloudSaveRecord s;
    s.uid = r.S(0);
    s.save_version = static_cast<std::int32_t>(r.I(1));
    s.schema_version = static_cast<std::int32_t>(r.I(2));
    s.payload = r.S(3);
    s.summary_json = r.S(4);
    s.device_id = r.S(5);
    s.updated_ms = r.I(6);
    save = std::move(s);
  });
  return save;
}

bool CloudSaveStore::PutCloudSave(const CloudSaveRecord& save, std::optional<std::int32_t> expected_version,
                                  Flush flush) {
  return writer_.Put(save, expected_version, flush);
}

bool CloudSaveStore::PutNewerCloudSave(const CloudSaveRecord& save, Flush flush) {
  return writer_.PutIfNewer(save, flush);
}

void CloudSaveStore::PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save,
                                      std::optional<std::int32_t> expected_version, Flush flush, WriteDone done) {
  // With the flag false the expected version decides, and nullopt demands that no save is stored
  // yet.
  writer_.PutThen(std::move(save), expected_version, false, flush, std::move(done));
}

void CloudSaveStore::PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done) {
  // Here nullopt does not mean an absent save: the true flag selects the newer-only condition
  // instead.
  writer_.PutThen(std::move(save), std::nullopt, true, flush, std::move(done));
}

}  // namespace orv::server
