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

}  // namespace

ExoplanetEventSystem::ExoplanetEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                                           ExoplanetEconomyPort economy, ExoplanetHost host)
    : IdleEventSystem(events, std::move(sources), std::move(host),
                      {EventModeId::Exoplanet, ExoplanetSavedKeys::kRecord, kIgnoreUnlockPref, kEntrySeconds,
                       EventModeId::Gates}),
      economy_(std::move(economy)),
      rewards_(this->sources().grants) {
  Start(state, rewards_.registry());
  // The mode's members of the player's row are read before the framework applies the answer;
  // they reach the run once the joined key is the framework's.
  system().on_player = [this](const PlayerRecord&) {
    if (!answer_row_) return;
    const auto [key, row] = std::move(*answer_row_);
    answer_row_.reset();
    if (row.joined && key == system().state().JoinedKey() && economy_.server_row) economy_.server_row(key, row);
  };
}

ExoplanetEventSystem::~ExoplanetEventSystem() = default;

void ExoplanetEventSystem::AddModeHooks(ClientMode& m) {
  m.stage = [this] { return PlanetsBuilt(); };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "seat") return own_.seat;
    if (name == "orbits") return Orbits();
    if (name == "planets") return PlanetsBuilt();
    return 0;
  };
  m.report_members = [this](Json& body) { ExoplanetWire::PutSubmitOrbits(body, Orbits()); };
  // The report stays due until the server echoes the live orbits and planets. It keeps the most
  // of each reported (a prestige clears the built planets): fewer are no news.
  m.report_news = [this] {
    return server_orbits_ >= 0 && (server_orbits_ < Orbits() || server_planets_ < PlanetsBuilt());
  };
  m.read_answer = [this](const Json& answer, bool overtaken) { ReadAnswer(answer, overtaken); };
}

void ExoplanetEventSystem::ResetSession() {
  own_ = {};
  answer_row_.reset();
  server_orbits_ = server_planets_ = -1;
  systems_.clear();
  IdleEventSystem::ResetSession();
}

// --- answers ---

void ExoplanetEventSystem::ReadAnswer(const Json& answer, bool overtaken) {
  answer_row_.reset();
  std::string key = Sys().Window().Key;
  if (auto w = answer.find("window"); w != answer.end() && w->is_object())
    if (auto k = w->find("key"); k != w->end() && k->is_string()) key = k->get<std::string>();
  // An overtaken answer's row holds older orbits and planets: the report's stand.
  if (auto p = answer.find("player"); p != answer.end() && p->is_object() && !overtaken) {
    const auto sys = SystemOf(*p);
    if (!sys) {
      log::Warn(kOwner, "an answer's player row names no readable system; it is ignored");
    } else {
      ExoplanetPlayerRow row;
      auto joined = p->find("joined");
      row.joined = joined != p->end() && joined->is_boolean() && joined->get<bool>();
      row.seat = sys->seat;
      row.orbits = sys->orbits;
      row.planets = static_cast<std::int32_t>(IntMemberIn(*p, Descriptor().stage_member, 0, kMaxOrbits, 0));
      row.joined_at = IntMemberIn(*p, "joinedAt", 0, std::numeric_limits<std::int64_t>::max(), 0);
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
  return OthersAs<ExoplanetMember>([this](ExoplanetMember& m, const RowRecord& r) {
    m.planets = r.stage;
    if (auto it = systems_.find(r.user_id); it != systems_.end()) m.system = it->second;
  });
}

std::vector<ExoplanetMember> ExoplanetEventSystem::Members() const {
  std::vector<ExoplanetMember> out = Others();
  if (!Sys().BoardLoaded()) return out;
  const std::string uid = Sys().Uid();
  ExoplanetMember own;
  own.own = true;
  own.user_id = uid;
  own.name = ui::StripRichText(Sys().DisplayName());
  own.country_code = Sys().CountryCode();
  own.system = own_;
  // The player's place is the server's: its row's points, not the live figure a report may not
  // have carried yet (nor one the server bounded).
  bool found = false;
  for (const RowRecord& r : Sys().Board())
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

std::vector<RankBand> ExoplanetEventSystem::FallbackBands() const {
  return preview_bands_.empty() ? IdleEventSystem::FallbackBands() : preview_bands_;
}

}  // namespace orv::events
