/*
 * Runs the ring's side of the event on top of the idle framework: reports carry drain and rate
 * out, and ReadAnswer brings seats, claims, bucket size and star back. The bundled schedule gives
 * the starting ring and stars, the cached server configuration replaces them where readable, and
 * later answers replace both. ClaimColumn, TickJoined and ResetSession share expand_in_flight_ and
 * held_claim_, through which a throttled claim is kept and sent again. The bucket's star comes
 * from the summed drains, and CheckPlanet compares it with the star last seen to announce a
 * completion.
 */
#include "game/events/dyson/dyson_event_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/rich_text.h"
#include "game/analytics/game_analytics.h"
#include "game/events/dyson/dyson_saved_keys.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "DysonEvent";

// Narrows a 64-bit count for analytics: negatives become 0 and anything above the 32-bit maximum
// becomes that maximum, so the cast cannot wrap.
std::int32_t Int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

DysonEventSystem::DysonEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                                   DysonEconomyPort economy, DysonHost host)
    : IdleEventSystem(events, std::move(sources), std::move(host),
                      {EventModeId::Dyson, DysonSavedKeys::kRecord, kIgnoreUnlockPref, kEntryZoomSeconds, EventModeId::Gates}),
      economy_(std::move(economy)),
      rewards_(this->sources().grants),
      ring_(events.dyson_ring),
      planets_(events.dyson_planets) {
  Start(state, rewards_.registry());
  // Runs once ring_ and planets_ hold the bundled values, so a cached member that cannot be read
  // leaves its bundled one standing.
  ReadCachedConfig();
}

DysonEventSystem::~DysonEventSystem() = default;

void DysonEventSystem::AddModeHooks(ClientMode& m) {
  m.stage = [this] { return Cells(); };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "seat") return seat_.seat;
    if (name == "cells") return Cells();
    if (name == "planet") return Planet();
    return 0;
  };
  m.report_members = [this](Json& body) {
    // The empty side makes this a plain report; ClaimColumn builds the same members with a side to
    // ask for a column.
    const Json own = DysonClient::ReportMembers(economy_.drained ? economy_.drained() : 0, Rate(), "");
    for (auto it = own.begin(); it != own.end(); ++it) body[it.key()] = it.value();
  };
  // The server's row says what it holds: a rate it does not hold, or more cells than the most it
  // keeps, is news for the ring.
  m.report_news = [this] {
    // Until a player row is heard server_cells_ is -1 and nothing counts as news. After that the
    // cell test works one way: with 12 held by the server, 13 local cells are news and 11 are not.
    // The rate counts in both directions, with a tolerance for rounding.
    return server_cells_ >= 0 && (Cells() > server_cells_ || std::abs(Rate() - seat_.rate) > 1e-9);
  };
  m.read_answer = [this](const Json& answer) { ReadAnswer(answer); };
}

void DysonEventSystem::TickJoined() {
  // Sends a throttled claim again once the wait is over and no report is out. The flag must drop
  // first, because ClaimColumn refuses while it is set. The callback is passed as a copy, so a
  // refused claim can be put back whole and tried on a later tick.
  if (held_claim_ && !Sys().Throttled() && !Sys().SubmitInFlight()) {
    HeldClaim held = std::move(*held_claim_);
    held_claim_.reset();
    expand_in_flight_ = false;
    if (!ClaimColumn(held.side, held.done)) {
      held_claim_ = std::move(held);
      expand_in_flight_ = true;
    }
  }
  // A held claim keeps the flag set, so the economy's wish for a column waits behind it.
  if (economy_.wanted_column && !expand_in_flight_) {
    const std::string side = economy_.wanted_column();
    if (!side.empty()) ClaimColumn(side);
  }
  CheckPlanet();
}

void DysonEventSystem::ResetSession() {
  // The caller of a held claim is still waiting, so it gets an outcome carrying only the side
  // before the session is cleared. The claim is moved out first, so the callback does not find it
  // still held.
  if (held_claim_) {
    HeldClaim held = std::move(*held_claim_);
    held_claim_.reset();
    DysonClaimOutcome o;
    o.side = held.side;
    if (held.done) held.done(o);
  }
  seat_ = {};
  seat_known_ = false;
  server_cells_ = -1;
  seats_.clear();
  server_planet_ = 1;
  server_bucket_size_ = 0;
  planet_seen_ = 0;
  expand_in_flight_ = false;
  ring_ = events().dyson_ring;
  planets_ = events().dyson_planets;
  IdleEventSystem::ResetSession();
  ReadCachedConfig();
}

// --- answers ---

void DysonEventSystem::ReadAnswer(const Json& answer) {
  // An owed result names the star its bucket reached beside the framework's members.
  if (auto r = answer.find("pendingResult"); r != answer.end() && r->is_object()) {
    const auto key = r->find("key");
    if (const auto star = DysonWire::ReadResultPlanet(*r, nullptr); star && key != r->end() && key->is_string()) {
      // Keeps the map small: a ninth entry empties it first. ResultPlanet then uses its fallback
      // for the dropped keys.
      if (result_planets_.size() >= 8) result_planets_.clear();
      result_planets_[key->get<std::string>()] = std::clamp(*star, 1, DysonRing::kMaxPlanet);
    }
  }
  if (auto c = answer.find("config"); c != answer.end() && c->is_object()) ReadBucketSize(*c);
  std::string error;
  const auto x = DysonClient::Read(answer, &error);
  if (!x) {
    log::Warn(kOwner, "answer without readable ring members: " + error);
    return;
  }
  if (x->ring) ring_ = *x->ring;
  if (x->planets) planets_ = *x->planets;
  // The server's star only rises within a session, so a late answer naming an earlier star changes
  // nothing. ResetSession puts it back to 1.
  server_planet_ = std::max(server_planet_, x->planet);
  if (x->claim) server_planet_ = std::max(server_planet_, x->claim->planet);
  if (x->player_seat && x->player_seat->seat >= 0) {
    DysonSeatRecord s = *x->player_seat;
    // Claims only grow: an older answer arriving late does not take cells back.
    if (seat_known_ && s.seat == seat_.seat) {
      s.claim_l = std::max(s.claim_l, seat_.claim_l);
      s.claim_r = std::max(s.claim_r, seat_.claim_r);
    }
    seat_ = s;
    seat_known_ = true;
    server_cells_ = x->player_cells;
    // The economy receives the merged seat, not the raw answer, with its drain worked out for the
    // present moment. An end of 0 is passed when no window was joined.
    if (economy_.server_seat) {
      const std::string& key = Sys().state().LastJoinedKey();
      economy_.server_seat(seat_, seat_.DrainedAt(Sys().Now(), key.empty() ? 0 : Sys().EndsAtFor(key)));
    }
  }
  // Replaced whole, not merged, so members missing from the new rows drop out of the bucket's
  // total.
  if (x->rows) seats_ = x->seats;
}

std::vector<RankBand> DysonEventSystem::FallbackBands() const {
  return preview_bands_.empty() ? IdleEventSystem::FallbackBands() : preview_bands_;
}

std::int32_t DysonEventSystem::BucketSize() const {
  if (server_bucket_size_ > 1) return server_bucket_size_;
  return std::max(2, Sys().config().bucket_size);
}

void DysonEventSystem::ReadBucketSize(const Json& config) {
  // Outside input: a whole number of seats the ring can hold, else the bundled value stands.
  const auto it = config.find("bucketSize");
  if (it == config.end() || !it->is_number_integer()) return;
  const std::int64_t n = it->get<std::int64_t>();
  if (n > 1 && n <= DysonRing::kMaxBucketSize) server_bucket_size_ = static_cast<std::int32_t>(n);
  else log::Warn(kOwner, "server bucket size out of range; the bundled one stands");
}

void DysonEventSystem::ReadCachedConfig() {
  const std::string& cached = Sys().state().ConfigJson();
  if (cached.empty()) return;
  const auto j = ParseJson(cached);
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "cached server configuration unreadable; the bundled ring and stars stand");
    return;
  }
  ReadBucketSize(*j);
  std::string error;
  if (auto r = j->find("ring"); r != j->end()) {
    if (auto ring = DysonWire::ReadRing(*r, &error)) ring_ = *ring;
    else log::Warn(kOwner, "cached ring unreadable: " + error);
  }
  if (auto p = j->find("planets"); p != j->end()) {
    if (auto planets = DysonWire::ReadPlanets(*p, &error)) planets_ = *planets;
    else log::Warn(kOwner, "cached stars unreadable: " + error);
  }
}

void DysonEventSystem::Track(const std::string& name, const std::vector<AnalyticsValue>& values) {
  if (GameAnalytics* a = GameAnalytics::Current()) a->ModeEvent(name, Sys().state().LastJoinedKey(), values);
}

// Sends a report that also asks for a column. A false return means nothing went out and done will
// not be called. After a true return done waits for the answer, and a throttled answer delays it
// until the claim has been sent again or the session is reset.
bool DysonEventSystem::ClaimColumn(const std::string& side, std::function<void(const DysonClaimOutcome&)> done) {
  if (expand_in_flight_ || (side != "left" && side != "right")) return false;
  const Json members = DysonClient::ReportMembers(economy_.drained ? economy_.drained() : 0, Rate(), side);
  // Raised before the send, so that an answer delivered during SubmitNow can lower it without
  // being overwritten afterwards.
  expand_in_flight_ = true;
  const bool sent = Sys().SubmitNow(
      members, InEvent() || Sys().IsBoardOpen(),
      [this, alive = Alive(), side, done = std::move(done)](const BoardReply& r) {
        if (!alive.lock()) return;
        // Returns before the flag is lowered and before done is called: other claims stay blocked,
        // and TickJoined takes over from held_claim_.
        if (!r.answer.success && r.answer.throttled) {
          held_claim_ = HeldClaim{side, done};  // still in flight: sent again after the wait
          return;
        }
        expand_in_flight_ = false;
        DysonClaimOutcome o;
        o.side = side;
        // A failed answer, or one without a readable claim, leaves the outcome with only its side
        // set; done still hears it.
        if (r.answer.success)
          if (const auto x = DysonClient::Read(r.body, nullptr); x && x->claim) o = *x->claim;
        if (o.granted) {
          Track("dyson_column_claimed", {o.side, Int32(seat_.claim_l),
                                         Int32(seat_.claim_r)});
          BoardDataReceived.Emit(nullptr);
        }
        // Checked before done, so the caller finds the seen star already up to date.
        CheckPlanet();
        if (done) done(o);
      });
  if (!sent) expand_in_flight_ = false;
  return sent;
}

// Adds up the other members from their server seats and counts the player once, at the higher of
// the server's and the local figure. With others at 300 and 200, the server's own figure at 90 and
// the local one at 120, the total is 620.
double DysonEventSystem::BucketDrained() const {
  const std::string uid = Sys().Uid();
  const std::string& key = Sys().state().LastJoinedKey();
  const std::int64_t now = Sys().Now();
  const std::int64_t end = key.empty() ? 0 : Sys().EndsAtFor(key);
  double total = 0;
  for (const auto& [id, s] : seats_)
    if (id != uid) total += s.DrainedAt(now, end);
  double own = seat_known_ ? seat_.DrainedAt(now, end) : 0;
  if (economy_.drained) own = std::max(own, economy_.drained());
  return total + own;
}

// The local estimate may run ahead of the server's star but cannot pull the result below it.
std::int32_t DysonEventSystem::Planet() const {
  return std::max(server_planet_, DysonRing::PlanetAt(planets_, BucketDrained()));
}

std::int32_t DysonEventSystem::SeenPlanet() const { return economy_.planet_seen ? economy_.planet_seen() : planet_seen_; }

void DysonEventSystem::SetSeenPlanet(std::int32_t p) {
  if (economy_.set_planet_seen) economy_.set_planet_seen(p);
  else planet_seen_ = p;
}

// Waits for the board, since the total is incomplete without the other members' seats. The seen
// star is stored before the signal goes out, so a listener that leads back here does not announce
// it twice. Going from seen star 2 to star 5 gives one completion, naming star 4 as completed and
// 5 as the new one.
void DysonEventSystem::CheckPlanet() {
  if (!Sys().BoardLoaded()) return;
  const std::int32_t planet = Planet();
  const std::int32_t seen = SeenPlanet();
  if (seen < 1) {
    // The star of the first answer is adopted without a completion.
    SetSeenPlanet(planet);
  } else if (planet > seen) {
    SetSeenPlanet(planet);
    // A jump over several stars is one completion, of the last one passed.
    const DysonPlanetCompletion done{planet - 1, planet, Sys().CurrentRank()};
    Track("dyson_planet_completed", {done.CompletedPlanet, done.Rank});
    PlanetCompleted.Emit(done);
  } else {
    return;
  }
  StateChanged.Emit();
}

std::int32_t DysonEventSystem::ResultPlanet(const std::string& key) const {
  if (auto it = result_planets_.find(key); it != result_planets_.end()) return it->second;
  // Not told: the star this client last knew for the window it played, else the first.
  return !key.empty() && key == Sys().state().LastJoinedKey() ? Planet() : 1;
}

// A member with a board row but no known seat is still listed, with the default seat record.
std::vector<DysonMember> DysonEventSystem::Others() const {
  return OthersAs<DysonMember>([this](DysonMember& m, const RowRecord& r) {
    m.cells = r.stage;
    if (auto it = seats_.find(r.user_id); it != seats_.end()) m.seat = it->second;
  });
}

}  // namespace orv::events
