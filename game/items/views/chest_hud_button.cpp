/*
 * Shows the number of waiting chests on a HUD button and opens one on a tap. Refresh reads the
 * count and the free chest's state anew and sets the caption and pointer from them; three change
 * signals call it while the button is enabled. Open makes its choice again at the moment of the
 * tap, a queued chest before the free one. The icon column's entry works apart from the component:
 * it decides whether the button shows, through connections of its own.
 */
#include "game/items/views/chest_hud_button.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/items/chest_controller.h"
#include "game/items/daily_free_chest.h"
#include "game/items/views/item_art.h"
#include "game/items/views/items_view_hooks.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/hud/hud_view.h"
#include "game/ui/widgets/pointers.h"

namespace orv::items {
namespace kit = ui::kit;

void ChestHudButton::OnEnable() {
  chests_ = PlayerData::ChestsChanged.Connect(this, [this] { Refresh(); });
  onboarding_ = ItemsViewHooks::OnboardingChanged.Connect(this, [this] { Refresh(); });
  free_ = DailyFreeChest::Changed.Connect(this, [this] { Refresh(); });
  // Changes made while the button was off reached none of these handlers, so the caption is
  // brought up to date here.
  Refresh();
}

void ChestHudButton::OnDisable() {
  chests_.Disconnect();
  onboarding_.Disconnect();
  free_.Disconnect();
  widgets::ShowPointer(Pointer.get(), false);
}

void ChestHudButton::Refresh() {
  const std::int32_t n = PlayerData::PendingChestCount();
  if (auto* t = CountText.get()) {
    // With nothing queued the button offers the day's free chest.
    if (n == 0 && DailyFreeChest::IsAvailable()) Loc::Set(*t, "UI.Chest.Free");
    else Loc::SetText(*t, "x" + std::to_string(n));
  }
  // The pointer is for queued chests: a free chest alone (n == 0) leaves it off. The hook is
  // tested before the call because it may be unset.
  const bool point = n > 0 && ItemsViewHooks::ShouldPointChestButton && ItemsViewHooks::ShouldPointChestButton();
  widgets::ShowPointer(Pointer.get(), point);
}

void ChestHudButton::Open() {
  if (PlayerData::PendingChestCount() > 0) ChestController::OpenNextChest();
  else DailyFreeChest::Claim();
}

ChestHudButton* BuildChestHudButton(GameObject* parent) {
  // The callback does the tap's work; the "x0" stands until the Refresh at the end replaces it.
  GameObject* go = gameui::BuildIconButton(kIconGem, "x0", [] { ChestHudButton::Open(); });
  if (parent) go->transform()->SetParent(parent->transform(), false);
  go->setName("ChestButton");
  // The glyph of the generic button gives way to the drawn chest.
  for (int i = 0; i < go->transform()->childCount(); ++i) {
    GameObject* child = go->transform()->GetChild(i)->gameObject();
    // This loop runs before the chest and pointer are added, so it meets just the generic button's
    // own children.
    if (child->GetComponent<ui::Image>() && !child->GetComponent<ui::Label>() && child->name() != "Caption") child->SetActive(false);
  }
  auto chest = kit::Rect(go, "Chest").Anchor({0.5f, 0.5f}).Size(68, 58).Pos(0, 8);
  ItemArt::DrawChest(chest, ChestType::Small, false);
  auto* button = go->AddComponent<ChestHudButton>();
  // The count sits on the button's caption tag.
  for (int i = 0; i < go->transform()->childCount(); ++i) {
    GameObject* child = go->transform()->GetChild(i)->gameObject();
    if (child->name() == "Caption") button->CountText = child->GetComponentInChildren<ui::Label>();
  }
  // The pointer beside the button, pointing back at it from the open side of the column.
  button->Pointer =
      widgets::BuildTutorialPointer(go->transform(), {1, 0.5f}, {44, 0}, widgets::PointerDirection::Left, 56)->gameObject();
  // Clicked is emitted besides the opening, which the callback given to BuildIconButton already
  // does.
  if (auto* b = go->GetComponent<ui::Button>()) b->onClick.Connect(button, [button] { button->Clicked.Emit(); });
  button->Refresh();  // its first enable ran before the parts above were set
  return button;
}

HookHandles RegisterChestIconEntry(bool free_chest) {
  HookHandles held;
  // The flag is captured by value because the entry outlives this call. With it false, no chest
  // queued and a free one available, the entry answers hidden.
  held += gameui::HudIcons::Register(kChestIconSlot, {.visible = [free_chest] {
                                        return PlayerData::PendingChestCount() > 0 ||
                                               (free_chest && DailyFreeChest::IsAvailable());
                                      }});
  for (Signal<>* s : {&PlayerData::ChestsChanged, &DailyFreeChest::Changed})
    held += ScopedConnection(s->Connect([] { gameui::HudIcons::Changed(kChestIconSlot); }));
  return held;
}

}  // namespace orv::items
