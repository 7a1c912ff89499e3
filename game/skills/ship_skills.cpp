/*
 * Turns the skills JSON into shared, read-only configuration and builds the ship's skills from it.
 * Install registers the run's hooks; the build hook first makes the content current, then calls
 * Build, which reads SkillLoadoutConfig::Current and the equipped set in PlayerData. Build
 * reconciles the ship's old list with the wanted one, so running timers survive a rebuild.
 */
#include "game/skills/ship_skills.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "game/mining/player_ship.h"
#include "game/skills/skill.h"
#include "game/skills/active_skills.h"
#include "game/state/player_data.h"

namespace orv::skills {
namespace {

constexpr const char* kOwner = "Skills";

// A missing section gives a default-constructed T without a warning; one that fails to parse gives
// the same with a warning.
template <typename T>
std::shared_ptr<const T> Section(const Json& j, const char* name, const std::string& where) {
  auto out = std::make_shared<T>();
  if (!j.is_object() || !j.contains(name)) return out;
  try {
    from_json(j.at(name), *out);
  } catch (const nlohmann::json::exception&) {
    log::Warn(kOwner, std::string("The '") + name + "' section of " + where + " is unreadable; built-in values kept.");
    // The failed read may have filled some fields already, so a fresh object replaces the
    // half-written one.
    out = std::make_shared<T>();
  }
  return out;
}

}  // namespace

SkillsContent SkillsContent::FromJson(const Json& j) {
  SkillsContent c;
  c.Roll = *Section<SkillRollConfig>(j, "Roll", "the skills content");
  c.Loadout = Section<SkillLoadoutConfig>(j, "Loadout", "the skills content");
  // Section returns a pointer to const, so Rarity, like Fx below, is copied to be adjusted before
  // it is shared read-only.
  auto rarity = std::make_shared<SkillRarityConfig>(*Section<SkillRarityConfig>(j, "Rarity", "the skills content"));
  rarity->Validate();
  c.Rarity = rarity;
  c.Catalog = Section<SkillCatalog>(j, "Catalog", "the skills content");
  auto fx = std::make_shared<SkillFxConfig>(*Section<SkillFxConfig>(j, "Fx", "the skills content"));
  fx->OnLoaded();
  c.Fx = fx;
  return c;
}

SkillsContent SkillsContent::Load(const std::string& path) {
  const auto text = ReadTextFile(path);
  std::optional<Json> j = text ? ParseJson(*text) : std::nullopt;
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "No readable skills content at " + path + "; built-in values kept.");
    // An empty object sends the defaults through the same Validate and OnLoaded steps as real
    // content.
    return FromJson(Json::object());
  }
  return FromJson(*j);
}

// Loaded on the first call only; a different assets_dir passed later has no effect.
const SkillsContent& SkillsContent::Shipped(const std::string& assets_dir) {
  static const SkillsContent c = Load(assets_dir + "/skills/skills.json");
  return c;
}

void SkillsContent::MakeCurrent() const {
  SkillLoadoutConfig::Current = Loadout;
  SkillRarityConfig::Apply(Rarity);
  SkillCatalog::Current = Catalog;
  SkillFxConfig::Current = Fx;
  ApplyRollPrice();
}

void SkillsContent::ApplyRollPrice() const {
  if (Roll.GemCost >= 1) PlayerData::SkillBuyGemCost = Roll.GemCost;
}

void ShipSkills::Build(run::PlayerShip& ship) {
  std::vector<std::shared_ptr<ShipSkill>> old = ship.Skills();
  std::vector<std::shared_ptr<ShipSkill>> next;
  const SkillLoadoutConfig* cfg = SkillLoadoutConfig::Current.get();
  for (std::int32_t slot = 0; cfg && slot < PlayerData::kMaxEquippedSkills; ++slot) {
    const auto kind = PlayerData::GetEquippedSkillAt(slot);
    // The first empty slot ends the set; slots after it are not looked at.
    if (!kind) break;
    const std::int32_t level = static_cast<std::int32_t>(PlayerData::GetSkillState(*kind).Rarity);
    auto it = std::find_if(old.begin(), old.end(), [&](const auto& s) { return s && s->Kind() == *kind; });
    std::shared_ptr<ShipSkill> prev = it != old.end() ? *it : nullptr;
    // Taking the match out of old leaves there only the skills that are no longer equipped, which
    // the last loop cancels.
    if (it != old.end()) old.erase(it);
    if (auto* p = dynamic_cast<Skill*>(prev.get()); p && p->Level() == level && cfg->IsEnabled(*kind)) {
      next.push_back(std::move(prev));
      continue;
    }
    std::shared_ptr<Skill> built = cfg->TryBuild(*kind, level);
    if (prev) {
      // A new rarity keeps the running activation and cooldown of the one it replaces.
      const float cd = prev->CooldownRemaining();
      const float active = prev->ActiveTimeRemaining();
      const float window = prev->ActiveFillWindow();
      const std::int32_t progress = prev->ActivationProgress();
      prev->CancelActive();
      if (built) built->RestoreState(cd, active, window, progress, &ship, ship.Planet(), ship.Energy());
    }
    if (built) next.push_back(std::move(built));
  }
  for (const auto& s : old)
    if (s) s->CancelActive();
  ship.SetSkills(std::move(next));
}

void ShipSkills::Install(const std::string& assets_dir) {
  ActiveSkills::Install();
  static HookHandles held;
  // Once a process; again when the slots were put back as they were before (a test's journal).
  if (SkillRunHooks::BuildShipSkills) return;
  held.Clear();
  const SkillsContent& content = SkillsContent::Shipped(assets_dir);
  // Capturing by reference works because Shipped returns a static that lives as long as the
  // process.
  held += SkillRunHooks::BuildShipSkills.Install([&content](run::PlayerShip& ship) {
    content.MakeCurrent();
    Build(ship);
  });
  held += SkillRunHooks::BindGrid.Install([](run::MiningGrid* grid) { ActiveSkills::BindGrid(grid); });
  held += SkillRunHooks::ClearActive.Install([] { ActiveSkills::ClearActive(); });
  held += SkillRunHooks::Reset.Install([] { ActiveSkills::Reset(); });
}

}  // namespace orv::skills
