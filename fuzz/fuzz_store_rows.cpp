// Rows the server reads back from its store, as a damaged or hand-edited database holds them: two
// players join a mode (the first byte picks it), then the input sets columns of the rows the store
// keeps for them (members, buckets, players, results, seats, rings, profiles, cloud saves, users)
// to values of any storage class SQLite keeps. The board, settlement, claim and cloud-save load
// read those rows: no call throws, every answer is a JSON object whose success follows its status,
// and what is answered with 200 the client reads, its rewards within their bounds.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_event_schedule.h"
#include "fuzz/fuzz_quiet_log.h"
#include "fuzz/fuzz_server_stores.h"
#include "wire/save/cloud_save_wire.h"
#include "server/cloudsave/cloud_save.h"
#include "server/core/rate_limiter.h"
#include "server/events/event_engine.h"
#include "server/events/event_store.h"
#include "server/http/functions.h"
#include "server/profile/profile_store.h"
#include "server/settings/settings.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/mode_descriptor.h"

namespace {

using namespace orv;
using namespace orv::server;
using events::EventModeId;

const char* const kTables[] = {"event_members", "event_buckets", "event_players", "event_results", "event_seats",
                               "event_rings",   "player_profiles", "cloud_saves", "users"};

using Input = orv::fuzz::FuzzBytes;

// The columns of each of kTables, read once.
const std::vector<std::vector<std::string>>& ColumnsOf(sqlite3* db) {
  static const std::vector<std::vector<std::string>> columns = [db] {
    std::vector<std::vector<std::string>> out;
    for (const char* table : kTables) {
      std::vector<std::string>& cols = out.emplace_back();
      sqlite3_stmt* info = nullptr;
      sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &info, nullptr);
      while (sqlite3_step(info) == SQLITE_ROW) cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
      sqlite3_finalize(info);
    }
    return out;
  }();
  return columns;
}

// A connection of its own to the store's file, as another program would hold one; one for the
// run, the file being the same for every input.
sqlite3* Raw(const std::string& path) {
  static sqlite3* const db = [&path] {
    sqlite3* opened = nullptr;
    if (sqlite3_open(path.c_str(), &opened) != SQLITE_OK) {
      sqlite3_close(opened);
      return static_cast<sqlite3*>(nullptr);
    }
    sqlite3_busy_timeout(opened, 5000);
    return opened;
  }();
  ORV_FUZZ_CHECK(db);
  return db;
}

// Sets one column of every row of a table to a value of the storage class the input picks, per
// edit of the input.
void Edit(sqlite3* db, Input in) {
  for (int edit = 0; edit < 32 && !in.rest.empty(); ++edit) {
    const std::size_t t = in.Byte() % std::size(kTables);
    const char* table = kTables[t];
    const std::vector<std::string>& columns = ColumnsOf(db)[t];
    const std::uint8_t column = in.Byte();
    const std::uint8_t kind = in.Byte() % 5;
    const std::string text = in.Text();
    if (columns.empty()) continue;
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("UPDATE OR IGNORE ") + table + " SET " + columns[column % columns.size()] + " = ?1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    switch (kind) {
      case 0: sqlite3_bind_null(st, 1); break;
      case 1: {
        std::int64_t v = 0;
        std::memcpy(&v, text.data(), std::min(text.size(), sizeof v));
        sqlite3_bind_int64(st, 1, v);
        break;
      }
      case 2: {
        double v = 0;
        std::memcpy(&v, text.data(), std::min(text.size(), sizeof v));
        sqlite3_bind_double(st, 1, v);
        break;
      }
      case 3: sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_blob(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); break;
    }
    sqlite3_step(st);  // a NOT NULL column refuses a null: the row stays as it was
    sqlite3_finalize(st);
  }
}

// Every answer: a JSON object with a success flag, set only on a 200 (the event functions answer
// a refusal the client acts on with a 200 too).
Json Answer(const FunctionReply& reply) {
  auto j = ParseJson(reply.body);
  ORV_FUZZ_CHECK(j && j->is_object());
  const auto it = j->find("success");
  ORV_FUZZ_CHECK(it != j->end() && it->is_boolean());
  if (it->get<bool>()) ORV_FUZZ_CHECK(reply.status == 200);
  return std::move(*j);
}

void CheckRewards(const std::vector<events::Reward>& rewards) {
  ORV_FUZZ_CHECK(rewards.size() <= events::kMaxRewardsPerBand);
  for (const events::Reward& r : rewards) ORV_FUZZ_CHECK(r.amount > 0 && r.amount <= events::kMaxRewardAmount);
}

struct Players {
  UserRecord me{"pilot-uid", 1'700'000'000'000, false, "", ""};
  UserRecord rival{"rival-uid", 1'700'000'000'000, false, "", ""};
};

FunctionReply Call(const FunctionRegistry& registry, const std::string& name, const UserRecord& user,
                   std::int64_t now_ms, const std::string& session = "s1") {
  const auto entry = registry.Find(name);
  ORV_FUZZ_CHECK(entry && entry->handler);
  Json body = Json::object();
  FunctionCall c{user.uid, &user, &body, "203.0.113.9", now_ms, session};
  return entry->handler(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Input in{std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
  // One database for the run, emptied before each input.
  static FuzzStores stores;
  ORV_FUZZ_CHECK(!stores.dir.empty() && stores.db && stores.Clear());
  const std::string path = stores.dir + "/store.db";
  // The stores keep nothing of their own between calls: their connections serve every input.
  static ProfileStore profiles(stores.db->OpenSqlDb(1));
  static const std::shared_ptr<SqlDb> events_db = stores.db->OpenSqlDb(1);
  const auto event_store = [] { return std::make_unique<EventStore>(std::make_unique<SharedSqlDb>(events_db)); };
  const Players p;
  ORV_FUZZ_CHECK(stores.accounts->CreateUser(p.me) && stores.accounts->CreateUser(p.rival));

  const events::EventsConfig* const config = &orv::fuzz::FuzzEventsConfig();
  const auto id = static_cast<EventModeId>(data[0] % 7);
  const events::ModeDescriptor& d = events::ModeDescriptors::Of(id);
  const std::int64_t start = orv::fuzz::OpeningOf(id).start;
  const events::EventWindow& w = orv::fuzz::OpeningOf(id).window;
  std::int64_t now_ms = start * 1000;

  // The rows: two members of one bucket, a profile and a cloud save.
  {
    FunctionRegistry registry;
    EventEngine engine(event_store(), profiles, *config, [&] { return now_ms; });
    engine.RegisterWith(registry);
    for (const UserRecord* user : {&p.me, &p.rival}) (void)Call(registry, d.functions.join, *user, now_ms);
  }
  sqlite3* const db = Raw(path);
  {
    sqlite3_exec(db,
                 "INSERT INTO player_profiles VALUES('pilot-uid', 'Pilot', 'DE', 1);"
                 "INSERT INTO cloud_saves VALUES('pilot-uid', 3, 457, 'cGF5bG9hZA==', "
                 "'{\"planetsCleared\":5,\"highestGalaxy\":2}', 'device', 1700000000000);",
                 nullptr, nullptr, nullptr);
    // Both joined where the mode's window opens with this schedule (not the asteroid's nor the
    // terraform's): the rows the input damages are there.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM event_members", -1, &st, nullptr);
    ORV_FUZZ_CHECK(sqlite3_step(st) == SQLITE_ROW);
    ORV_FUZZ_CHECK(sqlite3_column_int(st, 0) == 2 || id == EventModeId::Asteroid || id == EventModeId::Terraform);
    sqlite3_finalize(st);
  }
  Edit(db, in);

  // Read back by a fresh engine (nothing kept from before): boards, the settlement past the
  // window's end, the result's claim.
  FunctionRegistry registry;
  EventEngine engine(event_store(), profiles, *config, [&] { return now_ms; });
  engine.RegisterWith(registry);
  const auto board = [&](const char* name, const UserRecord& user) {
    const FunctionReply r = Call(registry, name, user, now_ms);
    const Json j = Answer(r);
    std::string why;
    const auto a = events::EventWire::ReadBoard(d, j, &why);
    if (r.status == 200) ORV_FUZZ_CHECK(a.has_value());
    if (a && a->pending_result) CheckRewards(a->pending_result->rewards);
  };
  const auto claim = [&](const UserRecord& user) {
    const FunctionReply r = Call(registry, d.functions.claim, user, now_ms);
    const Json j = Answer(r);
    std::string why;
    const auto a = events::EventWire::ReadClaim(d, j, &why);
    if (r.status == 200) ORV_FUZZ_CHECK(a.has_value());
    if (a && a->result) CheckRewards(a->result->rewards);
  };
  for (const UserRecord* user : {&p.me, &p.rival}) board(d.functions.open, *user);
  now_ms = (std::max(w.EndsAt, start) + config->Of(id).grace_seconds + 120) * 1000;
  (void)engine.Sweep();
  // The results the settlement wrote, damaged the same way.
  Edit(db, in);
  for (const UserRecord* user : {&p.me, &p.rival}) {
    board(d.functions.open, *user);
    claim(*user);
  }

  // The cloud save as loaded.
  const ServerSettings settings;
  RateLimiter limiter;
  CloudSaveFunctions saves(*stores.saves, *stores.accounts, settings, limiter);
  Json body = Json::object();
  const FunctionCall call{p.me.uid, &p.me, &body, "203.0.113.9", now_ms, "s1"};
  const FunctionReply loaded = saves.Load(call);
  (void)Answer(loaded);
  if (loaded.status == 200) {
    const auto r = FromJsonText<LoadCloudSaveResponse>(loaded.body);
    ORV_FUZZ_CHECK(r.has_value());
  }
  return 0;
}
