#pragma once
// The gameplay scene's features as one ordered list. Each feature is one record: its install into
// popups and HUD, its part of every run build, its per-frame tick and its teardown. The scene walks
// the installs, the run driver walks the builds and ticks, and the scene's end walks the
// teardowns in reverse.
//
// Order comes from the records alone: a feature names the features it follows (`after`), and
// features free of each other keep their name order, so the order never depends on which file
// registered first. A feature that names one the list does not hold, or that sits in a cycle, is
// reported in Problems() (and logged) and still takes part, after what it can follow.
// A second feature under a taken name is refused: the first keeps its place.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/features/gameplay_parts.h"

namespace orv::features {

// Every step may be left out (entries name only what they use).
struct Feature {
  std::string name{};
  std::vector<std::string> after{};  // walked after these in every walk (teardown: before them)
  std::function<void(GameplayParts&)> install{};
  std::function<void(run::PlanetRenderer* planet)> on_build{};  // every run build, with its planet
  std::function<void(float dt)> tick{};                         // every frame of the run driver
  std::function<void()> teardown{};
};

class FeatureList {
 public:
  // False (logged) for an empty or taken name.
  bool Add(Feature feature);
  bool Has(const std::string& name) const;
  std::size_t size() const { return features_.size(); }

  // Names in walking order.
  std::vector<std::string> Order() const;
  // Dependencies the list does not hold and cycles, one line each, as of the last ordering.
  const std::vector<std::string>& Problems() const;

  // Installs every feature in order; a second call before Teardown does nothing. A feature added
  // after the walk joins at the next one.
  void Install(GameplayParts& parts);
  bool Installed() const { return installed_; }
  // The installed features' build and tick steps, in order.
  void Build(run::PlanetRenderer* planet);
  void Tick(float dt);
  // The installed features' teardowns in reverse order of installation; then the list can be
  // installed again.
  void Teardown();

 private:
  std::vector<std::size_t> Resolve() const;

  std::deque<Feature> features_;  // a feature added during a walk moves no other
  std::vector<std::size_t> walked_;  // installed features, in installation order
  // The installed ticks in the same order, apart: a frame reads only these (most features have
  // none, and each record spans several cache lines). They point into features_, which never moves
  // an element.
  std::vector<const std::function<void(float)>*> ticking_;
  mutable std::vector<std::string> problems_;
  bool installed_ = false;
};

}  // namespace orv::features
