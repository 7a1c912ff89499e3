/*
 * Answers lookups over the loaded satellite and constellation data. The first lookup that needs
 * the index builds its maps and later ones read them; they point into data_, so that data must
 * stay unchanged from then on. The loader turns the JSON file into such a config, or warns and
 * returns a default one when the file is missing or cannot be parsed.
 */
#include "game/satellites/satellite_config.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv::satellites {

namespace {
const std::vector<const SkyStar*>& EmptyStars() {
  static const std::vector<const SkyStar*> empty;
  return empty;
}
// A missing key yields a value-initialised result: null for the pointer maps, 0 for the star
// count.
template <typename M, typename K>
auto Find(const M& map, const K& key) -> typename M::mapped_type {
  auto it = map.find(key);
  return it == map.end() ? typename M::mapped_type{} : it->second;
}
}  // namespace

const SatelliteConfig::Index& SatelliteConfig::EnsureIndex() const {
  if (index_built_) return index_;
  index_ = Index{};
  for (const auto& s : data_.Satellites)
    if (!s.Id.empty()) index_.satellite_by_id.emplace(s.Id, &s);  // the first with an id wins
  for (const auto& c : data_.Constellations) {
    // A constellation without an id, or with one already taken, is skipped whole, so its stars and
    // lines count nowhere.
    if (c.Id.empty() || !index_.constellation_by_id.emplace(c.Id, &c).second) continue;
    // Lines name stars by ids that need to be unique only within their constellation, hence a map
    // for each.
    std::unordered_map<std::string, const SkyStar*> local;
    int main = 0;
    for (const auto& star : c.Stars) {
      if (star.Id.empty()) continue;
      local[star.Id] = &star;
      if (!star.Key.empty()) index_.star_by_key[star.Key] = &star;  // a later key replaces
      index_.owner_of_star[&star] = &c;
      index_.incoming[&star];
      if (star.Kind == SkyStarKind::Keystone) index_.keystone[&c] = &star;
      ++index_.total_stars;
      // A keystone counts as a main star too, since only side stars are left out.
      if (star.Kind != SkyStarKind::Side) ++main;
    }
    index_.main_star_count[&c] = main;
    for (const auto& line : c.Lines) {
      const SkyStar* from = Find(local, line.From);
      const SkyStar* to = Find(local, line.To);
      // Stored under the star the line leads to; a line with an unknown end is dropped.
      if (from && to) index_.incoming[to].push_back(from);
    }
  }
  index_built_ = true;
  return index_;
}

const SatelliteDefinition* SatelliteConfig::GetSatellite(const std::string& id) const {
  return Find(EnsureIndex().satellite_by_id, id);
}
const SkyConstellation* SatelliteConfig::GetConstellation(const std::string& id) const {
  return Find(EnsureIndex().constellation_by_id, id);
}
const SkyStar* SatelliteConfig::GetStar(const std::string& key) const { return Find(EnsureIndex().star_by_key, key); }
const SkyConstellation* SatelliteConfig::ConstellationOf(const SkyStar* star) const {
  return star ? Find(EnsureIndex().owner_of_star, star) : nullptr;
}
const SkyConstellation* SatelliteConfig::ConstellationOf(const SatelliteDefinition* satellite) const {
  return satellite ? GetConstellation(satellite->ConstellationId) : nullptr;
}
// A null or unindexed star gets the shared empty list, so there is a list to refer to in either
// case.
const std::vector<const SkyStar*>& SatelliteConfig::IncomingOf(const SkyStar* star) const {
  const auto& in = EnsureIndex().incoming;
  auto it = star ? in.find(star) : in.end();
  return it == in.end() ? EmptyStars() : it->second;
}
const SkyStar* SatelliteConfig::KeystoneOf(const SkyConstellation* c) const {
  return c ? Find(EnsureIndex().keystone, c) : nullptr;
}
int SatelliteConfig::MainStarCount(const SkyConstellation* c) const {
  return c ? Find(EnsureIndex().main_star_count, c) : 0;
}
int SatelliteConfig::TotalStars() const { return EnsureIndex().total_stars; }

int SatelliteConfig::GetSlotGemCost(int slot) const {
  const auto& costs = data_.SlotGemCosts;
  if (costs.empty()) return 0;
  // Slots past the list cost as much as its last entry: with three costs, slot 5 reads index 2 and
  // slot -1 reads index 0.
  return costs[static_cast<std::size_t>(std::clamp(slot, 0, static_cast<int>(costs.size()) - 1))];
}

SatelliteConfig LoadSatelliteConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/satellites/satellites.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("Satellites", "No satellite configuration at " + path + "; the sky stays empty.");
    return {};
  }
  if (auto data = FromJsonText<SatelliteConfigData>(*text)) return SatelliteConfig(std::move(*data));
  log::Warn("Satellites", "The satellite configuration at " + path + " cannot be read; the sky stays empty.");
  return {};
}

}  // namespace orv::satellites
