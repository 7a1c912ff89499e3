/*
 * Turns the text of the event schedule into an EventsConfig, and a configuration back into the
 * JSON and version string of one mode. ParseEventsConfig starts from Defaults, so a member the
 * text lacks keeps its built-in value, and passes one Reader through ReadMode and ReadDysonRing.
 * That Reader latches the first failure; reading may go on after it, but the half-filled
 * configuration is then dropped whole. Modes are looked up through ModeDescriptors, so their
 * registrations have to run before a call here, and a descriptor's dialect picks the shape of
 * rankRewards both on reading and on writing.
 */
#include "wire/events/events_config.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/platform/codec.h"
#include "wire/events/dyson_wire.h"

namespace orv::events {
namespace {

// Some refusal texts below spell these caps out as digits (64 bands, 16 rewards), so a changed cap
// needs its text changed too.
constexpr std::size_t kMaxBands = 64;
constexpr std::size_t kMaxRewards = kMaxRewardsPerBand;
constexpr std::size_t kMaxTypeBytes = 64;
constexpr std::int32_t kMaxAmount = kMaxRewardAmount;

// One Reader serves a whole parse. The methods that take a target leave it alone when the member
// is absent or refused, so the caller passes in the default and `ok` is the only sign of a
// failure.
struct Reader {
  std::string* error;
  bool ok = true;

  // Later failures leave the text alone, so the caller sees the earliest broken rule, such as
  // "dyson.ring.homeColumns must be between 1 and 64". A null `error` still clears `ok`.
  bool Fail(const std::string& what) {
    if (ok && error) *error = what;
    ok = false;
    return false;
  }
  // An integer member within [lo, hi]; absent keeps the value.
  void Int(const Json& o, const char* name, std::int32_t& v, std::int64_t lo, std::int64_t hi, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (!it->is_number_integer()) return void(Fail(at + "." + name + " must be an integer"));
    const auto x = it->get<std::int64_t>();
    // Compared at 64 bits, before the narrowing: a bucketSize of 4294967298 is refused here, where
    // a copy cut to 32 bits would read as 2 and pass.
    if (x < lo || x > hi)
      return void(Fail(at + "." + name + " must be between " + std::to_string(lo) + " and " + std::to_string(hi)));
    v = static_cast<std::int32_t>(x);
  }
  void Bool(const Json& o, const char* name, bool& v, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (!it->is_boolean()) return void(Fail(at + "." + name + " must be true or false"));
    v = it->get<bool>();
  }
  void Text(const Json& o, const char* name, std::string& v, std::size_t max, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    // The type test has to come first, since get_ref throws on a value that is not a string.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max)
      return void(Fail(at + "." + name + " must be a text of at most " + std::to_string(max) + " bytes"));
    v = it->get<std::string>();
  }
  void Number(const Json& o, const char* name, double& v, double lo, double hi, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (!it->is_number()) return void(Fail(at + "." + name + " must be a number"));
    const double x = it->get<double>();
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(x >= lo && x <= hi)) return void(Fail(at + "." + name + " is out of range"));
    v = x;
  }
  // An absent member gives an empty list. After a failure the list may be incomplete; callers
  // store it all the same, because the failed Reader makes ParseEventsConfig return nothing.
  std::vector<Reward> Rewards(const Json& o, const std::string& at) {
    std::vector<Reward> out;
    auto it = o.find("rewards");
    if (it == o.end()) return out;
    if (!it->is_array() || it->size() > kMaxRewards) return Fail(at + ".rewards must be a list of at most 16"), out;
    for (const Json& r : *it) {
      if (!r.is_object()) return Fail(at + ".rewards holds a non-object"), out;
      Reward w;
      Text(r, "type", w.type, kMaxTypeBytes, at + ".rewards");
      Int(r, "amount", w.amount, 0, kMaxAmount, at + ".rewards");
      out.push_back(std::move(w));
    }
    return out;
  }
};

// Lays one mode's entry over the defaults already in `m`. A container of the wrong shape ends the
// method at once, while a refused number or text only marks `rd` and reading goes on; either way
// the whole text is refused. Members with other names are ignored.
void ReadMode(Reader& rd, const Json& o, const ModeDescriptor& d, ModeConfig& m) {
  const std::string at = d.name;
  if (!o.is_object()) return void(rd.Fail(at + " must be an object"));
  rd.Bool(o, "enabled", m.enabled, at);
  rd.Bool(o, "retired", m.retired, at);
  ScheduleParams& s = m.schedule;
  // Schedule values are kept as authored (clamped where they are used), within sane bounds.
  rd.Int(o, "startHourUtc", s.start_hour_utc, -1000, 1000, at);
  rd.Int(o, "durationHours", s.duration_hours, -100000, 100000, at);
  rd.Int(o, "joinCutoffMinutes", s.join_cutoff_minutes, -100000, 100000, at);
  rd.Int(o, "startIsoWeekdayUtc", s.start_weekday, -1000, 1000, at);
  rd.Bool(o, "rolling", s.rolling, at);
  rd.Text(o, "rollingAnchorDateUtc", s.rolling_anchor_date_utc, 32, at);
  if (auto it = o.find("weekdays"); it != o.end()) {
    if (!it->is_array() || it->size() > 14) return void(rd.Fail(at + ".weekdays must be a list of at most 14"));
    // A list in the file replaces the earlier days instead of adding to them, and an empty one
    // leaves none.
    s.weekdays.clear();
    for (const Json& v : *it) {
      if (!v.is_number_integer()) return void(rd.Fail(at + ".weekdays holds a non-integer"));
      // A day far out of range is clamped, not refused: 5000 is stored as 1000. Clamping at 64
      // bits keeps the cast to int from changing the value.
      s.weekdays.push_back(static_cast<int>(std::clamp<std::int64_t>(v.get<std::int64_t>(), -1000, 1000)));
    }
  }
  rd.Int(o, "bucketSize", m.bucket_size, 2, 1000, at);
  rd.Int(o, "graceSeconds", m.grace_seconds, 0, 300, at);
  rd.Int(o, "submitSpacingSeconds", m.submit_spacing_seconds, 0, 3600, at);
  rd.Int(o, "resultDays", m.result_days, 1, 365, at);
  // The same upper bound as the league keys of rankRewards below.
  rd.Int(o, "leagues", m.leagues, 1, 20, at);
  rd.Int(o, "promoteCount", m.promote_count, 0, 1000, at);
  rd.Int(o, "demoteCount", m.demote_count, 0, 1000, at);
  rd.Int(o, "maxLevelStep", m.max_level_step, 0, 100000, at);
  if (auto it = o.find("growth"); it != o.end()) {
    if (!it->is_object()) return void(rd.Fail(at + ".growth must be an object"));
    rd.Number(*it, "perHour", m.growth.per_hour, 0, 1e6, at + ".growth");
    rd.Number(*it, "slack", m.growth.slack, 0, 1e6, at + ".growth");
    rd.Number(*it, "firstSlack", m.growth.first_slack, 0, 1e6, at + ".growth");
    if (auto l = it->find("lines"); l != it->end()) {
      if (!l->is_array() || l->size() > GrowthCeiling::kMaxLines)
        return void(rd.Fail(at + ".growth.lines must be a list of up to 8 lines"));
      // The lines are replaced as a whole, so an empty list removes the built-in ones, while
      // perHour, slack and firstSlack each fall back on their own.
      m.growth.lines.clear();
      for (const Json& line : *l) {
        if (!line.is_object()) return void(rd.Fail(at + ".growth.lines must hold objects"));
        GrowthLine g;
        rd.Number(line, "start", g.start, 0, 1e6, at + ".growth.lines");
        rd.Number(line, "perHour", g.per_hour, 0, 1e6, at + ".growth.lines");
        m.growth.lines.push_back(g);
      }
    }
  }
  auto it = o.find("rankRewards");
  if (it == o.end()) return;
  if (d.dialect == WireDialect::Tournament) {
    if (!it->is_object() || it->size() > 20) return void(rd.Fail(at + ".rankRewards must map leagues to ranges"));
    m.league_rewards.clear();
    for (auto l = it->begin(); l != it->end(); ++l) {
      int league = 0;
      // sscanf alone would take "07" or "7x" as 7. Writing the number back and comparing it with
      // the key leaves each league exactly one spelling: "7" passes, "07" does not.
      if (std::sscanf(l.key().c_str(), "%d", &league) != 1 || league < 1 || league > 20 || std::to_string(league) != l.key())
        return void(rd.Fail(at + ".rankRewards: \"" + l.key() + "\" is no league number"));
      if (!l->is_array() || l->size() > kMaxBands) return void(rd.Fail(at + ".rankRewards." + l.key() + " must be a list"));
      // This creates the entry even when the list is empty, and ServerConfigJson then sends that
      // league with an empty list.
      auto& ranges = m.league_rewards[league];
      for (const Json& r : *l) {
        if (!r.is_object()) return void(rd.Fail(at + ".rankRewards holds a non-object"));
        RewardRange rr;
        rd.Int(r, "minRank", rr.min_rank, 1, 1000, at + ".rankRewards");
        rd.Int(r, "maxRank", rr.max_rank, 1, 1000, at + ".rankRewards");
        rr.rewards = rd.Rewards(r, at + ".rankRewards");
        ranges.push_back(std::move(rr));
      }
    }
    return;
  }
  if (!it->is_array() || it->size() > kMaxBands) return void(rd.Fail(at + ".rankRewards must be a list of at most 64"));
  m.bands.clear();
  for (const Json& b : *it) {
    if (!b.is_object()) return void(rd.Fail(at + ".rankRewards holds a non-object"));
    RankBand band;
    rd.Text(b, "id", band.id, 64, at + ".rankRewards");
    // A rank of 1 or more makes this an exact-rank band. With rank 0, RankBands::Ranges goes by
    // toPercent instead, and a band with neither covers no one.
    rd.Int(b, "rank", band.rank, 0, 1000, at + ".rankRewards");
    double pct = 0;
    rd.Number(b, "toPercent", pct, 0, 100, at + ".rankRewards");
    band.to_percent = static_cast<float>(pct);
    band.rewards = rd.Rewards(b, at + ".rankRewards");
    m.bands.push_back(std::move(band));
  }
}

// The ring and stars records, bounded so the server's ring arithmetic stays in range.
void ReadDysonRing(Reader& rd, const Json& o, EventsConfig& c) {
  // ReadMode has already refused a non-object under this same member, so there is no second
  // failure to report.
  if (!o.is_object()) return;
  const std::string at = "dyson";
  rd.Int(o, "claimSpacingMs", c.dyson_claim_spacing_ms, 0, 60'000, at);
  if (auto it = o.find("ring"); it != o.end()) {
    if (!it->is_object()) return void(rd.Fail(at + ".ring must be an object"));
    DysonRingParams& r = c.dyson_ring;
    rd.Int(*it, "homeColumns", r.home_columns, 1, 64, at + ".ring");
    rd.Int(*it, "gapColumns", r.gap_columns, 0, 64, at + ".ring");
    // Number reads doubles and these fields are floats, so copies carry them. They start from the
    // current values, which lets an absent member come back unchanged.
    double home = r.home_per_planet, gap = r.gap_per_planet;
    rd.Number(*it, "homePerPlanet", home, 0, 8, at + ".ring");
    rd.Number(*it, "gapPerPlanet", gap, 0, 8, at + ".ring");
    r.home_per_planet = static_cast<float>(home);
    r.gap_per_planet = static_cast<float>(gap);
  }
  if (auto it = o.find("planets"); it != o.end()) {
    if (!it->is_object()) return void(rd.Fail(at + ".planets must be an object"));
    DysonPlanetsParams& p = c.dyson_planets;
    rd.Number(*it, "firstEnergy", p.first_energy, 1, 1e15, at + ".planets");
    rd.Number(*it, "energyExponent", p.energy_exponent, 0.1, 10, at + ".planets");
    rd.Int(*it, "heightStepAfter", p.height_step_after, 0, 64, at + ".planets");
    if (auto h = it->find("heights"); h != it->end()) {
      if (!h->is_array() || h->empty() || h->size() > 256)
        return void(rd.Fail(at + ".planets.heights must be a list of 1 to 256 heights"));
      p.heights.clear();
      for (const Json& v : *h) {
        // The order matters: get throws on a value that is not a number, so the type test guards
        // the two range tests.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 64)
          return void(rd.Fail(at + ".planets.heights must hold integers from 1 to 64"));
        p.heights.push_back(static_cast<std::int32_t>(v.get<std::int64_t>()));
      }
    }
  }
}

Json RewardsJson(const std::vector<Reward>& rewards) {
  // Starts as an explicit array, because a default-made Json is null and an empty reward list has
  // to go out as [].
  Json out = Json::array();
  for (const Reward& r : rewards) out.push_back({{"type", r.type}, {"amount", r.amount}});
  return out;
}

}  // namespace

EventsConfig EventsConfig::Defaults() {
  EventsConfig c;
  for (const ModeDescriptor& d : ModeDescriptors::All()) {
    // Register refuses ids outside the table, so the index is in range. Slots without a registered
    // mode keep ModeConfig's own initial values.
    ModeConfig& m = c.modes[static_cast<std::size_t>(d.id)];
    m.schedule.duration_hours = d.default_duration_hours;
    m.growth = d.default_growth;
    // One play clears one level, whatever a file leaves out.
    if (d.score_model == ScoreModel::Level) m.max_level_step = 1;
  }
  return c;
}

EventSchedule EventsConfig::ScheduleOf(EventModeId id) const {
  // Looked up before the array is indexed: this throws for an unregistered id, while
  // EventsConfig::Of does no check of its own.
  const ModeDescriptor& d = ModeDescriptors::Of(id);
  return EventSchedule(d.window_model, d.lineup_id, Of(id).schedule);
}

online::LineupPlan EventsConfig::Lineup() const {
  // The plan outlives many a configuration it is made from (a temporary, a replaced one): it keeps
  // its own copy of which modes are on.
  std::vector<std::pair<EventId, bool>> enabled;
  for (const ModeDescriptor& d : ModeDescriptors::All()) enabled.emplace_back(d.lineup_id, Of(d.id).enabled);
  // An id that no descriptor carries counts as off. Should two descriptors share a line-up id, the
  // one with the lower mode id decides.
  return online::LineupPlan::FromRaw(lineup_weekend, lineup_weekday, [enabled = std::move(enabled)](EventId id) {
    for (const auto& [lineup_id, on] : enabled)
      if (lineup_id == id) return on;
    return false;
  });
}

Json EventsConfig::ServerConfigJson(EventModeId id) const {
  const ModeDescriptor& d = ModeDescriptors::Of(id);
  const ModeConfig& m = Of(id);
  Json j = {{"bucketSize", m.bucket_size}};
  if (d.dialect == WireDialect::Tournament) {
    Json leagues = Json::array();
    // The number of leagues travels as the length of the array: 3 leagues give [{},{},{}].
    for (int i = 0; i < m.leagues; ++i) leagues.push_back(Json::object());
    j["leagues"] = std::move(leagues);
    Json by_league = Json::object();
    for (const auto& [league, ranges] : m.league_rewards) {
      Json list = Json::array();
      for (const RewardRange& r : ranges)
        list.push_back({{"minRank", r.min_rank}, {"maxRank", r.max_rank}, {"rewards", RewardsJson(r.rewards)}});
      by_league[std::to_string(league)] = std::move(list);
    }
    j["rankRewards"] = std::move(by_league);
    return j;
  }
  Json bands = Json::array();
  for (const RankBand& b : m.bands)
    bands.push_back({{"id", b.id}, {"rank", b.rank}, {"toPercent", b.to_percent}, {"rewards", RewardsJson(b.rewards)}});
  j["rankRewards"] = std::move(bands);
  // Ring and planets are part of this JSON, so a change to either also changes the Dyson mode's
  // ContentVersion.
  if (id == EventModeId::Dyson) {
    j["ring"] = DysonWire::RingJson(dyson_ring);
    j["planets"] = DysonWire::PlanetsJson(dyson_planets);
  }
  return j;
}

std::string EventsConfig::ContentVersion(EventModeId id) const {
  // Only what ServerConfigJson writes counts. A new bucket size or reward gives a new version; a
  // new schedule, grace time or growth ceiling does not.
  const std::string text = ServerConfigJson(id).dump();
  char buf[24];
  // Padded to 16 hex digits, so the version has the same length for every hash; with the
  // terminator it takes 17 of the 24 bytes.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(codec::Fnv1a64(AsBytes(text))));
  return buf;
}

std::optional<EventsConfig> ParseEventsConfig(std::string_view text, std::string* error) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    if (error) *error = "the event schedule is not a JSON object";
    return std::nullopt;
  }
  EventsConfig c = EventsConfig::Defaults();
  Reader rd{error};
  rd.Bool(*j, "alwaysOn", c.always_on, "events");
  if (auto it = j->find("lineup"); it != j->end()) {
    if (!it->is_object()) rd.Fail("lineup must be an object");
    else {
      rd.Text(*it, "weekend", c.lineup_weekend, 512, "lineup");
      rd.Text(*it, "weekday", c.lineup_weekday, 512, "lineup");
    }
  }
  // Walks the registered modes, not the file's members, so an entry under an unknown name is
  // passed over without an error. After a failure no further mode is read.
  for (const ModeDescriptor& d : ModeDescriptors::All())
    if (auto it = j->find(d.name); it != j->end() && rd.ok) ReadMode(rd, *it, d, c.modes[static_cast<std::size_t>(d.id)]);
  // The dyson entry is read a second time for the members ReadMode does not know. Of throws when
  // no Dyson mode is registered, even if the file has no such entry.
  if (auto it = j->find(ModeDescriptors::Of(EventModeId::Dyson).name); it != j->end() && rd.ok) ReadDysonRing(rd, *it, c);
  if (!rd.ok) return std::nullopt;
  return c;
}

std::optional<EventsConfig> LoadEventsConfig(const std::string& path, std::string* error) {
  const auto text = ReadTextFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return ParseEventsConfig(*text, error);
}

}  // namespace orv::events
