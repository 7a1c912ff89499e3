/*
 * Sends localized warnings through the installed hook, tells whether a kind is running, and builds
 * and switches the onboarding arrows, whose play state lives in the TutorialUI on each holder.
 */
#include "game/skills/views/skills_view_hooks.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/skills/skill.h"
#include "game/skills/active_skills.h"
#include "game/ui/widgets/pointers.h"

namespace orv::skills {
namespace kit = ui::kit;

void SkillsViewHooks::Warn(const char* key) {
  if (ShowWarning) ShowWarning(Loc::Get(key));
}

bool IsSkillActiveInRun(SkillKind kind) {
  // Null entries in the list are skipped.
  for (const Skill* s : ActiveSkills::All())
    if (s && s->Kind() == kind) return true;
  return false;
}

widgets::TutorialUI* MakeSkillPointer(Transform* parent, Vec2 anchor, Vec2 offset, float rotation, bool over_pages) {
  kit::Element holder = kit::Rect(kit::Parent(parent), "Pointer").Anchor(anchor).Size(56, 56).Pos(offset.x, offset.y);
  auto arrow = kit::Icon(holder, kIconPlay, 56).Fill(0).Color(kit::Theme::Current().palette.credits).Raycast(false);
  // Turns the arrow alone, so the holder carrying TutorialUI stays unrotated.
  arrow.object()->transform()->setLocalRotationZ(rotation);
  auto* t = holder.object()->AddComponent<widgets::TutorialUI>();
  t->HideWhilePageOpen = !over_pages;
  return t;
}

void SetSkillPointer(widgets::TutorialUI* pointer, bool on) {
  // A null pointer is accepted, so callers need not check.
  if (!pointer) return;
  if (on) pointer->PlayTutorial();
  else pointer->StopTutorial();
}

}  // namespace orv::skills
