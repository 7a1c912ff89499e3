#pragma once
// The exoplanet scene's state as plain logic, everything but the drawing: one system per bucket
// member placed on the arm slot of its rank, the re-ranking every half second, the motion of rank
// changes (groups of systems that swap slots jump when nobody sees them, fade when seen, and the
// galaxy blinks around the watched system while the view keeps it in place), the own planets'
// laps in step with their generators' payouts, the pop-in of a new planet, the sweep of a newly
// opened orbit, and the floating texts to start. The view (camera) is part of it; the session
// component draws what this holds.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_source.h"
#include "game/events/exoplanet/scene/exoplanet_view.h"

namespace orv::events {

struct ExoplanetSystem {
  std::string key, name;
  std::int32_t seat = 0;
  bool mine = false;
  Color star;
  float star_radius = 1, spikes = 1;
  std::int32_t orbits = 1, planets = 1;
  double score = 0;
  std::int64_t joined_at = 0;
  std::int32_t rank = 0, target = -1, placed = -1;
  float fade = 1;
  int fade_stage = 0;  // 0 none, 1 fading out, 2 fading in
  float fade_start = 0;
  Vec2 centre;
  float start_angle = 0;
  bool label_dirty = true;  // name or slot changed since the label was written
};

// A floating text to start at a galaxy point: a payout rising from its planet or the rank-up.
struct ExoplanetFloatWish {
  Vec2 at;
  std::string text;
  Color color;
  float clearance = 0;
  std::int32_t rank_up = 0;  // the own new rank, told in the language's words (text empty then)
};

class ExoplanetSceneModel {
 public:
  static constexpr float kRankEverySeconds = 0.5f, kPlanetPopSeconds = 0.7f, kOrbitRevealSeconds = 1.2f,
                         kMarkerFlashSeconds = 1.2f, kFadeOutSeconds = 0.3f, kFadeInSeconds = 0.45f,
                         kBlinkOutSeconds = 0.28f, kBlinkInSeconds = 0.42f, kBlinkGapSeconds = 0.8f, kWatchU = 0.42f,
                         kBlendFromU = 0.6f, kPlanetMinPx = 1.6f;
  static constexpr int kMaxLaps = 1024;

  ExoplanetSceneModel(const ExoplanetEventConfig* config, const ExoplanetGalaxySource* source);

  // Setup: systems, the first placement, the orbits and planets as they are (no animation) and
  // the entry flight (from the whole galaxy on a first entry, else a short zoom in).
  void Init(int screen_width, int screen_height, float now, bool first_entry);
  // One frame: refresh on a change, re-rank, rank motion, orbits, input and camera.
  void Frame(const ExoplanetInputFrame& input, float dt, float now, bool covered, bool paused);

  // --- members ---
  void Refresh();
  void Rerank(bool snap, float now);
  static bool ByRank(const ExoplanetSystem& a, const ExoplanetSystem& b);
  const std::vector<ExoplanetSystem>& Systems() const { return systems_; }
  const ExoplanetSystem* Own() const;
  const ExoplanetSystem* Find(const std::string& key) const;
  // 0 unplaced, else the fade times the blink's dimming (the held system stays lit).
  float Shown(const ExoplanetSystem& s) const;
  std::int32_t ShownRank() const;
  bool board_placed() const { return board_placed_; }

  // --- rank motion ---
  std::int32_t PendingCount() const;
  void ApplyRanks(float now, bool covered);
  void UpdateFades(float now);
  void UpdateBlink(float now);
  void Place(ExoplanetSystem& s, std::int32_t slot, bool feedback, float now);
  void Relevel();
  int blink_stage() const { return blink_stage_; }
  float blink_level() const { return blink_level_; }
  double anchor() const { return anchor_; }
  // The own rise to announce (0 none) and the marker flash's strength now.
  std::int32_t TakeRankUp();
  float MarkerFlash(float now) const;

  // --- own planets ---
  std::int32_t LapsPerTurn(std::int32_t planet) const;
  double MyTurn(std::int32_t planet) const;
  double OtherTurn(std::int32_t seat, std::int32_t planet) const;
  Vec2 PlanetPosition(const ExoplanetSystem& s, std::int32_t planet, double turn) const;
  void SyncBuilt(bool animate, float now);
  void OnPaid(std::int32_t planet, double amount, float now);
  float PlanetsAlpha() const;
  // 0 .. 1 as a just-built planet pops in (with an overshoot), 1 when long built.
  float Pop(std::int32_t planet, float now) const;
  // Per planet after the drawing decided whether the own system was seen: a completed lap of a
  // fast planet releases its collected payouts as one text.
  void LapStep(std::int32_t planet, double turn, float now);
  void OwnHidden();
  float OrbitReveal(float now) const;
  bool OrbitRevealing(float now) const { return now - orbit_opened_ < kOrbitRevealSeconds + 0.1f; }
  std::vector<ExoplanetFloatWish>& FloatWishes() { return wishes_; }
  double scene_clock() const { return scene_clock_; }

  // --- view ---
  ExoplanetView& view() { return view_; }
  const ExoplanetView& view() const { return view_; }
  float HomeZoom() const;
  bool IsHome() const;
  // Flights to a tapped place: a planet's popup first, else the nearest star in reach.
  void Tap(Vec2 galaxy_point);
  // The placed system nearest the point: home for the own one, else a flight to it.
  void LookAt(Vec2 galaxy_point);
  void GoHome() { view_.GoHome(); }
  void ShowGalaxy() { view_.ShowGalaxy(); }
  // A tap on an own planet (opens its info).
  std::function<void(std::int32_t planet)> open_planet;
  // Once, when the first entry's flight from the whole galaxy ends.
  std::function<void()> first_entry_done;

  // The geometry (star and orbit meshes) must be rebuilt; cleared by the drawer.
  bool geometry_dirty() const { return geometry_dirty_; }
  void GeometryBuilt() { geometry_dirty_ = false; ++version_; }
  int version() const { return version_; }
  std::int32_t bucket_size() const { return bucket_size_; }
  std::int32_t planet_count() const { return config_->GeneratorCount(); }
  std::int32_t orbits_shown() const { return orbits_shown_; }
  // The arm's direction at the anchor slot (turn 0 of the own planets points straight up).
  float OwnStartAngle() const;
  const ExoplanetEventConfig& config() const { return *config_; }

 private:
  ExoplanetSystem& Get(const std::string& key, std::int32_t seat, bool mine);
  ExoplanetSystem* OwnMut();
  Vec2 ScreenOffset(const ExoplanetSystem& s) const;
  void LockAt(const ExoplanetSystem& s, Vec2 offset);
  const ExoplanetSystem* Watched() const;
  bool InView(const ExoplanetSystem& s) const;
  bool CanHold(const ExoplanetSystem& s) const;
  void StartBlink(const ExoplanetSystem* held, float now);
  void BlinkBottom(float now);
  void FadeIn(ExoplanetSystem& s, float now);
  void SnapGroup(const std::vector<std::size_t>& members, float now);
  void UpdateOrbits(float now);
  float SystemReach(const ExoplanetSystem& s) const;
  std::string OwnKey() const;

  const ExoplanetEventConfig* config_;
  const ExoplanetGalaxySource* source_;
  std::int32_t bucket_size_ = 100;
  ExoplanetView view_;
  std::vector<ExoplanetSystem> systems_;
  std::map<std::string, std::size_t> by_key_;
  std::uint64_t revision_seen_ = 0;
  bool board_placed_ = false, geometry_dirty_ = true, refresh_ = true, first_entry_pending_ = false;
  float next_rank_ = 0;
  int version_ = 0;
  double scene_clock_ = 0;
  double anchor_ = 0;

  int blink_stage_ = 0;
  float blink_start_ = 0, blink_level_ = 0, blink_ended_ = -10;
  std::string held_key_;
  float rank_up_flash_ = -10;
  std::int32_t rank_up_ = 0;

  std::int32_t orbits_shown_ = -1;
  float orbit_opened_ = -10;
  std::vector<float> built_at_;
  std::vector<char> was_built_;
  std::vector<double> pending_;
  std::vector<double> last_turn_;
  std::vector<ExoplanetFloatWish> wishes_;
};

}  // namespace orv::events
