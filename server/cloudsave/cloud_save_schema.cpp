// The cloud saves' table (schema.h), written by the database's save writer.
#include "server/cloudsave/cloud_save_store.h"

namespace orv::server {
namespace {

const SchemaStep kSteps[] = {
    {1, R"sql(
CREATE TABLE cloud_saves (
  uid TEXT PRIMARY KEY,
  save_version INTEGER NOT NULL,
  schema_version INTEGER NOT NULL,
  payload TEXT NOT NULL,
  summary TEXT NOT NULL,
  device_id TEXT NOT NULL,
  updated_ms {BIGINT} NOT NULL
);
)sql"},
    // A save replaces its payload out of line, leaving the old one's chunks dead until a vacuum
    // (the store's own, PgTableVacuum, or autovacuum). Autovacuum runs unthrottled on this table
    // so that it is short and never holds off the store's vacuum, and no vacuum truncates it: the
    // truncation holds a lock that stops every save while it looks for empty pages at the end,
    // which the next saves would only fill again.
    {9, R"sql(
ALTER TABLE cloud_saves SET (vacuum_truncate = false, autovacuum_vacuum_cost_delay = 0,
  toast.vacuum_truncate = false, toast.autovacuum_vacuum_cost_delay = 0);
)sql",
     SchemaStep::On::PostgresOnly},
};

}  // namespace

StoreSchema CloudSaveStore::Schema() { return {"cloud saves", kSteps}; }

}  // namespace orv::server
