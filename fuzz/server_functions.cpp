#include "fuzz/server_functions.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_event_schedule.h"
#include "fuzz/fuzz_server_stores.h"
#include "server/auth/account_store.h"
#include "server/events/event_engine.h"
#include "server/events/event_store.h"
#include "server/http/functions.h"
#include "server/profile/profile_store.h"
#include "server/purchases/purchase_functions.h"
#include "server/purchases/purchase_store.h"
#include "server/server_schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/storage.h"
#include "services/store/product_catalogue.h"
#include "services/store/store_receipt.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/mode_descriptor.h"

namespace orv::fuzzing {
namespace {

using namespace orv::server;
using events::EventModeId;

constexpr const char* kProducts = R"({"products": [
  {"id": "gem.small", "kind": "consumable", "prices": [{"currency": "EUR", "amount": 0.99, "min": 0.5, "max": 1.5}]},
  {"id": "no.ads", "kind": "non_consumable", "prices": [{"currency": "EUR", "amount": 4.99}]}]})";

// Every answer: a JSON object with a success flag, set only on a 200. The event functions answer
// a refusal the client acts on (not running, throttled) with a 200 too; purchases never do.
Json Answer(const FunctionReply& reply, bool refusals_are_200 = false) {
  auto j = ParseJson(reply.body);
  ORV_FUZZ_CHECK(j && j->is_object());
  const auto it = j->find("success");
  ORV_FUZZ_CHECK(it != j->end() && it->is_boolean());
  if (it->get<bool>() || !refusals_are_200) ORV_FUZZ_CHECK(it->get<bool>() == (reply.status == 200));
  return std::move(*j);
}

void CheckRewards(const std::vector<events::Reward>& rewards) {
  ORV_FUZZ_CHECK(rewards.size() <= events::kMaxRewardsPerBand);
  for (const events::Reward& r : rewards) ORV_FUZZ_CHECK(r.amount > 0 && r.amount <= events::kMaxRewardAmount);
}

struct Caller {
  const FunctionRegistry* registry;
  std::string_view text;
  const std::optional<Json>& body;
  std::int64_t now_ms = 0;

  // The function on the input's body as the front would run it: a body the JSON reader refused
  // goes to the function's own word for it, if it has one.
  std::optional<FunctionReply> Call(const std::string& name, const UserRecord& user,
                                    const std::string& session = "s1") {
    const auto entry = registry->Find(name);
    ORV_FUZZ_CHECK(entry && entry->handler);
    if (!body) {
      if (!entry->unreadable) return std::nullopt;
      auto r = entry->unreadable(text);
      if (r) ORV_FUZZ_CHECK(r->status != 200);
      return r;
    }
    Json copy = *body;
    FunctionCall c{user.uid, &user, &copy, "203.0.113.9", now_ms, session};
    return entry->handler(c);
  }
};

// Join, report, open and claim for two players, a settlement past the window's end, and claims
// of its result from the same sign-in and from another one.
void EventCalls(EventModeId id, std::string_view text, const std::optional<Json>& body, Database& db,
                ProfileStore& profiles, const UserRecord& me, const UserRecord& rival) {
  const events::EventsConfig* const config = &orv::fuzz::FuzzEventsConfig();
  const events::ModeDescriptor& d = events::ModeDescriptors::Of(id);
  const std::int64_t start = orv::fuzz::OpeningOf(id).start;
  const events::EventWindow& w = orv::fuzz::OpeningOf(id).window;
  FunctionRegistry registry;
  Caller c{&registry, text, body, start * 1000};
  EventEngine engine(std::make_unique<EventStore>(db.OpenSqlDb(2)), profiles, *config, [&c] { return c.now_ms; });
  engine.RegisterWith(registry);

  auto board = [&](const char* name, const UserRecord& user) {
    const auto r = c.Call(name, user);
    if (!r) return;
    const Json j = Answer(*r, true);
    std::string why;
    const auto a = events::EventWire::ReadBoard(d, j, &why);
    // What the server answers, the client reads.
    if (r->status == 200) ORV_FUZZ_CHECK(a.has_value());
    if (a && a->pending_result) CheckRewards(a->pending_result->rewards);
  };
  auto claim = [&](const UserRecord& user, const std::string& session) -> std::optional<events::ClaimAnswer> {
    const auto r = c.Call(d.functions.claim, user, session);
    if (!r) return std::nullopt;
    const Json j = Answer(*r, true);
    std::string why;
    auto a = events::EventWire::ReadClaim(d, j, &why);
    if (r->status == 200) ORV_FUZZ_CHECK(a.has_value());
    if (a && a->result) CheckRewards(a->result->rewards);
    return a;
  };

  for (const UserRecord* user : {&me, &rival}) {
    board(d.functions.join, *user);
    c.now_ms += 6000;  // past the submit spacing
    board(d.functions.submit, *user);
    board(d.functions.open, *user);
  }
  (void)claim(me, "s1");
  // Past the end and the grace: settled by the sweep, then claimed.
  const std::int64_t end = std::max(w.EndsAt, start);
  c.now_ms = (end + config->Of(id).grace_seconds + 120) * 1000;
  (void)engine.Sweep();
  board(d.functions.open, me);
  const auto first = claim(me, "s1");
  (void)claim(me, "s1");
  const auto elsewhere = claim(me, "s2");
  // A result is handed out to one sign-in only.
  if (first && first->success && first->result && !first->result->rewards.empty() && !first->already_claimed &&
      !first->nothing_to_claim && elsewhere && elsewhere->success)
    ORV_FUZZ_CHECK(elsewhere->nothing_to_claim || elsewhere->already_claimed || !elsewhere->result ||
                   elsewhere->result->rewards.empty());
}

std::string StringOr(const Json& o, const char* name, std::string fallback) {
  const auto it = o.find(name);
  return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}
std::int64_t IntOr(const Json& o, const char* name, std::int64_t fallback) {
  const auto it = o.find(name);
  return it != o.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// The body as sent, then with a "receipt" object signed as the store signs (so the fields reach
// past the signature), twice, finished, and again; and the same receipt from another account.
void PurchaseCalls(std::string_view text, const std::optional<Json>& body, Database& db, const UserRecord& me,
                   const UserRecord& rival) {
  const Bytes key(32, 7);
  PurchaseStore store(db.OpenSqlDb(2));
  PurchaseFunctions functions(store, key, store::ProductCatalogue::Parse(kProducts));
  FunctionRegistry registry;
  functions.RegisterWith(registry);
  Caller c{&registry, text, body, 1'800'000'000'000};
  if (!body) return;  // purchases have no word of their own for an unreadable body
  (void)Answer(*c.Call("verifypurchase", me));
  (void)Answer(*c.Call("finishpurchase", me));

  const auto it = body->find("receipt");
  if (it == body->end() || !it->is_object()) return;
  store::StoreReceipt receipt;
  receipt.transaction_id = StringOr(*it, "transactionId", "t-1");
  receipt.product_id = StringOr(*it, "productId", "gem.small");
  receipt.account = StringOr(*it, "account", me.uid);
  receipt.price_micros = IntOr(*it, "priceMicros", 990000);
  receipt.currency = StringOr(*it, "currency", "EUR");
  receipt.purchased_ms = IntOr(*it, "purchasedMs", 1'799'000'000'000);
  Json signed_body = *body;
  signed_body["receipt"] = store::SignReceipt(receipt, key);
  if (!signed_body.contains("productId")) signed_body["productId"] = receipt.product_id;
  const std::optional<Json> sent(signed_body);
  Caller s{&registry, text, sent, c.now_ms};

  const Json first = Answer(*s.Call("verifypurchase", me));
  const Json again = Answer(*s.Call("verifypurchase", me));
  ORV_FUZZ_CHECK(first["success"] == again["success"]);
  if (first["success"].get<bool>()) {
    // Recorded once, for the caller alone.
    ORV_FUZZ_CHECK(receipt.account == me.uid && again["firstRecord"] == false);
    ORV_FUZZ_CHECK(Answer(*s.Call("verifypurchase", rival))["success"] == false);
    Json finish = Json::object();
    finish["transactionId"] = first["transactionId"];
    const std::optional<Json> finish_body(finish);
    Caller f{&registry, text, finish_body, c.now_ms};
    ORV_FUZZ_CHECK(Answer(*f.Call("finishpurchase", rival))["success"] == false);
    ORV_FUZZ_CHECK(Answer(*f.Call("finishpurchase", me))["success"] == true);
    // A consumable is granted until its grant was finished, a one-time product every time.
    const Json after = Answer(*s.Call("verifypurchase", me));
    ORV_FUZZ_CHECK(after["success"] == true && after["grant"] == !after["consumable"].get<bool>());
  }
}

}  // namespace

void ServerFunctions(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<Json> body = text.empty() ? std::optional<Json>(Json::object()) : ParseJson(text);
  if (body && !body->is_object()) body.reset();

  // One database for the run, emptied before each input; the stores keep nothing of their own.
  static FuzzStores stores;
  ORV_FUZZ_CHECK(!stores.dir.empty() && stores.db && stores.Clear());
  Database* const db = stores.db.get();
  static AccountStore accounts(db->OpenSqlDb(1));
  static ProfileStore profiles(db->OpenSqlDb(1));
  const UserRecord me{"pilot-uid", 1'700'000'000'000, false, "", ""};
  const UserRecord rival{"rival-uid", 1'700'000'000'000, false, "", ""};
  ORV_FUZZ_CHECK(accounts.CreateUser(me) && accounts.CreateUser(rival));
  const unsigned pick = data[0] % 8;
  if (pick < 7) {
    EventCalls(static_cast<EventModeId>(pick), text, body, *db, profiles, me, rival);
  } else {
    PurchaseCalls(text, body, *db, me, rival);
  }
}

}  // namespace orv::fuzzing
