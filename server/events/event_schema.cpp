// The events stores' tables (schema.h): the event modes' and the tournament's buckets, members,
// leagues and results (EventStore); the seats and stars of the modes played on a shared ring or
// galaxy (EventSeatStore).
#include "server/events/event_seat_store.h"
#include "server/events/event_store.h"

namespace orv::server {
namespace {

const SchemaStep kEventSteps[] = {
    // The throttle is the member's last accepted submit.
    {4, R"sql(
CREATE TABLE event_buckets (id {ID}, mode TEXT NOT NULL, window_key TEXT NOT NULL, league INTEGER NOT NULL,
  members INTEGER NOT NULL, ends_at {BIGINT} NOT NULL, settled_ms {BIGINT});
CREATE INDEX event_buckets_open ON event_buckets(mode, window_key, league, members);
CREATE INDEX event_buckets_unsettled ON event_buckets(settled_ms, ends_at);
CREATE TABLE event_members (mode TEXT NOT NULL, window_key TEXT NOT NULL, uid TEXT NOT NULL, bucket_id {BIGINT} NOT NULL,
  league INTEGER NOT NULL, best_sm {DOUBLE} NOT NULL, best_se {BIGINT} NOT NULL, stage INTEGER NOT NULL, best_ms {BIGINT} NOT NULL,
  joined_ms {BIGINT} NOT NULL, last_submit_ms {BIGINT} NOT NULL, variant TEXT NOT NULL, ends_at {BIGINT} NOT NULL,
  PRIMARY KEY (mode, window_key, uid));
CREATE INDEX event_members_board ON event_members(bucket_id, best_se, best_sm);
CREATE INDEX event_members_uid ON event_members(mode, uid, joined_ms);
CREATE TABLE event_players (mode TEXT NOT NULL, uid TEXT NOT NULL, league INTEGER NOT NULL, PRIMARY KEY (mode, uid));
CREATE TABLE event_results (mode TEXT NOT NULL, window_key TEXT NOT NULL, uid TEXT NOT NULL, league INTEGER NOT NULL,
  new_league INTEGER NOT NULL, final_rank INTEGER NOT NULL, member_count INTEGER NOT NULL, best_sm {DOUBLE} NOT NULL,
  best_se {BIGINT} NOT NULL, stage INTEGER NOT NULL, rewards TEXT NOT NULL, created_ms {BIGINT} NOT NULL, expires_ms {BIGINT} NOT NULL,
  claimed_ms {BIGINT} NOT NULL, claimed_session TEXT NOT NULL, acknowledged_ms {BIGINT} NOT NULL, PRIMARY KEY (mode, window_key, uid));
CREATE INDEX event_results_uid ON event_results(mode, uid, created_ms);
)sql"},
    // What a mode keeps with a result (its own members, JSON): the seat rows they were read from
    // are pruned 30 days after settlement, results may live longer. '' for results from before.
    {7, "ALTER TABLE event_results ADD COLUMN extras TEXT NOT NULL DEFAULT '';"},
    // A member's new best changes no indexed column, so its update stays on the row's page
    // (HOT: no new entry in any of the table's indexes, old versions pruned in place). With the
    // best in an index every report left a dead entry in all three, which each rank count then
    // walked through until the next vacuum. A rank counts its bucket's rows instead (at most the
    // bucket's size); the pages keep room for the next versions.
    {8, R"sql(
DROP INDEX event_members_board;
CREATE INDEX event_members_bucket ON event_members(bucket_id);
ALTER TABLE event_members SET (fillfactor = 50);
)sql",
     SchemaStep::On::PostgresOnly},
};

// A member's seat, drain anchor, column claims and orbits, and each such bucket's current star.
const SchemaStep kSeatSteps[] = {
    {6, R"sql(
CREATE TABLE event_seats (mode TEXT NOT NULL, window_key TEXT NOT NULL, uid TEXT NOT NULL, bucket_id {BIGINT} NOT NULL,
  seat INTEGER NOT NULL, drained {DOUBLE} NOT NULL, rate {DOUBLE} NOT NULL, drained_at {BIGINT} NOT NULL, claim_l {BIGINT} NOT NULL,
  claim_r {BIGINT} NOT NULL, orbits INTEGER NOT NULL, PRIMARY KEY (mode, window_key, uid), UNIQUE (bucket_id, seat));
CREATE INDEX event_seats_uid ON event_seats(uid);
CREATE TABLE event_rings (bucket_id {BIGINT} PRIMARY KEY, planet INTEGER NOT NULL, ends_at {BIGINT} NOT NULL,
  advanced_ms {BIGINT} NOT NULL);
)sql"},
    // The time of a seat's last granted column claim: claims are spaced by it across processes.
    {10, "ALTER TABLE event_seats ADD COLUMN claimed_ms {BIGINT} NOT NULL DEFAULT 0;"},
};

}  // namespace

StoreSchema EventStore::Schema() { return {"events", kEventSteps}; }
StoreSchema EventSeatStore::Schema() { return {"event seats", kSeatSteps}; }

}  // namespace orv::server
