#include "game/events/exoplanet/exoplanet_event_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/rich_text.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "ExoplanetEvent";

const ModeDescriptor& Descriptor() { return ModeDescriptors::Of(EventModeId::Exoplanet); }

// An integer member bounded to [lo, hi]; the fallback when it is absent or not an integer.
std::int64_t IntIn(const Json& o, const char* name, std::int64_t lo, std::int64_t hi, std::int64_t fallback) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number_integer()) return fallback;
  return std::clamp<std::int64_t>(it->get<std::int64_t>(), lo, hi);
}

// A system of a row or of the player: the seat and the open orbits, none when either is not an
// integer in its range (a seat of -1 is a member not seated yet).
std::optional<ExoplanetSeatRecord> SystemOf(const Json& row) {
  std::string error;
  auto s = ExoplanetWire::ReadSeat(row, &error);
  if (!s || s->seat < -1 || s->seat >= ExoplanetEventSystem::kMaxSeats || s->orbits < 0 ||
      s->orbits > ExoplanetEventSystem::kMaxOrbits)
    return std::nullopt;
  return s;
}

// The bands of a server configuration ("rankRewards"), bounded like the schedule file's.
std::vector<RankBand> BandsOf(const Json& config) {
  std::vector<RankBand> out;
  auto list = config.find("rankRewards");
  if (list == config.end() || !list->is_array()) return out;
  for (const Json& b : *list) {
    if (!b.is_object() || out.size() >= 32) break;
    RankBand band;
    if (auto id = b.find("id"); id != b.end() && id->is_string()) band.id = id->get<std::string>();
    band.rank = static_cast<std::int32_t>(IntIn(b, "rank", 0, 1'000'000, 0));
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

ExoplanetEventSystem::ExoplanetEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                                           ExoplanetEconomyPort economy, ExoplanetHost host)
    : events_(events),
      sources_(std::move(sources)),
      economy_(std::move(economy)),
      host_(std::move(host)),
      rewards_(sources_.grants) {
  system_ = std::make_unique<EventSystem>(Mode(), events, state, EventClient(Descriptor(), sources_.functions),
                                          rewards_.registry(), sources_.clock, sources_.identity);
  system_->on_state_changed = [this] { StateChanged.Emit(); };
  system_->on_board = [this](const BoardAnswer& a) { BoardDataReceived.Emit(&a); };
  // The mode's members of the player's row are read before the framework applies the answer;
  // they reach the run once the joined key is the framework's.
  system_->on_player = [this](const PlayerRecord&) {
    if (!answer_row_) return;
    const auto [key, row] = std::move(*answer_row_);
    answer_row_.reset();
    if (row.joined && key == system_->state().JoinedKey() && economy_.server_row) economy_.server_row(key, row);
  };
}

ExoplanetEventSystem::~ExoplanetEventSystem() = default;

ClientMode ExoplanetEventSystem::Mode() {
  ClientMode m;
  m.server = &Descriptor();
  m.save_key = ExoplanetSavedKeys::kRecord;
  // Every 60 s, every 20 s in the last five minutes; a report instead of a board read, or a
  // forced one, 10 s after the last.
  m.spacing = {60, 20, 300, 10};
  m.final_report_seconds = 15;
  m.unlocked = [this] { return IsUnlocked(); };
  // Whole points: a score's Value() rounds, so 100.7 would be reported as 101.
  m.live_score = [this] {
    if (!economy_.score) return EventScore::None();
    const EventScore s = economy_.score();
    return s.HasScore() ? EventScore::FromValue(std::floor(s.ToBigDouble().ToDouble())) : s;
  };
  m.stage = [this] { return PlanetsBuilt(); };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.leave = [this] {
    if (economy_.leave) economy_.leave();
  };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "seat") return own_.seat;
    if (name == "orbits") return Orbits();
    if (name == "planets") return PlanetsBuilt();
    return 0;
  };
  m.report_members = [this](Json& body) { ExoplanetWire::PutSubmitOrbits(body, Orbits()); };
  // The report stays due until the server echoes the live orbits and planets.
  m.report_news = [this] {
    return server_orbits_ >= 0 && (server_orbits_ != Orbits() || server_planets_ != PlanetsBuilt());
  };
  m.read_answer = [this](const Json& answer) { ReadAnswer(answer); };
  return m;
}

bool ExoplanetEventSystem::IsUnlocked() const {
  if (sources_.ignore_unlock ? sources_.ignore_unlock() : Prefs().GetInt(kIgnoreUnlockPref, 0) != 0) return true;
  if (sources_.show_everything && sources_.show_everything()) return true;
  const std::int32_t done = sources_.planets_completed ? sources_.planets_completed() : 0;
  return done >= PlanetsToUnlock();
}

std::int32_t ExoplanetEventSystem::PlanetsToUnlock() const {
  if (remote_unlock_) return *remote_unlock_;
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return sources_.planets_to_unlock;
}

bool ExoplanetEventSystem::IsButtonVisible() const {
  return system_->Enabled() && (system_->Window().IsActive || InEvent());
}

bool ExoplanetEventSystem::JoinOpen() const {
  return system_->Enabled() && system_->Window().JoinOpen(system_->Now());
}

// --- life cycle ---

void ExoplanetEventSystem::Init() {
  system_->RefreshLocalState();
  if (!InEvent() && economy_.away) economy_.away(true);
  StateChanged.Emit();
}

void ExoplanetEventSystem::Join(EventSystem::BoardDone done) {
  system_->Join([alive = std::weak_ptr<int>(alive_), done = std::move(done)](const BoardReply& r) {
    if (!alive.lock()) return;
    if (done) done(r);
  });
}

bool ExoplanetEventSystem::TryEnter() {
  if (InEvent() || (host_.can_enter && !host_.can_enter())) return false;
  if (!system_->TryEnter()) return false;
  StateChanged.Emit();
  return true;
}

bool ExoplanetEventSystem::Enter(const std::string& key) {
  if (economy_.enter) economy_.enter(key);
  if (host_.enter_scene) host_.enter_scene();
  if (economy_.away) economy_.away(false);
  end_handled_key_.clear();
  next_board_refresh_ = Real() + std::max(0.0, sources_.entry_seconds);
  return true;
}

void ExoplanetEventSystem::Leave() {
  if (!InEvent()) return;
  system_->Leave("leave");
  if (host_.exit_scene) host_.exit_scene();
  StateChanged.Emit();
}

void ExoplanetEventSystem::Tick(float dt) {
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

void ExoplanetEventSystem::TickOutside() {
  if (!system_->Enabled()) return;
  system_->TrySubmitLive(false);
  system_->Tick();
}

void ExoplanetEventSystem::OnAppPause(bool paused) {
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

void ExoplanetEventSystem::OnScreenClosing() {
  if (economy_.away) economy_.away(true);
  FlushReport();
}

void ExoplanetEventSystem::ResetSession() {
  own_ = {};
  answer_row_.reset();
  server_orbits_ = server_planets_ = -1;
  systems_.clear();
  next_board_refresh_ = next_exit_attempt_ = 0;
  end_handled_key_.clear();
  system_->ResetSession();
}

void ExoplanetEventSystem::ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
  remote_unlock_ = planets_to_unlock && *planets_to_unlock >= 0 ? planets_to_unlock : std::nullopt;
  StateChanged.Emit();
}

// --- answers ---

void ExoplanetEventSystem::ReadAnswer(const Json& answer) {
  answer_row_.reset();
  std::string key = system_->Window().Key;
  if (auto w = answer.find("window"); w != answer.end() && w->is_object())
    if (auto k = w->find("key"); k != w->end() && k->is_string()) key = k->get<std::string>();
  if (auto p = answer.find("player"); p != answer.end() && p->is_object()) {
    const auto sys = SystemOf(*p);
    if (!sys) {
      log::Warn(kOwner, "an answer's player row names no readable system; it is ignored");
    } else {
      ExoplanetPlayerRow row;
      auto joined = p->find("joined");
      row.joined = joined != p->end() && joined->is_boolean() && joined->get<bool>();
      row.seat = sys->seat;
      row.orbits = sys->orbits;
      row.planets = static_cast<std::int32_t>(IntIn(*p, Descriptor().stage_member, 0, kMaxOrbits, 0));
      row.joined_at = IntIn(*p, "joinedAt", 0, std::numeric_limits<std::int64_t>::max(), 0);
      if (auto pts = p->find("points"); pts != p->end() && pts->is_number()) {
        const double v = pts->get<double>();
        row.points = std::isfinite(v) && v > 0 ? v : 0;
      }
      // Only the joined window's row speaks of the run the player plays.
      if (row.joined && !key.empty()) {
        own_ = *sys;
        server_orbits_ = row.orbits;
        server_planets_ = row.planets;
        answer_row_.emplace(key, row);
      }
    }
  }
  if (auto b = answer.find("bucket"); b != answer.end() && b->is_array() && answer.value("bucketIncluded", false)) {
    std::map<std::string, ExoplanetSeatRecord> systems;
    for (const Json& row : *b) {
      if (!row.is_object()) continue;
      auto id = row.find("userId");
      if (id == row.end() || !id->is_string()) continue;
      // A row without a readable system is drawn unseated rather than dropping the board.
      systems[id->get<std::string>()] = SystemOf(row).value_or(ExoplanetSeatRecord{});
    }
    systems_ = std::move(systems);
  }
}

std::vector<ExoplanetMember> ExoplanetEventSystem::Others() const {
  std::vector<ExoplanetMember> out;
  const std::string uid = system_->Uid();
  for (const RowRecord& r : system_->Board()) {
    if (r.user_id == uid) continue;
    ExoplanetMember m;
    m.user_id = r.user_id;
    m.name = ui::StripRichText(r.player_name);
    m.country_code = r.country_code;
    m.points = r.best.HasScore() ? r.best.Value() : 0;
    m.planets = r.stage;
    m.rank = r.rank;
    m.joined_at = r.joined_at;
    if (auto it = systems_.find(r.user_id); it != systems_.end()) m.system = it->second;
    out.push_back(std::move(m));
  }
  std::sort(out.begin(), out.end(), [](const ExoplanetMember& a, const ExoplanetMember& b) {
    if (a.points != b.points) return a.points > b.points;
    if (a.joined_at != b.joined_at) return a.joined_at < b.joined_at;
    return a.user_id < b.user_id;
  });
  return out;
}

std::vector<ExoplanetMember> ExoplanetEventSystem::Members() const {
  std::vector<ExoplanetMember> out = Others();
  if (!system_->BoardLoaded()) return out;
  const std::string uid = system_->Uid();
  ExoplanetMember own;
  own.own = true;
  own.user_id = uid;
  own.name = ui::StripRichText(system_->DisplayName());
  own.country_code = system_->CountryCode();
  own.system = own_;
  // The player's place is the server's: its row's points, not the live figure a report may not
  // have carried yet (nor one the server bounded).
  bool found = false;
  for (const RowRecord& r : system_->Board())
    if (r.user_id == uid) {
      own.points = r.best.HasScore() ? r.best.Value() : 0;
      own.planets = r.stage;
      own.joined_at = r.joined_at;
      own.name = ui::StripRichText(r.player_name);
      found = true;
    }
  if (!found) return out;
  // A tie places the player below the others, as the framework ranks.
  auto at = std::find_if(out.begin(), out.end(), [&](const ExoplanetMember& m) { return m.points < own.points; });
  out.insert(at, std::move(own));
  for (std::size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<std::int32_t>(i + 1);
  return out;
}

std::vector<RankBand> ExoplanetEventSystem::RankBands() const {
  const std::string& cached = const_cast<EventSystem&>(*system_).state().ConfigJson();
  if (!cached.empty())
    if (auto j = ParseJson(cached); j && j->is_object()) {
      auto bands = BandsOf(*j);
      if (!bands.empty()) return bands;
    }
  if (!preview_bands_.empty()) return preview_bands_;
  return events_.Of(EventModeId::Exoplanet).bands;
}

}  // namespace orv::events
