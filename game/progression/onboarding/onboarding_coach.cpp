#include "game/progression/onboarding/onboarding_coach.h"

#include <algorithm>
#include <string_view>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_tabs.h"
#include "game/hud/icons_ui.h"
#include "game/hud/minimap_ui.h"
#include "game/hud/run_layout.h"
#include "game/hud/tab_bar_ui.h"
#include "game/weapons/ui/unlock_row_model.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv::progression {

namespace kit = ui::kit;

CoachStep ChainStepLine(std::int32_t chain_step) {
  switch (static_cast<PrestigeChainStep>(chain_step)) {
    case PrestigeChainStep::RevealUpgrade: return CoachStep::ChainReveal;
    case PrestigeChainStep::BuyUpgrade: return CoachStep::ChainBuy;
    case PrestigeChainStep::UnlockWeapon: return CoachStep::ChainWeapon;
    case PrestigeChainStep::BuyWeaponSlot: return CoachStep::ChainSlot;
    case PrestigeChainStep::None: break;
  }
  return CoachStep::None;
}

CoachStep CoachStepFor(const CoachInputs& in) {
  // The chain after the first prestige runs in the galaxy that prestige opens, where the rest of
  // onboarding reads as done.
  if (in.skipped) return ChainStepLine(in.chain_step);
  // Prestige and the first clear come while the earlier lines may still hold (a player who never
  // bought a second weapon): they say what just opened, then the earlier line comes back.
  if (in.can_prestige && !in.prestige_visited) return CoachStep::Prestige;
  if (in.stage == static_cast<std::int32_t>(Stage::FirstPlanetDone) && in.clear_seconds_shown < kCoachClearSeconds)
    return CoachStep::PlanetClear;
  // After the first prestige the chain's step leads: its pointers wait on the Prestige tab.
  if (const CoachStep chain = ChainStepLine(in.chain_step); chain != CoachStep::None) return chain;
  // What a new feature asks goes before the first minutes' lines (their pointers wait meanwhile).
  if (in.skills_tab) return CoachStep::SkillsTab;
  if (in.skill_activate) return CoachStep::SkillActivate;
  if (in.chest_waiting) return CoachStep::OpenChest;
  if (in.equip_gear) return CoachStep::EquipGear;
  // A prestige takes the weapons back to one laser: the first minutes' lines are not said again.
  if (!in.prestiged) {
    if (in.basic_level <= 1 && in.owned_weapons <= 1) return in.upgrade_affordable ? CoachStep::Upgrade : CoachStep::Ship;
    if (in.owned_weapons <= 1 && in.unlock_row_shown) return in.unlock_affordable ? CoachStep::BuyWeapon : CoachStep::SaveUp;
  }
  if (in.stage < static_cast<std::int32_t>(Stage::FirstPlanetDone) && in.goal_seconds_shown < kCoachGoalSeconds)
    return CoachStep::ClearGoal;
  if (in.drones_new) return CoachStep::Drones;
  return CoachStep::None;
}

const char* CoachTextKey(CoachStep step) {
  switch (step) {
    case CoachStep::Ship: return "UI.Coach.Ship";
    case CoachStep::Upgrade: return "UI.Coach.Upgrade";
    case CoachStep::SaveUp: return "UI.Coach.SaveUp";
    case CoachStep::BuyWeapon: return "UI.Coach.BuyWeapon";
    case CoachStep::PlanetClear: return "UI.Coach.PlanetClear";
    case CoachStep::Prestige: return "UI.Coach.Prestige";
    case CoachStep::ClearGoal: return "UI.Coach.ClearGoal";
    case CoachStep::SkillsTab: return "UI.Coach.SkillsTab";
    case CoachStep::SkillActivate: return "UI.Coach.SkillActivate";
    case CoachStep::OpenChest: return "UI.Coach.OpenChest";
    case CoachStep::EquipGear: return "UI.Coach.EquipGear";
    case CoachStep::ChainReveal: return "UI.Coach.ChainReveal";
    case CoachStep::ChainBuy: return "UI.Coach.ChainBuy";
    case CoachStep::ChainWeapon: return "UI.Coach.ChainWeapon";
    case CoachStep::ChainSlot: return "UI.Coach.ChainSlot";
    case CoachStep::Drones: return "UI.Coach.Drones";
    case CoachStep::None: break;
  }
  return "";
}

bool CoachPointerShows(const CoachPointerState& s) {
  return s.wanted && s.target_active && s.target_whole && !s.popup_open && !s.page_open &&
         (!s.teaches_affordable || s.affordable);
}

namespace {

Rect WorldBox(GameObject* g) {
  auto* rt = g ? ui::RectTransform::On(g) : nullptr;
  if (!rt) return {};
  Vec3 w[4];
  rt->GetWorldCorners(w);
  return Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y);
}

bool Within(const Rect& in, const Rect& out) {
  return in.width > 0 && in.height > 0 && in.xMin() >= out.xMin() - 0.5f && in.yMin() >= out.yMin() - 0.5f &&
         in.xMax() <= out.xMax() + 0.5f && in.yMax() <= out.yMax() + 0.5f;
}

bool Apart(const Rect& a, const Rect& b) {
  return a.xMax() <= b.xMin() + 0.5f || b.xMax() <= a.xMin() + 0.5f || a.yMax() <= b.yMin() + 0.5f ||
         b.yMax() <= a.yMin() + 0.5f;
}

// The button is drawn whole: inside the screen, inside every mask above it (not scrolled out of
// its list) and clear of the tab bar.
bool DrawnWhole(GameObject* target, gameui::GameplayUI* hud) {
  const Rect box = WorldBox(target);
  if (!Within(box, WorldBox(hud->gameObject()))) return false;
  for (const Transform* t = target->transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<ui::RectMask>() && !Within(box, WorldBox(t->gameObject()))) return false;
  if (gameui::TabBarUI* bar = hud->TabBar.get())
    if (bar->gameObject()->activeInHierarchy() && !Apart(box, WorldBox(bar->gameObject()))) return false;
  return true;
}

GameObject* FindNamed(GameObject* root, std::string_view name) {
  if (root->name() == name) return root;
  for (int i = 0; i < root->transform()->childCount(); ++i)
    if (GameObject* g = FindNamed(root->transform()->GetChild(i)->gameObject(), name)) return g;
  return nullptr;
}

weapons::WeaponListPage* FindList() {
  static Ref<weapons::WeaponListPage> cached;
  if (!cached) cached = Ref<weapons::WeaponListPage>(FindObjectOfType<weapons::WeaponListPage>());
  return cached.get();
}

}  // namespace

OnboardingCoachUI* OnboardingCoachUI::Build(gameui::GameplayUI* hud) {
  if (!hud) return nullptr;
  const kit::Theme& th = kit::Theme::Current();
  kit::Element root = kit::Rect(hud->transform(), "OnboardingCoach").Fill();
  auto* coach = root.object()->AddComponent<OnboardingCoachUI>();
  coach->Hud = Ref<gameui::GameplayUI>(hud);
  // The line never takes a tap: what lies under it stays playable.
  if (auto* group = root.object()->AddComponent<ui::CanvasGroup>()) group->blocksRaycasts = false;
  kit::ImageElement banner = kit::Panel(root, "CoachBanner").Raycast(false);
  banner.Anchor({0, 0}).Pivot({0.5f, 1}).Size(560, 96);
  kit::LabelElement text = kit::Label(banner, "", kit::TextStyle::Small).Align(ui::HAlign::Center).Wrap(true);
  text.Fill(ui::Padding{18, 18, 12, 12});
  text.Color(th.palette.text);
  if (auto* l = text.label()) l->raycastTarget = false;
  banner.object()->SetActive(false);
  // The HUD's pointers (run view, tab bar, pages) show one at a time, the line's first.
  widgets::TutorialUI::TakeTurnsUnder(hud->gameObject());
  coach->Banner = Ref<GameObject>(banner.object());
  coach->Text = Ref<ui::Label>(text.label());
  return coach;
}

bool OnboardingCoachUI::WantsPrestigeTab() { return current_ == CoachStep::Prestige; }

CoachInputs OnboardingCoachUI::Gather() {
  CoachInputs in;
  in.skipped = OnboardingController::Skipped();
  in.chain_step = static_cast<std::int32_t>(OnboardingController::CurrentPrestigeChainStep());
  if (in.skipped) return in;
  in.stage = static_cast<std::int32_t>(OnboardingController::CurrentStage());
  const std::vector<AttackState> owned = PlayerData::GetOwnedAttacksOrdered();
  in.owned_weapons = static_cast<std::int32_t>(owned.size());
  in.basic_level = PlayerData::GetAttackState(AttackKind::Basic).Level;
  if (weapons::WeaponListPage* list = FindList()) {
    for (const Ref<weapons::WeaponRowView>& r : list->Rows())
      if (r && r->Kind() == AttackKind::Basic && r->UpgradeButton) in.upgrade_affordable = r->UpgradeButton->interactable();
    if (weapons::UnlockRowView* u = list->UnlockRow()) {
      in.unlock_row_shown = u->gameObject()->activeInHierarchy() && !weapons::UnlockRowModel::Blocked();
      in.unlock_affordable = u->UnlockButton && u->UnlockButton->interactable();
    }
  }
  in.can_prestige = PrestigeSystem::CanPrestige() && OnboardingController::IsTabVisible(gameui::TabIds::Prestige);
  in.prestige_visited = PlayerData::PrestigeBadgeDismissed() || PlayerData::OnboardingPrestigeChainStarted();
  in.clear_seconds_shown = clear_seconds_;
  in.goal_seconds_shown = goal_seconds_;
  using C = OnboardingController;
  in.prestiged = PlayerData::OnboardingPrestigeChainStarted();
  in.skills_tab = C::ShouldPointSkillsTab();
  in.skill_activate = C::ShouldPointSkillActivate();
  in.chest_waiting = C::ShouldPointChestButton() && PlayerData::PendingChestCount() > 0;
  in.equip_gear = C::ShouldPointInventoryTab();
  in.drones_new = C::IsTabVisible(gameui::TabIds::Drones) && !PlayerData::HasOpenedTab(static_cast<std::int32_t>(gameui::TabIds::Drones));
  return in;
}

GameObject* OnboardingCoachUI::FocusFor(CoachStep step) const {
  gameui::GameplayUI* hud = Hud.get();
  gameui::TabBarUI* bar = hud ? hud->TabBar.get() : nullptr;
  auto tab = [bar](gameui::TabIds id) -> GameObject* {
    gameui::TabBarElementUI* e = bar ? bar->ElementFor(id) : nullptr;
    return e ? e->gameObject() : nullptr;
  };
  switch (step) {
    case CoachStep::Upgrade:
      if (weapons::WeaponListPage* list = FindList())
        for (const Ref<weapons::WeaponRowView>& r : list->Rows())
          if (r && r->Kind() == AttackKind::Basic) return r->gameObject();
      return nullptr;
    case CoachStep::BuyWeapon: {
      weapons::WeaponListPage* list = FindList();
      weapons::UnlockRowView* row = list ? list->UnlockRow() : nullptr;
      return row ? row->gameObject() : nullptr;
    }
    case CoachStep::Prestige:
    case CoachStep::ChainReveal:
    case CoachStep::ChainBuy:
    case CoachStep::ChainWeapon:
    case CoachStep::ChainSlot: return tab(gameui::TabIds::Prestige);
    case CoachStep::SkillsTab:
    case CoachStep::EquipGear: return tab(gameui::TabIds::Inventory);
    case CoachStep::Drones: return tab(gameui::TabIds::Drones);
    case CoachStep::OpenChest: return hud && hud->Icons ? hud->Icons->gameObject() : nullptr;  // the chest's icon
    case CoachStep::SkillActivate: return hud ? FindNamed(hud->gameObject(), "SkillBar") : nullptr;
    default: return nullptr;
  }
}

void OnboardingCoachUI::Update() {
  gameui::GameplayUI* hud = Hud.get();
  if (!hud) return;
  auto* popups = gameui::GamePopupController::Instance();
  const bool popup = popups && popups->IsPopupShowing();
  HoldPointersUnderPopups(popup);

  const CoachInputs in = Gather();
  const CoachStep step = CoachStepFor(in);
  if (step != step_) {
    step_ = step;
    current_ = step;
    gameui::HudTabs::Changed();  // the prestige tab's pointer follows the step
  }
  // The pointer of what the line says goes first; the others wait their turn. (Looked up again
  // only when the step changes or its control is gone.)
  if (step != focus_step_ || !focus_) {
    focus_step_ = step;
    focus_ = Ref<GameObject>(FocusFor(step));
  }
  // On a page the player opened, that page's pointers come first: they are the next taps there.
  // On the run's screen the line's control holds the turn alone: while its pointer cannot show
  // (its button hidden a moment), no other control's pointer stands under the line.
  gameui::TabBarUI* bar = hud->TabBar.get();
  gameui::TabPageBase* page = bar ? bar->GetActivePage() : nullptr;
  // The chest's button stands on the run's screen, which a page hides: while the chest waits under
  // a page, the way back (the bar's run tab) is what the player is pointed at, and nothing else.
  gameui::TabBarElementUI* back = bar ? bar->ElementFor(gameui::TabIds::Mine) : nullptr;
  const bool point_back = step == CoachStep::OpenChest && page && back && !popup;
  if (point_back) widgets::TutorialUI::SetTurnFocus(back->gameObject(), true);
  else widgets::TutorialUI::SetTurnFocus(page ? page->gameObject() : focus_.get(), !page);
  if (back && point_back != pointing_back_) {
    pointing_back_ = point_back;
    back->SetTutorialActive(point_back);
  }
  // The line speaks of the run's screen: over an open page it would lie on that page's controls
  // (its sub-tab row, the very page a line sends the player to), whose own pointers lead there.
  const bool covered = popup || page || widgets::TutorialUI::MainScreenCovered() || widgets::TutorialUI::OverlayCount() > 0 ||
                       hud->IsMainPageHidden() || gameui::GameplayUI::ActiveMode.has_value();
  const bool show = step != CoachStep::None && !covered;
  if (show && step == CoachStep::PlanetClear) clear_seconds_ += Time::unscaledDeltaTime();
  if (show && step == CoachStep::ClearGoal) goal_seconds_ += Time::unscaledDeltaTime();
  if (Banner && Banner->activeSelf() != show) Banner->SetActive(show);
  if (show && Text) {
    const std::string key = CoachTextKey(step);
    std::string line;
    if (step == CoachStep::SaveUp || step == CoachStep::BuyWeapon)
      line = Loc::Get(key, GameUtilities::FormatCost(PlayerData::UnlockCost()));
    else if (step == CoachStep::PlanetClear)
      line = Loc::Get(key, std::to_string(PlayerData::GemsPerPlanetComplete));
    else if (step == CoachStep::ChainSlot)
      line = Loc::Get(key, Loc::WeaponName(static_cast<AttackKind>(OnboardingController::PrestigeChainWeapon())));
    else
      line = Loc::Get(key);
    if (line != shown_line_) {
      shown_line_ = line;
      Loc::SetText(*Text, line);
    }
  }
  ApplyUnlockPointer(step == CoachStep::BuyWeapon, in.unlock_affordable);
}

void OnboardingCoachUI::ApplyUnlockPointer(bool wanted, bool affordable) {
  weapons::WeaponListPage* list = FindList();
  weapons::UnlockRowView* row = list ? list->UnlockRow() : nullptr;
  ui::Button* button = row ? row->UnlockButton.get() : nullptr;
  if (!UnlockPointer && button && wanted) {
    // Under the button's right half, pointing up at it: above it the list's mask would cut it.
    UnlockPointer = Ref<widgets::TutorialUI>(
        widgets::BuildTutorialPointer(button->transform(), {0.88f, 0}, {0, -24}, widgets::PointerDirection::Up, 60));
  }
  if (!UnlockPointer) return;
  auto* popups = gameui::GamePopupController::Instance();
  CoachPointerState s;
  s.wanted = wanted;
  s.target_active = button && button->gameObject()->activeInHierarchy();
  s.target_whole = s.target_active && Hud && DrawnWhole(button->gameObject(), Hud.get());
  s.popup_open = popups && popups->IsPopupShowing();
  s.page_open = widgets::TutorialUI::MainScreenCovered();
  s.teaches_affordable = true;
  s.affordable = affordable;
  const bool on = CoachPointerShows(s);
  if (on != UnlockPointer->wantsPlay()) {
    if (on) UnlockPointer->PlayTutorial();
    else UnlockPointer->StopTutorial();
  }
}

// The pointers on the HUD wait under a popup; a popup's own pointers (the weapon upgrades') show.
void OnboardingCoachUI::HoldPointersUnderPopups(bool popup) {
  if (popup == covering_) return;
  covering_ = popup;
  widgets::TutorialUI::SetPopupCover(popup && Hud ? Hud->gameObject() : nullptr);
}

void OnboardingCoachUI::LateUpdate() {
  // Pages shown and hidden, rows scrolled: the turn goes to a pointer that can be seen.
  widgets::TutorialUI::RefreshTurns();
  Place();
}

// At the top of the run's view, between the icon column and the minimap: the planet sits below
// it and every button keeps clear of it.
void OnboardingCoachUI::Place() {
  gameui::GameplayUI* hud = Hud.get();
  auto* rt = Banner ? ui::RectTransform::On(Banner.get()) : nullptr;
  auto* canvas = hud ? hud->GetComponent<ui::RectTransform>() : nullptr;
  if (!rt || !canvas || !Banner->activeSelf()) return;
  const Rect r = canvas->rect();
  const Rect world = WorldBox(hud->gameObject());
  if (r.width <= 0 || world.width <= 0) return;
  const float scale = world.width / r.width;
  auto to_canvas_x = [&](float x) { return (x - world.x) / scale; };
  GameObject* strip = hud->BottomStrip.get();
  auto* strip_rect = strip && strip->activeInHierarchy() ? strip->GetComponent<ui::RectTransform>() : nullptr;
  const gameui::RunLayout l = gameui::LayOutRun({r.width, r.height}, strip_rect ? strip_rect->sizeDelta().y : 0, true);
  const float margin = gameui::RunLayout::kMargin;
  float left = l.camera.x * r.width + margin, right = (l.camera.x + l.camera.width) * r.width - margin;
  const float top = (l.camera.y + l.camera.height) * r.height - margin;
  if (gameui::IconsUI* icons = hud->Icons.get())
    for (ui::Button* b : icons->gameObject()->GetComponentsInChildren<ui::Button>())
      left = std::max(left, to_canvas_x(WorldBox(b->gameObject()).xMax()) + margin);
  if (widgets::MinimapUI* map = hud->Minimap.get(); map && map->gameObject()->activeInHierarchy())
    right = std::min(right, to_canvas_x(WorldBox(map->gameObject()).xMin()) - margin);
  const float width = std::max(160.f, std::min(560.f, right - left));
  const Vec2 pos{(left + right) / 2, top};
  if (rt->anchoredPosition() != pos) rt->setAnchoredPosition(pos);
  // As tall as its line wrapped in that width (a narrow landscape view takes more lines).
  const float text_height = Text ? Text->GetPreferredValues(shown_line_, width - 36).y : 0;
  const Vec2 size{width, std::clamp(text_height + 24, 64.f, 240.f)};
  if (rt->sizeDelta() != size) rt->setSizeDelta(size);
}

void OnboardingCoachUI::OnDestroy() {
  if (covering_) widgets::TutorialUI::SetPopupCover(nullptr);
  // Another HUD's coach keeps its own turns.
  if (GameObject* root = widgets::TutorialUI::TurnRoot(); root && Hud && root == Hud->gameObject()) {
    widgets::TutorialUI::SetTurnFocus(nullptr);
    widgets::TutorialUI::TakeTurnsUnder(nullptr);
  }
  covering_ = false;
  current_ = CoachStep::None;
}

}  // namespace orv::progression
