// The analytics batches' tables (schema.h): in the database (PostgreSQL; a SQLite file's batches
// from before its analytics files), and in each of SQLite's analytics files, numbered apart.
#include "server/analytics/analytics_store.h"

namespace orv::server {
namespace {

const SchemaStep kSteps[] = {
    {5, R"sql(
CREATE TABLE analytics_batches (id {ID}, uid TEXT NOT NULL, event_count INTEGER NOT NULL,
  events TEXT NOT NULL, received_ms {BIGINT} NOT NULL);
CREATE INDEX analytics_batches_uid ON analytics_batches(uid, id);
)sql"},
};

// An analytics file's tombstones are the deleted accounts whose batches it refuses (an append
// racing the deletion stores nothing).
const SchemaStep kFileSteps[] = {
    {1, R"sql(
CREATE TABLE analytics_batches (id {ID}, uid TEXT NOT NULL, event_count INTEGER NOT NULL,
  events TEXT NOT NULL, received_ms {BIGINT} NOT NULL);
CREATE INDEX analytics_batches_uid ON analytics_batches(uid, id);
CREATE TABLE tombstones (uid TEXT PRIMARY KEY, deleted_ms {BIGINT} NOT NULL);
)sql"},
    // A batch's list deflated (RFC 1951; events '' then), a fraction of the text's bytes to log
    // and copy back; rows from before keep their text and a null here.
    {2, "ALTER TABLE analytics_batches ADD COLUMN events_z {BLOB};"},
};

}  // namespace

StoreSchema AnalyticsStore::Schema() { return {"analytics", kSteps}; }
StoreSchema AnalyticsStore::FileSchema() { return {"analytics file", kFileSteps}; }

}  // namespace orv::server
