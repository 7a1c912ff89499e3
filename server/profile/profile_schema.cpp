// The leaderboard profiles' table (schema.h).
#include "server/profile/profile_store.h"

namespace orv::server {
namespace {

const SchemaStep kSteps[] = {
    {3, "CREATE TABLE player_profiles (uid TEXT PRIMARY KEY, player_name TEXT NOT NULL, "
        "country_code TEXT NOT NULL, updated_ms {BIGINT} NOT NULL);"},
};

}  // namespace

StoreSchema ProfileStore::Schema() { return {"profiles", kSteps}; }

}  // namespace orv::server
