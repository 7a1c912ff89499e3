#pragma once
// The localisation keys of the weapon parameters that the weapon upgrades raise: a name per
// parameter and a description per kind and parameter (the damage and attack-speed factors have
// one description for every kind). Weapon names and descriptions are Loc::WeaponName and
// Loc::WeaponDescription.
#include <string_view>
#include <vector>

#include "game/seams/progression_hooks.h"
#include "game/state/records.h"

namespace orv::weapons {

// The parameters a main-game kind reads: Damage and AttackSpeed, then its counted parameters in
// the order of its level spec. Empty for kinds outside the main game.
std::vector<WeaponParamId> ParamsOf(AttackKind kind);
// "Content.WeaponUpgrade.<Param>.Name"; empty for a parameter no main-game kind reads.
std::string_view ParamNameKey(WeaponParamId param);
// "Content.WeaponUpgrade.<Param>.Desc" for Damage and AttackSpeed, else
// "Content.WeaponUpgrade.<Kind>.<Param>.Desc"; empty when the kind does not read the parameter.
std::string_view ParamDescKey(AttackKind kind, WeaponParamId param);

}  // namespace orv::weapons
