/*
 * Keeps the list of star systems shown in the event's galaxy and decides when each one moves to
 * the slot its rank earns. Refresh copies members from the source, Rerank turns scores into target
 * slots, and ApplyRanks moves drawn slots towards them by snapping, fading or blinking. The view
 * calls back for home, zoom, anchor and taps, and is re-locked after moves so that the watched
 * system keeps its place on screen. Init must run before Frame, which then drives these steps in a
 * fixed order. Text to float over the scene is queued in wishes_.
 */
#include "game/events/exoplanet/scene/exoplanet_scene_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "game/events/exoplanet/scene/exoplanet_galaxy.h"

namespace orv::events {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Smoothstep with its input clamped, so callers may pass times before the start or past the end:
// -1 gives 0, 0.25 gives about 0.156, 2 gives 1.
float S(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

Color Of(const ExoplanetColor& c) { return {c[0], c[1], c[2], c[3]}; }

// Rounds down rather than towards zero, so negative input also lands in 0..1: -0.25 gives 0.75.
double Frac(double x) { return x - std::floor(x); }

}  // namespace

// The view is built from bucket_size_, which therefore has to be declared ahead of view_. A
// missing source counts as 100, and zero or negative sizes become 1.
ExoplanetSceneModel::ExoplanetSceneModel(const ExoplanetEventConfig* config, const ExoplanetGalaxySource* source)
    : config_(config),
      source_(source),
      bucket_size_(std::max(source ? source->BucketSize() : 100, 1)),
      view_(config, bucket_size_) {
  // These callbacks capture this, so the model must stay at one address for as long as the view
  // may call them.
  view_.SetWorld({.home = [this] { return Own() ? Own()->centre : Vec2{}; },
                  .home_zoom = [this] { return HomeZoom(); },
                  .anchor = [this] { return anchor_; },
                  .tap = [this](Vec2 g) { Tap(g); }});
}

// An empty own key becomes "me", which keeps the own system findable in by_key_, where Refresh
// skips members with an empty key.
std::string ExoplanetSceneModel::OwnKey() const {
  const std::string k = source_->Own().key;
  return k.empty() ? "me" : k;
}

// Finds or creates a system. Star colour, size, spikes, seat and the mine flag are set on creation
// only. The returned reference points into a vector that the next creation may reallocate, so
// finish with it before calling Get again.
ExoplanetSystem& ExoplanetSceneModel::Get(const std::string& key, std::int32_t seat, bool mine) {
  if (auto it = by_key_.find(key); it != by_key_.end()) return systems_[it->second];
  ExoplanetSystem s;
  s.key = key;
  s.seat = seat;
  s.mine = mine;
  const auto& d = config_->data();
  s.star = mine ? Of(d.MyStarColor) : ExoplanetGalaxy::StarColor(*config_, seat);
  s.star_radius = mine ? d.StarRadius : ExoplanetGalaxy::StarScale(seat) * d.StarRadius;
  s.spikes = mine ? 1 : ExoplanetGalaxy::StarSpikes(seat);
  by_key_[key] = systems_.size();
  systems_.push_back(std::move(s));
  return systems_.back();
}

// The pointer is into systems_ and goes stale once Refresh adds or drops a member. Null until the
// first Refresh.
const ExoplanetSystem* ExoplanetSceneModel::Own() const {
  for (const ExoplanetSystem& s : systems_)
    if (s.mine) return &s;
  return nullptr;
}

ExoplanetSystem* ExoplanetSceneModel::OwnMut() { return const_cast<ExoplanetSystem*>(Own()); }

const ExoplanetSystem* ExoplanetSceneModel::Find(const std::string& key) const {
  const auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : &systems_[it->second];
}

void ExoplanetSceneModel::Refresh() {
  revision_seen_ = source_->Revision();
  std::map<std::string, bool> seen;
  const std::string own_key = OwnKey();
  const std::int32_t c = std::max(config_->GeneratorCount(), 1);
  const auto name_of = [](const std::string& n) { return n.empty() ? std::string("Player") : n; };
  for (const ExoplanetMemberView& m : source_->Others()) {
    // The own player may also be listed among the others and is handled below. Of entries sharing
    // a key the first wins.
    if (m.key.empty() || m.key == own_key || seen.contains(m.key)) continue;
    seen[m.key] = true;
    ExoplanetSystem& s = Get(m.key, m.seat, false);
    if (const std::string n = name_of(m.name); n != s.name) {
      s.name = n;
      s.label_dirty = true;
    }
    // Planets are limited by the orbits just clamped: with 6 generators, 9 orbits and 8 planets
    // become 6 and 6.
    s.orbits = std::clamp(m.orbits, 1, c);
    s.planets = std::clamp(m.planets, 1, s.orbits);
    // A non-finite score would break the ranking's order.
    s.score = std::isfinite(m.points) ? m.points : 0;
    s.joined_at = m.joined_at;
  }
  const ExoplanetMemberView own = source_->Own();
  seen[own_key] = true;
  ExoplanetSystem& me = Get(own_key, std::max(own.seat, 0), true);
  if (const std::string n = name_of(own.name); n != me.name) {
    me.name = n;
    me.label_dirty = true;
  }
  // The own orbits come from the live source and not from the member entry. The own score is left
  // to Rerank, which reads it each time.
  me.orbits = std::clamp(source_->OpenOrbits(), 1, c);
  me.planets = own.planets;
  me.joined_at = own.joined_at;
  // Members that left the board go with their labels (the list stays as it is otherwise).
  if (seen.size() == systems_.size()) {
    // Each seen key went through Get and so is in systems_, which means equal sizes prove that
    // nobody left.
    geometry_dirty_ = true;
    return;
  }
  std::vector<ExoplanetSystem> kept;
  kept.reserve(systems_.size());
  for (ExoplanetSystem& s : systems_)
    if (seen.contains(s.key)) kept.push_back(std::move(s));
  systems_ = std::move(kept);
  // by_key_ holds positions in systems_, and removing entries shifts them, so the whole index is
  // rebuilt.
  by_key_.clear();
  for (std::size_t i = 0; i < systems_.size(); ++i) by_key_[systems_[i].key] = i;
  // A blink must not go on holding a member that has left; BlinkBottom falls back to the own
  // system on an empty key.
  if (held_key_.size() && !by_key_.contains(held_key_)) held_key_.clear();
  geometry_dirty_ = true;
}

// Higher score first, then the earlier join, then the smaller key. A join time of zero or less
// counts as the latest, so members without one lose ties. The key makes the order total, so equal
// scores don't swap places between calls.
bool ExoplanetSceneModel::ByRank(const ExoplanetSystem& a, const ExoplanetSystem& b) {
  if (a.score != b.score) return a.score > b.score;
  constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
  const std::int64_t ja = a.joined_at > 0 ? a.joined_at : kLatest, jb = b.joined_at > 0 ? b.joined_at : kLatest;
  if (ja != jb) return ja < jb;
  return a.key < b.key;
}

// Sets ranks and target slots. Without snap the drawn slots stay as they are once the board is
// placed, and ApplyRanks moves them later; with snap every system is placed at once.
void ExoplanetSceneModel::Rerank(bool snap, float now) {
  next_rank_ = now + kRankEverySeconds;
  ExoplanetSystem* me = OwnMut();
  if (me) {
    // The own score is read live here, as it can grow without a new board. A non-finite value
    // becomes 0 to keep ByRank a valid order.
    const double live = source_->Own().points;
    me->score = std::isfinite(live) ? live : 0;
  }
  if (board_placed_) {
    std::vector<std::size_t> order(systems_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return ByRank(systems_[a], systems_[b]); });
    for (std::size_t i = 0; i < order.size(); ++i) {
      ExoplanetSystem& s = systems_[order[i]];
      s.rank = static_cast<std::int32_t>(i) + 1;
      s.target = static_cast<std::int32_t>(i);
      if (!snap) continue;
      // Read before Place overwrites the slot. Systems that had none fade in instead of appearing
      // abruptly.
      const bool first = s.placed < 0;
      Place(s, s.target, false, now);
      if (first && !s.mine) FadeIn(s, now);
    }
    return;
  }
  if (!me) return;
  // Until the board is placed only the own system is ranked, by its last known rank: rank 7 means
  // slot 6, and an unknown rank of 0 is treated as rank 1, slot 0.
  me->rank = std::max(source_->LastRank(), 1);
  const std::int32_t target = me->rank - 1;
  if (target == me->target && me->placed == target) return;
  me->target = target;
  const bool was_placed = me->placed >= 0;
  // Measured before the move, so that LockAt can put the system back at the same point of the
  // screen.
  const Vec2 offset = ScreenOffset(*me);
  Place(*me, target, false, now);
  if (was_placed && view_.following_home() && !view_.flying()) {
    anchor_ = me->placed;
    LockAt(*me, offset);
  }
}

// Opacity from the system's own fade and the scene-wide blink. At blink level 0.75 a fully
// faded-in system shows at 0.25, while the held one stays at 1.
float ExoplanetSceneModel::Shown(const ExoplanetSystem& s) const {
  if (s.placed < 0) return 0;
  const bool held = blink_stage_ != 0 && s.key == held_key_;
  return s.fade * (held ? 1 : 1 - blink_level_);
}

// Follows the drawn slot and not the target, so the number changes together with the picture.
std::int32_t ExoplanetSceneModel::ShownRank() const {
  const ExoplanetSystem* me = Own();
  if (me && me->placed >= 0) return me->placed + 1;
  return std::max(source_->LastRank(), 0);
}

// --- rank motion ---

std::int32_t ExoplanetSceneModel::PendingCount() const {
  std::int32_t n = 0;
  // Systems already fading out are left out, since their move is under way and UpdateFades will
  // finish it.
  for (const ExoplanetSystem& s : systems_) n += s.target >= 0 && s.target != s.placed && s.fade_stage != 1;
  return n;
}

// The one place where a system's slot and centre change together. With feedback, an own move to a
// better slot records a rank-up: from slot 4 to slot 2 stores rank 3. First placements and drops
// record nothing.
void ExoplanetSceneModel::Place(ExoplanetSystem& s, std::int32_t slot, bool feedback, float now) {
  const std::int32_t old = s.placed;
  s.label_dirty = true;
  s.placed = slot;
  s.centre = ExoplanetGalaxy::SlotPoint(*config_, std::max(slot, 0));
  geometry_dirty_ = true;
  if (feedback && s.mine && old >= 0 && slot < old) {
    rank_up_flash_ = now;
    rank_up_ = slot + 1;
  }
}

// Reading clears the value, so each recorded climb is announced once; 0 means there is none.
std::int32_t ExoplanetSceneModel::TakeRankUp() {
  const std::int32_t r = rank_up_;
  rank_up_ = 0;
  return r;
}

float ExoplanetSceneModel::MarkerFlash(float now) const {
  // Squared so that the flash drops quickly at first: halfway through it is down to 0.25.
  const float f = std::clamp(1 - (now - rank_up_flash_) / kMarkerFlashSeconds, 0.0f, 1.0f);
  return f * f;
}

Vec2 ExoplanetSceneModel::ScreenOffset(const ExoplanetSystem& s) const { return view_.ToScreenAxes(s.centre - view_.focus()); }

void ExoplanetSceneModel::LockAt(const ExoplanetSystem& s, Vec2 offset) {
  view_.Lock(ExoplanetGalaxy::SlotPoint(*config_, std::max(s.placed, 0)), offset);
  geometry_dirty_ = true;
}

void ExoplanetSceneModel::Relevel() {
  ExoplanetSystem* me = OwnMut();
  if (!me) return;
  // Taken before anchor_ changes, because the view reads the anchor through its callback.
  const Vec2 offset = ScreenOffset(*me);
  anchor_ = std::max(me->placed, 0);
  LockAt(*me, offset);
}

float ExoplanetSceneModel::SystemReach(const ExoplanetSystem& s) const {
  const auto& d = config_->data();
  // The own system counts one orbit more than it has open: with 3 open it reaches 3 spacings past
  // the first orbit, another member's 2. The last term leaves room for the name label, which is
  // sized in screen units.
  return d.FirstOrbitRadius + d.OrbitSpacing * static_cast<float>(std::max(s.orbits + (s.mine ? 1 : 0) - 1, 0)) + 1.5f +
         view_.UiWorld() * (d.NameTextPx * 1.6f + 40);
}

bool ExoplanetSceneModel::InView(const ExoplanetSystem& s) const {
  const float reach = SystemReach(s);
  // Both ends of a move count, so a system arriving from outside the screen is not snapped into
  // sight.
  if (s.placed >= 0 && view_.InView(s.centre, reach)) return true;
  return s.target >= 0 && view_.InView(ExoplanetGalaxy::SlotPoint(*config_, s.target), reach);
}

// Tells whether the view may follow the system through its move. Zoomed in it always may; further
// out the jump must stay within 35% of the visible band height, or the whole picture would shift
// too far.
bool ExoplanetSceneModel::CanHold(const ExoplanetSystem& s) const {
  if (view_.ZoomU() < kBlendFromU) return true;
  if (s.target < 0) return true;
  const Vec2 d = ExoplanetGalaxy::SlotPoint(*config_, s.target) - s.centre;
  return std::sqrt(d.x * d.x + d.y * d.y) <= 0.35f * view_.BandHeight() * view_.zoom();
}

const ExoplanetSystem* ExoplanetSceneModel::Watched() const {
  const ExoplanetSystem* me = Own();
  if (view_.following_home()) return me;
  // Zoomed far out, only the own system is worth holding, and only while it is on screen.
  if (view_.ZoomU() >= kWatchU) return me && me->placed >= 0 && view_.InView(me->centre, 0) ? me : nullptr;
  const ExoplanetSystem* best = nullptr;
  float best_d = 0;
  for (const ExoplanetSystem& s : systems_) {
    if (s.placed < 0 || s.fade < 0.5f || !view_.InView(s.centre, 0)) continue;
    const Vec2 o = ScreenOffset(s);
    float d = std::sqrt(o.x * o.x + o.y * o.y);
    // Favours the own system: at distance 10 it counts as 6 and wins over another at 7.
    if (s.mine) d *= 0.6f;
    if (!best || d < best_d) {
      best = &s;
      best_d = d;
    }
  }
  return best;
}

// Starts the dimming of everything but the held system. The moves themselves wait for BlinkBottom;
// a blink already running is left alone.
void ExoplanetSceneModel::StartBlink(const ExoplanetSystem* held, float now) {
  if (blink_stage_ != 0) return;
  held_key_ = held ? held->key : std::string();
  blink_stage_ = 1;
  blink_start_ = now;
}

void ExoplanetSceneModel::FadeIn(ExoplanetSystem& s, float now) {
  s.fade_stage = 2;
  s.fade = 0;
  s.fade_start = now;
}

void ExoplanetSceneModel::SnapGroup(const std::vector<std::size_t>& members, float now) {
  for (std::size_t i : members) {
    ExoplanetSystem& s = systems_[i];
    const bool unplaced = s.placed < 0;
    // Feedback is on, so an own climb made out of sight or under a popup is still announced.
    Place(s, s.target, true, now);
    if (unplaced) FadeIn(s, now);
  }
}

// Picks how each waiting move is carried out: snapped when the scene is covered or the move is out
// of view, blinked when it involves the watched system, faded otherwise. While a blink is dimming
// nothing is done, since its bottom applies all waiting moves.
void ExoplanetSceneModel::ApplyRanks(float now, bool covered) {
  if (blink_stage_ == 1) return;
  const bool flying = view_.flying();
  const bool may_blink = !flying && blink_stage_ == 0 && now - blink_ended_ >= kBlinkGapSeconds;
  const std::size_t n = systems_.size();
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < n; ++i) {
    const ExoplanetSystem& s = systems_[i];
    if (s.target >= 0 && s.target != s.placed && s.fade_stage != 1) pending.push_back(i);
  }
  ExoplanetSystem* me = OwnMut();
  if (pending.empty()) {
    // No move is waiting, but the own system has left the slot the view is anchored to. The anchor
    // catches up silently under cover, otherwise in a blink.
    if (me && view_.following_home() && me->placed >= 0 && me->placed != anchor_ && !flying &&
        view_.ZoomU() < kBlendFromU) {
      if (covered) Relevel();
      else if (may_blink) StartBlink(me, now);
    }
    return;
  }
  // Groups: a system moving into a slot that another occupies joins that one's group.
  std::vector<std::size_t> parent(n);
  // Union-find over system indices. If A moves to B's slot and B to C's, A, B and C share a root
  // and move in the same manner, so two systems don't sit in one slot for long.
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::map<std::int32_t, std::size_t> occupant;
  // Systems fading out no longer count as occupants, as they are about to leave their slot.
  for (std::size_t i = 0; i < n; ++i)
    if (systems_[i].placed >= 0 && systems_[i].fade_stage != 1) occupant[systems_[i].placed] = i;
  for (std::size_t p : pending) {
    const auto it = occupant.find(systems_[p].target);
    if (it == occupant.end() || it->second == p) continue;
    const std::size_t a = root(p), b = root(it->second);
    if (a != b) parent[a] = b;
  }
  // The watched system's offset and slot are saved before any group moves; during a flight nothing
  // is watched, as the view is moving anyway.
  const ExoplanetSystem* watched = flying ? nullptr : Watched();
  const std::string watched_key = watched ? watched->key : std::string();
  const Vec2 watched_offset = watched ? ScreenOffset(*watched) : Vec2{};
  const std::int32_t watched_slot = watched ? watched->placed : -1;
  const std::size_t watched_index = watched ? by_key_.at(watched_key) : n;

  std::map<std::size_t, std::vector<std::size_t>> groups;
  for (std::size_t p : pending) groups[root(p)].push_back(p);
  for (auto& [r, members] : groups) {
    const bool holds_watched = watched_index < n && root(watched_index) == r;
    bool in_view = false;
    for (std::size_t i : members) in_view = in_view || InView(systems_[i]);
    if (covered) {
      SnapGroup(members, now);
    } else if (holds_watched && CanHold(systems_[watched_index])) {
      // If the gap since the last blink is too short, the group simply stays pending and is tried
      // again next frame. Once a blink starts, the remaining groups can wait for its bottom too.
      if (may_blink && blink_stage_ == 0) StartBlink(&systems_[watched_index], now);
      if (blink_stage_ == 1) return;
    } else if (in_view) {
      // Visible moves wait until the flight has ended; their targets stay pending.
      if (flying) continue;
      for (std::size_t i : members) {
        systems_[i].fade_stage = 1;
        systems_[i].fade_start = now;
      }
    } else {
      SnapGroup(members, now);
    }
  }
  if (watched_index < n && covered) {
    ExoplanetSystem& w = systems_[watched_index];
    // Covered moves happened at once, so the view is shifted to keep the watched system where it
    // was on screen.
    if (w.placed != watched_slot) {
      if (w.mine && view_.ZoomU() < kBlendFromU) anchor_ = w.placed;
      LockAt(w, watched_offset);
    }
  }
}

void ExoplanetSceneModel::UpdateFades(float now) {
  for (ExoplanetSystem& s : systems_) {
    if (s.fade_stage == 0) continue;
    const float t = now - s.fade_start;
    geometry_dirty_ = true;
    if (s.fade_stage == 1) {
      // The minimum prevents a jump in brightness when a system still fading in is sent out again:
      // one at 0.4 stays there until the curve falls below it.
      s.fade = std::min(s.fade, 1 - S(t / kFadeOutSeconds));
      if (t >= kFadeOutSeconds) {
        // Uses the target as it is now, so a rank that changed during the fade-out is already
        // honoured.
        Place(s, s.target, true, now);
        FadeIn(s, now);
      }
    } else {
      s.fade = S(t / kFadeInSeconds);
      if (t >= kFadeInSeconds) {
        s.fade = 1;
        s.fade_stage = 0;
      }
    }
  }
}

// Runs while all but the held system are invisible: applies every waiting move, including those in
// mid fade-out, then re-locks the view on the held system at its former screen offset.
void ExoplanetSceneModel::BlinkBottom(float now) {
  const ExoplanetSystem* held = Find(held_key_);
  if (!held) held = Own();
  const std::string key = held ? held->key : std::string();
  const Vec2 offset = held ? ScreenOffset(*held) : Vec2{};
  for (ExoplanetSystem& s : systems_) {
    if (s.target < 0 || (s.target == s.placed && s.fade_stage != 1)) continue;
    const bool unplaced = s.placed < 0;
    Place(s, s.target, true, now);
    s.fade_stage = 0;
    s.fade = 1;
    // Systems shown for the first time get their own fade on top of the blink's return.
    if (unplaced) FadeIn(s, now);
  }
  const ExoplanetSystem* h = Find(key);
  if (!h) return;
  if (h->mine && view_.ZoomU() < kBlendFromU) anchor_ = std::max(h->placed, 0);
  LockAt(*h, offset);
}

void ExoplanetSceneModel::UpdateBlink(float now) {
  if (blink_stage_ == 0) return;
  const float t = now - blink_start_;
  geometry_dirty_ = true;
  if (blink_stage_ == 1) {
    blink_level_ = std::max(blink_level_, S(t / kBlinkOutSeconds));
    if (t >= kBlinkOutSeconds) {
      blink_level_ = 1;
      // Must come at full dimming, or the systems would be seen jumping.
      BlinkBottom(now);
      blink_stage_ = 2;
      blink_start_ = now;
    }
    return;
  }
  blink_level_ = 1 - S(t / kBlinkInSeconds);
  if (t >= kBlinkInSeconds) {
    blink_level_ = 0;
    blink_stage_ = 0;
    // The key is kept until the blink is over, because Shown needs it during the brightening as
    // well. The end time starts the gap that ApplyRanks demands before the next blink.
    held_key_.clear();
    blink_ended_ = now;
  }
}

// --- own planets ---

std::int32_t ExoplanetSceneModel::LapsPerTurn(std::int32_t planet) const {
  // Doubles the laps per drawn turn until a turn lasts long enough to follow. With a 1 second
  // minimum and a 0.3 second cycle: 0.3, 0.6, 1.2, so 4 laps. kMaxLaps ends the loop for a zero
  // cycle.
  const double least = std::max<double>(config_->data().FastCycleSeconds, 0.05);
  const double cycle = source_->CycleSeconds(planet);
  std::int32_t n = 1;
  while (n <= kMaxLaps - 1 && cycle * n < least) n *= 2;
  return n;
}

double ExoplanetSceneModel::MyTurn(std::int32_t planet) const {
  // Derived from the generator clock instead of being accumulated, so it cannot drift: a base
  // cycle of 2 with 4 laps at clock 10 gives 10 / 8, a turn of 0.25.
  const double lap = source_->BaseCycleSeconds(planet) * LapsPerTurn(planet);
  return lap > 0 ? Frac(source_->GeneratorClock() / lap) : 0;
}

double ExoplanetSceneModel::OtherTurn(std::int32_t seat, std::int32_t planet) const {
  const ExoplanetGeneratorDef* g = config_->Generator(planet);
  const double cycle = std::max(0.05, g ? g->CycleSeconds : 1.0);
  // The seat shifts the phase so that members' planets don't circle in step. scene_clock_ stands
  // still while paused, and so do these planets.
  return Frac((seat * 7.31 + scene_clock_) / cycle);
}

Vec2 ExoplanetSceneModel::PlanetPosition(const ExoplanetSystem& s, std::int32_t planet, double turn) const {
  const auto& d = config_->data();
  const float r = d.FirstOrbitRadius + d.OrbitSpacing * static_cast<float>(std::max(planet, 0));
  const float a = 2 * kPi * static_cast<float>(turn) + s.start_angle;
  return s.centre + Vec2{std::cos(a), std::sin(a)} * r;
}

void ExoplanetSceneModel::SyncBuilt(bool animate, float now) {
  const auto n = static_cast<std::size_t>(std::max(config_->GeneratorCount(), 0));
  if (built_at_.size() != n) {
    // The old build time keeps these planets from counting as just built, and -1 means no turn has
    // been seen yet.
    built_at_.assign(n, -10);
    was_built_.assign(n, 0);
    pending_.assign(n, 0);
    last_turn_.assign(n, -1);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const bool built = source_->IsBuilt(static_cast<std::int32_t>(i));
    // Only a change from unbuilt to built starts the pop. Init passes animate as false, so planets
    // that already exist don't pop on entry.
    if (animate && built && !was_built_[i]) built_at_[i] = now;
    if (!built) pending_[i] = 0;
    was_built_[i] = built;
  }
}

void ExoplanetSceneModel::OnPaid(std::int32_t planet, double amount, float now) {
  (void)now;
  // The negated comparison also turns away NaN amounts.
  if (planet < 0 || static_cast<std::size_t>(planet) >= pending_.size() || !Own() || !(amount > 0)) return;
  if (LapsPerTurn(planet) > 1) {
    // Several payments fall into one drawn turn here, so they are summed and shown as one text
    // when LapStep sees the turn complete.
    pending_[static_cast<std::size_t>(planet)] += amount;
    return;
  }
  const ExoplanetSystem& me = *Own();
  const ExoplanetGeneratorDef* g = config_->Generator(planet);
  if (!g || PlanetsAlpha() < 0.3f) return;
  Color c = Of(g->Color);
  c = {c.r + (1 - c.r) * 0.35f, c.g + (1 - c.g) * 0.35f, c.b + (1 - c.b) * 0.35f, c.a + (1 - c.a) * 0.35f};
  wishes_.push_back({PlanetPosition(me, planet, MyTurn(planet)), "+" + source_->FormatCredits(amount), c, g->Radius});
}

void ExoplanetSceneModel::LapStep(std::int32_t planet, double turn, float now) {
  (void)now;
  const auto i = static_cast<std::size_t>(planet);
  if (i >= last_turn_.size()) return;
  // A turn smaller than the last one means the planet passed its start: 0.97 followed by 0.02
  // releases the sum. The first call after a reset only records the turn.
  if (last_turn_[i] >= 0 && turn < last_turn_[i] && LapsPerTurn(planet) >= 2 && pending_[i] > 0) {
    const double amount = pending_[i];
    // Cleared even if the planets are too faint for a text, so old sums don't pile up for later.
    pending_[i] = 0;
    const ExoplanetGeneratorDef* g = config_->Generator(planet);
    if (g && Own() && PlanetsAlpha() >= 0.3f) {
      Color c = Of(g->Color);
      c = {c.r + (1 - c.r) * 0.35f, c.g + (1 - c.g) * 0.35f, c.b + (1 - c.b) * 0.35f, c.a + (1 - c.a) * 0.35f};
      wishes_.push_back({PlanetPosition(*Own(), planet, turn), "+" + source_->FormatCredits(amount), c, g->Radius});
    }
  }
  last_turn_[i] = turn;
}

// Forgetting the last turn as well keeps the next LapStep from taking the gap for a completed lap.
void ExoplanetSceneModel::OwnHidden() {
  std::fill(pending_.begin(), pending_.end(), 0.0);
  std::fill(last_turn_.begin(), last_turn_.end(), -1.0);
}

// Fully visible up to a zoom value of 0.45, half at 0.555, gone from 0.66 on.
float ExoplanetSceneModel::PlanetsAlpha() const { return 1 - S((view_.ZoomU() - 0.45f) / 0.21f); }

float ExoplanetSceneModel::Pop(std::int32_t planet, float now) const {
  const auto i = static_cast<std::size_t>(planet);
  if (i >= built_at_.size()) return 1;
  const float t = (now - built_at_[i]) / kPlanetPopSeconds;
  if (t >= 1) return 1;
  if (t <= 0) return 0;
  const float u = t - 1;
  // Grows past full size and settles back: halfway through, u is -0.5 and the scale about 1.09.
  return 1 + 2.70158f * u * u * u + 1.70158f * u * u;
}

float ExoplanetSceneModel::OrbitReveal(float now) const {
  return std::clamp((now - orbit_opened_) / kOrbitRevealSeconds, 0.0f, 1.0f);
}

void ExoplanetSceneModel::UpdateOrbits(float now) {
  const std::int32_t o = source_->OpenOrbits();
  if (o == orbits_shown_) return;
  // The reveal plays only when an orbit opens during the scene; the negative start value and a
  // falling count don't trigger it.
  if (orbits_shown_ >= 0 && o > orbits_shown_) orbit_opened_ = now;
  orbits_shown_ = o;
  if (ExoplanetSystem* me = OwnMut()) me->orbits = std::clamp(o, 1, std::max(config_->GeneratorCount(), 1));
  geometry_dirty_ = true;
}

float ExoplanetSceneModel::OwnStartAngle() const {
  // Cancels the arm's rotation at the anchor and adds a quarter turn, so turn 0 points up on
  // screen: an arm angle of 30 degrees gives 60.
  return static_cast<float>(-view_.ArmAngle(anchor_) * kPi / 180 + kPi / 2);
}

// --- view ---

float ExoplanetSceneModel::HomeZoom() const {
  const std::int32_t count = std::max(config_->GeneratorCount(), 1);
  const std::int32_t o = std::clamp(source_->OpenOrbits(), 1, count);
  // Leaves room for the next orbit to open: 3 open of 6 fits 4, and 6 of 6 stays at 6.
  return view_.ZoomFor(std::min(count, o + 1));
}

bool ExoplanetSceneModel::IsHome() const {
  if (view_.following_home() || view_.flying_home()) return true;
  const ExoplanetSystem* me = Own();
  if (!me) return false;
  const float home = HomeZoom();
  const Vec2 d = view_.focus() - me->centre;
  // Within 3% counts as home: for a home zoom of 10, less than 0.3 off, and the focus less than 3%
  // of the slot spacing away.
  return std::abs(view_.zoom() - home) < 0.03f * home &&
         std::sqrt(d.x * d.x + d.y * d.y) < 0.03f * std::max(config_->data().SlotSpacing, 1.0f);
}

// Own planets are tested before stars, in generator order. Small planets get a minimum hit radius
// in screen units, so they can be hit at any zoom where they show.
void ExoplanetSceneModel::Tap(Vec2 g) {
  const ExoplanetSystem* me = Own();
  if (me && PlanetsAlpha() > 0.3f) {
    for (std::int32_t i = 0; i < config_->GeneratorCount(); ++i) {
      const ExoplanetGeneratorDef* def = config_->Generator(i);
      if (!def || !source_->IsBuilt(i)) continue;
      const Vec2 d = g - PlanetPosition(*me, i, MyTurn(i));
      if (std::sqrt(d.x * d.x + d.y * d.y) <= std::max(1.4f * def->Radius, 26 * view_.UiWorld())) {
        if (open_planet) open_planet(i);
        // The tap is used up even without a handler and doesn't fall through to a star beneath.
        return;
      }
    }
  }
  const ExoplanetSystem* best = nullptr;
  float best_d = 0;
  for (const ExoplanetSystem& s : systems_) {
    // Systems dimmed by a fade or blink to under half can't be picked.
    if (s.placed < 0 || Shown(s) < 0.5f) continue;
    const Vec2 d = g - s.centre;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    if (dist > std::max(2 * s.star_radius, 30 * view_.UiWorld())) continue;
    if (!best || dist < best_d) {
      best = &s;
      best_d = dist;
    }
  }
  if (!best) return;
  if (best->mine) view_.GoHome();
  else view_.FlyTo(best->centre, 1.1f * view_.ZoomFor(std::max(best->orbits, 1)), false, false, 0);
}

void ExoplanetSceneModel::LookAt(Vec2 g) {
  const ExoplanetSystem* best = nullptr;
  float best_d = 0;
  for (const ExoplanetSystem& s : systems_) {
    if (s.placed < 0) continue;
    const Vec2 d = g - s.centre;
    // Squared distance is enough for comparing. Unlike in Tap there is no limit, so any point
    // leads to the nearest placed system.
    const float dist = d.x * d.x + d.y * d.y;
    if (!best || dist < best_d) {
      best = &s;
      best_d = dist;
    }
  }
  if (!best) return;
  if (best->mine) {
    view_.GoHome();
    return;
  }
  // Keeps the current zoom unless it is wider than three times the system's fit: with a fit of 8,
  // a zoom of 30 becomes 24 and 15 stays.
  view_.FlyTo(best->centre, std::min(view_.zoom(), 3 * view_.ZoomFor(std::max(best->orbits, 1))), false, false, 0);
}

// --- the frame ---

void ExoplanetSceneModel::Init(int screen_width, int screen_height, float now, bool first_entry) {
  view_.SetScreen(screen_width, screen_height);
  Refresh();
  // Set before Rerank, which uses it to choose between placing the whole board and placing the own
  // system alone.
  board_placed_ = source_->BoardLoaded();
  Rerank(true, now);
  if (!board_placed_)
    if (ExoplanetSystem* me = OwnMut(); me && me->placed < 0) Place(*me, std::max(me->target, 0), false, now);
  orbits_shown_ = source_->OpenOrbits();
  SyncBuilt(false, now);
  refresh_ = false;
  const ExoplanetSystem* me = Own();
  // Must precede the start angles below, as OwnStartAngle reads the anchor.
  anchor_ = me ? std::max(me->placed, 0) : 0;
  for (ExoplanetSystem& s : systems_) s.start_angle = s.mine ? OwnStartAngle() : 0;
  const Vec2 home = me ? me->centre : Vec2{};
  const auto& d = config_->data();
  first_entry_pending_ = first_entry;
  if (first_entry) {
    view_.StartAt(view_.FitCentre(), view_.FitZoom());
    view_.FlyTo(home, HomeZoom(), true, false, d.FirstEntrySeconds);
  } else {
    // Begins somewhat further out than home, within the zoom limit, so the flight ends in a short
    // zoom in.
    view_.StartAt(home, std::min(HomeZoom() * std::max(d.EntryZoomOut, 1.0f), view_.MaxZoom()));
    view_.FlyTo(home, HomeZoom(), true, false, d.EntryZoomSeconds);
  }
}

// Ranks are settled before fades and blinks, which may move systems and re-lock the view, and the
// view steps after them. Pausing stops only scene_clock_; the timers here run on now.
void ExoplanetSceneModel::Frame(const ExoplanetInputFrame& input, float dt, float now, bool covered, bool paused) {
  if (!paused) scene_clock_ += dt;
  if (source_->Revision() != revision_seen_) refresh_ = true;
  if (refresh_) {
    refresh_ = false;
    Refresh();
    // True once, when the board first arrives; everyone is then placed directly instead of through
    // fades and blinks.
    const bool snap = !board_placed_ && source_->BoardLoaded();
    if (snap) board_placed_ = true;
    const ExoplanetSystem* me = Own();
    const Vec2 offset = me ? ScreenOffset(*me) : Vec2{};
    const std::int32_t slot = me ? me->placed : -1;
    Rerank(snap, now);
    me = Own();
    // Rerank's board path leaves the view alone, so a following view is re-anchored here with the
    // offset measured before it.
    if (snap && me && slot >= 0 && me->placed != slot && !view_.flying() && view_.following_home()) {
      anchor_ = me->placed;
      LockAt(*me, offset);
    }
    SyncBuilt(true, now);
  } else if (now >= next_rank_) {
    Rerank(false, now);
  }
  ApplyRanks(now, covered);
  UpdateFades(now);
  UpdateBlink(now);
  UpdateOrbits(now);
  if (OrbitRevealing(now)) geometry_dirty_ = true;
  view_.Step(input, dt, now);
  view_.set_zoom(std::clamp(view_.zoom(), view_.MinZoom(), view_.MaxZoom()));
  // The first entry's flight from the whole galaxy has ended (or was taken over by the player).
  if (first_entry_pending_ && !view_.flying()) {
    // Cleared before the callback, so it is told only once.
    first_entry_pending_ = false;
    if (first_entry_done) first_entry_done();
  }
  // Turn 0 of the own planets points straight up; others' point away from the centre.
  const float own_start = OwnStartAngle();
  for (ExoplanetSystem& s : systems_) {
    if (s.placed < 0) continue;
    float a;
    if (s.mine) {
      a = own_start;
    } else {
      const Vec2 n = ExoplanetGalaxy::SlotNormal(*config_, s.placed);
      a = std::atan2(n.y, n.x);
    }
    if (a != s.start_angle) {
      s.start_angle = a;
      geometry_dirty_ = true;
    }
  }
  // A rank-up wish carries no text, only the rank. It is queued after this frame's moves, so it
  // appears at the new centre.
  if (const std::int32_t r = TakeRankUp(); r > 0)
    if (const ExoplanetSystem* me = Own())
      wishes_.push_back({me->centre, {}, Of(config_->data().MyLabelColor), 2.6f * config_->data().StarRadius, r});
}

}  // namespace orv::events
