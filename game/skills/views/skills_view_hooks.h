#pragma once
// What the skill screens ask of systems built elsewhere (onboarding, quests, the popup service,
// the HUD's reveal panel); each reads neutral until the skills feature installs it: no free roll,
// no pointers, silent.
#include <cstdint>
#include <string>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/state/records.h"

namespace orv {
class Transform;
}
namespace orv::widgets {
class TutorialUI;
}

namespace orv::skills {

struct SkillsViewHooks {
  static inline Signal<> OnboardingChanged;
  static inline Hook<bool()> IsFreeRollAvailable{"SkillsViewHooks::IsFreeRollAvailable"};
  static inline Hook<void()> FreeRollUsed{"SkillsViewHooks::FreeRollUsed"};
  static inline Hook<bool()> ShouldPointRoll{"SkillsViewHooks::ShouldPointRoll"};
  static inline Hook<bool()> ShouldPointEquipBest{"SkillsViewHooks::ShouldPointEquipBest"};
  static inline Hook<bool()> ShouldPointActivate{"SkillsViewHooks::ShouldPointActivate"};
  static inline Hook<void()> SkillBought{"SkillsViewHooks::SkillBought"};
  static inline Hook<void()> PageClosed{"SkillsViewHooks::PageClosed"};
  static inline Hook<void(SkillKind)> ShowClaim{"SkillsViewHooks::ShowClaim"};
  static inline Hook<void(const std::string& text)> ShowWarning{"SkillsViewHooks::ShowWarning"};
  // Opens the page that holds the skills page, on its skills part (the skill bar's empty slots).
  static inline Hook<void()> OpenSkillsPage{"SkillsViewHooks::OpenSkillsPage"};
  // A roll the player could not afford (currency, sink, cost, balance): the analytics shortfall.
  static inline Hook<void(const std::string&, const std::string&, std::int64_t, std::int64_t)> CurrencyShort{
      "SkillsViewHooks::CurrencyShort"};

  static bool Ask(const Hook<bool()>& h) { return h && h(); }
  static void Warn(const char* key);
};

// Whether a skill of `kind` runs in the run right now.
bool IsSkillActiveInRun(SkillKind kind);

// An onboarding pointer on a skill screen: an arrow at `anchor` + `offset` of `parent`, turned by
// `rotation` degrees (0 points right), stopped until SetSkillPointer plays it. `over_pages` keeps
// it visible while a page is open (the skills page's own pointers).
widgets::TutorialUI* MakeSkillPointer(Transform* parent, Vec2 anchor, Vec2 offset, float rotation, bool over_pages = true);
void SetSkillPointer(widgets::TutorialUI* pointer, bool on);

}  // namespace orv::skills
