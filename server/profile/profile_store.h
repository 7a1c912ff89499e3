#pragma once
// The leaderboard profiles, written once over the SQL handle for both databases.
#include <memory>
#include <optional>
#include <string>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/storage.h"

namespace orv::server {

class ProfileStore final : public ProfileReader {
 public:
  static StoreSchema Schema();  // its table (schema.h)
  explicit ProfileStore(std::unique_ptr<SqlDb> db);

  std::optional<PlayerProfileRecord> GetPlayerProfile(const std::string& uid) override;
  // False when the user does not exist (deleted meanwhile).
  bool PutPlayerProfile(const PlayerProfileRecord& profile);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
