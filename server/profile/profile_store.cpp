/*
 * Reads and writes the profile row of a player, one per uid. A write first looks for the uid in
 * users, in the same transaction as the upsert, so a deleted account does not get a profile back.
 */
#include "server/profile/profile_store.h"

namespace orv::server {

ProfileStore::ProfileStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}

std::optional<PlayerProfileRecord> ProfileStore::GetPlayerProfile(const std::string& uid) {
  std::optional<PlayerProfileRecord> profile;
  db_->Read([&](SqlTx& tx) {
    const auto rows =
        tx.Query("SELECT uid, player_name, country_code, updated_ms FROM player_profiles WHERE uid = ?", {uid});
    // Leaves profile empty, which tells the caller this uid has no row.
    if (rows.empty()) return;
    PlayerProfileRecord p;
    p.uid = rows[0].S(0);
    p.player_name = rows[0].S(1);
    p.country_code = rows[0].S(2);
    p.updated_ms = rows[0].I(3);
    profile = std::move(p);
  });
  return profile;
}

bool ProfileStore::PutPlayerProfile(const PlayerProfileRecord& p) {
  bool stored = false;
  db_->Write([&](SqlTx& tx) {
    // The shared lock waits for a deletion in flight, which then leaves no user to write for.
    stored = !tx.Query("SELECT 1 FROM users WHERE uid = ? {SHARE}", {p.uid}).empty();
    if (!stored) return;
    // The first write for a uid inserts; later ones replace name, country and time together, so an
    // empty country overwrites the old one.
    tx.Exec("INSERT INTO player_profiles(uid, player_name, country_code, updated_ms) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(uid) DO UPDATE SET player_name = excluded.player_name, "
            "country_code = excluded.country_code, updated_ms = excluded.updated_ms",
            {p.uid, p.player_name, p.country_code, p.updated_ms});
  });
  return stored;
}

}  // namespace orv::server
