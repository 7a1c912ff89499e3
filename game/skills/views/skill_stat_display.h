#pragma once
// The stat rows a skill shows in its popup: the effect values of the kind built at a rarity
// exactly as the run builds it, then its active time and energy cost (unreduced by overrides).
#include <string>
#include <vector>

#include "game/state/records.h"

namespace orv::skills {

class Skill;

struct SkillStatDisplay {
  struct Row {
    std::string Header;  // localised
    std::string Value;
  };
  // No rows without a current loadout configuration or for a disabled kind.
  static std::vector<Row> BuildRows(SkillKind kind, Rarity rarity);
  static void AddEffectRows(std::vector<Row>& rows, const Skill& skill);
  static void Add(std::vector<Row>& rows, const char* header_key, std::string value);
  // "x1.50"; "0.5%" and "15%"; whole seconds (ties to even) in the localised unit.
  static std::string Mult(float v);
  static std::string Pct(float v);
  static std::string Secs(float v);
};

}  // namespace orv::skills
