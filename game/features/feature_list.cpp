/*
 * Orders the features by their `after` names and walks them. Install resolves the order once and
 * keeps it as the installed indices and the set ticks; Build and Tick run from those until
 * Teardown takes them and goes backwards. Resolve sorts afresh on each call and replaces the
 * recorded problems, so asking for Order logs them again too.
 */
#include "game/features/feature_list.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/platform/log.h"

namespace orv::features {
namespace {
constexpr const char* kOwner = "Features";
}

bool FeatureList::Add(Feature feature) {
  if (feature.name.empty()) {
    log::Error(kOwner, "a feature without a name is refused");
    return false;
  }
  if (Has(feature.name)) {
    log::Error(kOwner, "feature '" + feature.name + "' is in the list already; the second is refused");
    return false;
  }
  features_.push_back(std::move(feature));
  return true;
}

bool FeatureList::Has(const std::string& name) const {
  return std::any_of(features_.begin(), features_.end(), [&](const Feature& f) { return f.name == name; });
}

// Sorts by counting: `waiting` is how many distinct features each one still follows, `followers`
// the same links reversed. With B after A, and C free, A and C start ready; placing A readies B,
// which sorts before C, so the order is A, B, C.
std::vector<std::size_t> FeatureList::Resolve() const {
  problems_.clear();
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < features_.size(); ++i) index[features_[i].name] = i;
  std::vector<std::size_t> waiting(features_.size(), 0);
  std::vector<std::vector<std::size_t>> followers(features_.size());
  for (std::size_t i = 0; i < features_.size(); ++i) {
    std::set<std::size_t> seen;
    for (const std::string& dep : features_[i].after) {
      auto it = index.find(dep);
      if (it == index.end()) {
        problems_.push_back("feature '" + features_[i].name + "' follows '" + dep + "', which the list does not hold");
        continue;
      }
      // A feature that names itself would wait for ever, so that link is passed over; a repeated
      // name counts once.
      if (it->second == i || !seen.insert(it->second).second) continue;
      ++waiting[i];
      followers[it->second].push_back(i);
    }
  }
  // Ready features by name, so the order is the records' and not the registration's.
  auto by_name = [this](std::size_t a, std::size_t b) { return features_[a].name < features_[b].name; };
  // The set takes equal names for one element, so it relies on Add having refused duplicates.
  std::set<std::size_t, decltype(by_name)> ready(by_name);
  for (std::size_t i = 0; i < features_.size(); ++i)
    if (waiting[i] == 0) ready.insert(i);
  std::vector<std::size_t> order;
  std::vector<bool> placed(features_.size(), false);
  while (order.size() < features_.size()) {
    if (ready.empty()) {
      // A cycle: its first member by name goes next, as if what it waits for were done.
      std::size_t pick = features_.size();
      for (std::size_t i = 0; i < features_.size(); ++i)
        if (!placed[i] && (pick == features_.size() || by_name(i, pick))) pick = i;
      problems_.push_back("feature '" + features_[pick].name + "' is in a cycle of 'after' names");
      waiting[pick] = 0;
      ready.insert(pick);
    }
    const std::size_t next = *ready.begin();
    ready.erase(ready.begin());
    placed[next] = true;
    order.push_back(next);
    // A feature forced out of a cycle is placed with its count at zero; these tests keep a later
    // link from wrapping that unsigned count or readying it again.
    for (std::size_t f : followers[next])
      if (!placed[f] && waiting[f] > 0 && --waiting[f] == 0) ready.insert(f);
  }
  for (const std::string& p : problems_) log::Error(kOwner, p);
  return order;
}

std::vector<std::string> FeatureList::Order() const {
  std::vector<std::string> names;
  for (std::size_t i : Resolve()) names.push_back(features_[i].name);
  return names;
}

const std::vector<std::string>& FeatureList::Problems() const { return problems_; }

void FeatureList::Install(GameplayParts& parts) {
  if (installed_) {
    log::Warn(kOwner, "the feature list is installed already; the second install does nothing");
    return;
  }
  // Set before the walk, so an install step that calls Install again is turned away.
  installed_ = true;
  walked_.clear();
  ticking_.clear();
  for (std::size_t i : Resolve()) {
    walked_.push_back(i);
    // Only set ticks go in, which lets Tick call each one without a test.
    if (features_[i].tick) ticking_.push_back(&features_[i].tick);
    if (features_[i].install) features_[i].install(parts);
  }
}

// By index: a step may end the scene, which tears the list down and empties the walk.
void FeatureList::Build(run::PlanetRenderer* planet) {
  for (std::size_t k = 0; k < walked_.size(); ++k)
    if (const Feature& f = features_[walked_[k]]; f.on_build) f.on_build(planet);
}

void FeatureList::Tick(float dt) {
  for (std::size_t k = 0; k < ticking_.size(); ++k) (*ticking_[k])(dt);
}

void FeatureList::Teardown() {
  // Taken first: a teardown that ends the scene again must not walk the list twice.
  std::vector<std::size_t> walked = std::move(walked_);
  walked_.clear();
  ticking_.clear();
  installed_ = false;
  for (auto it = walked.rbegin(); it != walked.rend(); ++it)
    if (features_[*it].teardown) features_[*it].teardown();
}

}  // namespace orv::features
