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

std::int32_t Int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

const ModeDescriptor& Descriptor() { return ModeDescriptors::Of(EventModeId::Dyson); }

// The bands of a server configuration ("rankRewards"), bounded like the schedule file's.
std::vector<RankBand> BandsOf(const Json& config) {
  std::vector<RankBand> out;
  auto list = config.find("rankRewards");
  if (list == config.end() || !list->is_array()) return out;
  for (const Json& b : *list) {
    if (!b.is_object() || out.size() >= 32) break;
    RankBand band;
    band.id = b.value("id", std::string());
    if (auto r = b.find("rank"); r != b.end() && r->is_number_integer())
      band.rank = static_cast<std::int32_t>(std::clamp<std::int64_t>(r->get<std::int64_t>(), 0, 1'000'000));
    if (auto p = b.find("toPercent"); p != b.end() && p->is_number())
      band.to_percent = static_cast<float>(std::clamp(p->get<double>(), 0.0, 100.0));
    if (auto rw = b.find("rewards"); rw != b.end() && rw->is_array())
      for (const Json& r : *rw) {
        if (!r.is_object() || band.rewards.size() >= kMaxRewardsPerBand) break;
        auto t = r.find("type");
        auto a = r.find("amount");
        if (t == r.end() || !t->is_string() || a == r.end() || !a->is_number_integer()) continue;
        band.rewards.push_back(
            {t->get<std::string>(),
             static_cast<std::int32_t>(std::clamp<std::int64_t>(a->get<std::int64_t>(), 0, kMaxRewardAmount))});
      }
    out.push_back(std::move(band));
  }
  return out;
}

}  // namespace

DysonEventSystem::DysonEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                                   DysonEconomyPort economy, DysonHost host)
    : events_(events),
      sources_(std::move(sources)),
      economy_(std::move(economy)),
      host_(std::move(host)),
      rewards_(sources_.grants),
      ring_(events.dyson_ring),
      planets_(events.dyson_planets) {
  system_ = std::make_unique<EventSystem>(Mode(), events_, state, EventClient(Descriptor(), sources_.functions),
                                          rewards_.registry(), sources_.clock, sources_.identity);
  system_->on_state_changed = [this] { StateChanged.Emit(); };
  system_->on_board = [this](const BoardAnswer& a) { BoardDataReceived.Emit(&a); };
  ReadCachedConfig();
}

DysonEventSystem::~DysonEventSystem() = default;

ClientMode DysonEventSystem::Mode() {
  ClientMode m;
  m.server = &Descriptor();
  m.save_key = DysonSavedKeys::kRecord;
  // Every 60 s, every 20 s in the last five minutes; a report instead of a board read, or a
  // forced one, 10 s after the last (a forced one held back stays unsent and goes after).
  m.spacing = {60, 20, 300, 10};
  m.final_report_seconds = 15;
  m.unlocked = [this] { return IsUnlocked(); };
  // Whole points: a score's Value() rounds, so 100.7 would be reported as 101.
  m.live_score = [this] {
    if (!economy_.score) return EventScore::None();
    const EventScore s = economy_.score();
    return s.HasScore() ? EventScore::FromValue(std::floor(s.ToBigDouble().ToDouble())) : s;
  };
  m.stage = [this] { return Cells(); };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.leave = [this] {
    if (economy_.leave) economy_.leave();
  };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "seat") return seat_.seat;
    if (name == "cells") return Cells();
    if (name == "planet") return Planet();
    return 0;
  };
  m.report_members = [this](Json& body) {
    const Json own = DysonClient::ReportMembers(economy_.drained ? economy_.drained() : 0, Rate(), "");
    for (auto it = own.begin(); it != own.end(); ++it) body[it.key()] = it.value();
  };
  // The server's row says what it holds: a new rate or cell count is news for the ring.
  m.report_news = [this] {
    return server_cells_ >= 0 && (Cells() != server_cells_ || std::abs(Rate() - seat_.rate) > 1e-9);
  };
  m.read_answer = [this](const Json& answer) { ReadAnswer(answer); };
  return m;
}

bool DysonEventSystem::IsUnlocked() const {
  if (sources_.ignore_unlock ? sources_.ignore_unlock() : Prefs().GetInt(kIgnoreUnlockPref, 0) != 0) return true;
  if (sources_.show_everything && sources_.show_everything()) return true;
  const std::int32_t done = sources_.planets_completed ? sources_.planets_completed() : 0;
  return done >= PlanetsToUnlock();
}

std::int32_t DysonEventSystem::PlanetsToUnlock() const {
  if (remote_unlock_) return *remote_unlock_;
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return sources_.planets_to_unlock;
}

bool DysonEventSystem::IsButtonVisible() const {
  return system_->Enabled() && (system_->Window().IsActive || InEvent());
}

bool DysonEventSystem::JoinOpen() const {
  return system_->Enabled() && system_->Window().JoinOpen(system_->Now());
}

// --- life cycle ---

void DysonEventSystem::Init() {
  system_->RefreshLocalState();
  if (!InEvent() && economy_.away) economy_.away(true);
  StateChanged.Emit();
}

void DysonEventSystem::Join(EventSystem::BoardDone done) {
  system_->Join([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)](const BoardReply& r) {
    if (!alive.lock()) return;
    if (done) done(r);
  });
}

bool DysonEventSystem::TryEnter() {
  if (InEvent() || (host_.can_enter && !host_.can_enter())) return false;
  if (!system_->TryEnter()) return false;
  StateChanged.Emit();
  return true;
}

bool DysonEventSystem::Enter(const std::string& key) {
  if (economy_.enter) economy_.enter(key);
  if (host_.enter_scene) host_.enter_scene();
  if (economy_.away) economy_.away(false);
  end_handled_key_.clear();
  // The first board refresh waits for the entry zoom.
  next_board_refresh_ = Real() + kEntryZoomSeconds;
  return true;
}

void DysonEventSystem::Leave() {
  if (!InEvent()) return;
  system_->Leave("leave");
  if (host_.exit_scene) host_.exit_scene();
  StateChanged.Emit();
}

void DysonEventSystem::Tick(float dt) {
  if (!InEvent()) return;
  if (!(host_.paused && host_.paused()) && economy_.tick) economy_.tick(dt);
  const EventWindow w = system_->Window();
  if (w.IsActive && system_->IsJoined()) {
    system_->TrySubmitLive(false);
    system_->Tick();
    if (Real() >= next_board_refresh_ && !system_->SubmitInFlight()) {
      next_board_refresh_ = Real() + kBoardRefreshSeconds;
      system_->OpenBoard(nullptr, true);
    }
    if (economy_.wanted_column && !expand_in_flight_) {
      const std::string side = economy_.wanted_column();
      if (!side.empty()) ClaimColumn(side);
    }
    CheckPlanet();
    return;
  }
  // The window ended (or moved on) inside: its final report once, then out, retried each second
  // while the scene's popups close.
  const std::string key = system_->state().LastJoinedKey();
  if (end_handled_key_ != key) {
    end_handled_key_ = key;
    system_->Leave("time_up");
  }
  system_->Tick();
  if (Real() >= next_exit_attempt_) {
    next_exit_attempt_ = Real() + kExitRetrySeconds;
    if (host_.exit_scene) host_.exit_scene();
    system_->RefreshLocalState();
    StateChanged.Emit();
  }
}

void DysonEventSystem::TickOutside() {
  if (!system_->Enabled()) return;
  system_->TrySubmitLive(false);
  system_->Tick();
}

void DysonEventSystem::OnAppPause(bool paused) {
  if (!InEvent()) return;
  if (paused) {
    if (economy_.away) economy_.away(true);
    FlushReport();
    system_->state().Save();
  } else {
    if (economy_.away) economy_.away(false);
    next_board_refresh_ = 0;
  }
}

void DysonEventSystem::OnScreenClosing() {
  if (economy_.away) economy_.away(true);
  FlushReport();
}

void DysonEventSystem::ResetSession() {
  seat_ = {};
  seat_known_ = false;
  server_cells_ = -1;
  seats_.clear();
  server_planet_ = 1;
  planet_seen_ = 0;
  expand_in_flight_ = false;
  next_board_refresh_ = next_exit_attempt_ = 0;
  end_handled_key_.clear();
  ring_ = events_.dyson_ring;
  planets_ = events_.dyson_planets;
  system_->ResetSession();
  ReadCachedConfig();
}

void DysonEventSystem::ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
  remote_unlock_ = planets_to_unlock && *planets_to_unlock >= 0 ? planets_to_unlock : std::nullopt;
  StateChanged.Emit();
}

// --- answers ---

void DysonEventSystem::ReadAnswer(const Json& answer) {
  // An owed result names the star its bucket reached beside the framework's members.
  if (auto r = answer.find("pendingResult"); r != answer.end() && r->is_object()) {
    const auto key = r->find("key");
    if (const auto star = DysonWire::ReadResultPlanet(*r, nullptr); star && key != r->end() && key->is_string()) {
      if (result_planets_.size() >= 8) result_planets_.clear();
      result_planets_[key->get<std::string>()] = std::clamp(*star, 1, DysonRing::kMaxPlanet);
    }
  }
  std::string error;
  const auto x = DysonClient::Read(answer, &error);
  if (!x) {
    log::Warn(kOwner, "answer without readable ring members: " + error);
    return;
  }
  if (x->ring) ring_ = *x->ring;
  if (x->planets) planets_ = *x->planets;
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
    if (economy_.server_seat) {
      const std::string& key = system_->state().LastJoinedKey();
      economy_.server_seat(seat_, seat_.DrainedAt(system_->Now(), key.empty() ? 0 : system_->EndsAtFor(key)));
    }
  }
  if (x->rows) seats_ = x->seats;
}

void DysonEventSystem::ReadCachedConfig() {
  const std::string& cached = system_->state().ConfigJson();
  if (cached.empty()) return;
  const auto j = ParseJson(cached);
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "cached server configuration unreadable; the bundled ring and stars stand");
    return;
  }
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
  if (GameAnalytics* a = GameAnalytics::Current()) a->ModeEvent(name, system_->state().LastJoinedKey(), values);
}

bool DysonEventSystem::ClaimColumn(const std::string& side, std::function<void(const DysonClaimOutcome&)> done) {
  if (expand_in_flight_ || (side != "left" && side != "right")) return false;
  const Json members = DysonClient::ReportMembers(economy_.drained ? economy_.drained() : 0, Rate(), side);
  expand_in_flight_ = true;
  const bool sent = system_->SubmitNow(
      members, InEvent() || system_->IsBoardOpen(),
      [this, alive = std::weak_ptr<int>(alive_), side, done = std::move(done)](const BoardReply& r) {
        if (!alive.lock()) return;
        expand_in_flight_ = false;
        DysonClaimOutcome o;
        o.side = side;
        if (r.answer.success)
          if (const auto x = DysonClient::Read(r.body, nullptr); x && x->claim) o = *x->claim;
        if (o.granted) {
          Track("dyson_column_claimed", {o.side, Int32(seat_.claim_l),
                                         Int32(seat_.claim_r)});
          BoardDataReceived.Emit(nullptr);
        }
        CheckPlanet();
        if (done) done(o);
      });
  if (!sent) expand_in_flight_ = false;
  return sent;
}

double DysonEventSystem::BucketDrained() const {
  const std::string uid = system_->Uid();
  const std::string& key = system_->state().LastJoinedKey();
  const std::int64_t now = system_->Now();
  const std::int64_t end = key.empty() ? 0 : system_->EndsAtFor(key);
  double total = 0;
  for (const auto& [id, s] : seats_)
    if (id != uid) total += s.DrainedAt(now, end);
  double own = seat_known_ ? seat_.DrainedAt(now, end) : 0;
  if (economy_.drained) own = std::max(own, economy_.drained());
  return total + own;
}

std::int32_t DysonEventSystem::Planet() const {
  return std::max(server_planet_, DysonRing::PlanetAt(planets_, BucketDrained()));
}

std::int32_t DysonEventSystem::SeenPlanet() const { return economy_.planet_seen ? economy_.planet_seen() : planet_seen_; }

void DysonEventSystem::SetSeenPlanet(std::int32_t p) {
  if (economy_.set_planet_seen) economy_.set_planet_seen(p);
  else planet_seen_ = p;
}

void DysonEventSystem::CheckPlanet() {
  if (!system_->BoardLoaded()) return;
  const std::int32_t planet = Planet();
  const std::int32_t seen = SeenPlanet();
  if (seen < 1) {
    // The star of the first answer is adopted without a completion.
    SetSeenPlanet(planet);
  } else if (planet > seen) {
    SetSeenPlanet(planet);
    // A jump over several stars is one completion, of the last one passed.
    const DysonPlanetCompletion done{planet - 1, planet, system_->CurrentRank()};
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
  return !key.empty() && key == system_->state().LastJoinedKey() ? Planet() : 1;
}

std::vector<DysonMember> DysonEventSystem::Others() const {
  std::vector<DysonMember> out;
  const std::string uid = system_->Uid();
  for (const RowRecord& r : system_->Board()) {
    if (r.user_id == uid) continue;
    DysonMember m;
    m.user_id = r.user_id;
    m.name = ui::StripRichText(r.player_name);
    m.country_code = r.country_code;
    m.points = r.best.HasScore() ? r.best.Value() : 0;
    m.cells = r.stage;
    m.rank = r.rank;
    m.joined_at = r.joined_at;
    if (auto it = seats_.find(r.user_id); it != seats_.end()) m.seat = it->second;
    out.push_back(std::move(m));
  }
  std::sort(out.begin(), out.end(), [](const DysonMember& a, const DysonMember& b) {
    if (a.points != b.points) return a.points > b.points;
    if (a.joined_at != b.joined_at) return a.joined_at < b.joined_at;
    return a.user_id < b.user_id;
  });
  return out;
}

std::vector<RankBand> DysonEventSystem::RankBands() const {
  const std::string& cached = const_cast<EventSystem&>(*system_).state().ConfigJson();
  if (!cached.empty())
    if (auto j = ParseJson(cached); j && j->is_object()) {
      auto bands = BandsOf(*j);
      if (!bands.empty()) return bands;
    }
  return events_.Of(EventModeId::Dyson).bands;
}

}  // namespace orv::events
