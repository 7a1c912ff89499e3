#include "game/hud/icons_ui.h"

#include <algorithm>
#include <string_view>


namespace orv::gameui {

namespace {
using events::EventModeId;

EventModeId ModeAt(std::size_t i) { return static_cast<EventModeId>(i); }

// What a mode's state change refreshes: its own button, then the others of the group it names, in
// id order.
std::vector<EventModeId> GroupOf(EventModeId m) {
  std::vector<EventModeId> group{m};
  const char* name = HudModes::Of(m).refreshes;
  if (!name) return group;
  for (std::size_t i = 0; i < events::kMaxEventModes; ++i) {
    const char* other = HudModes::Of(ModeAt(i)).group;
    if (ModeAt(i) != m && other && std::string_view(other) == name) group.push_back(ModeAt(i));
  }
  return group;
}
}  // namespace

void IconsHooks::Reset() {
  OnboardingChanged.Clear();
  EventStateChanged.Clear();
  EventButtonVisible = nullptr;
  RefreshEventLocalState = nullptr;
  HudIcons::Reset();
}

double IconsUI::Clock() const { return Now ? Now() : Time::unscaledTimeAsDouble(); }

IconSlot IconsUI::SlotOf(EventModeId mode) { return HudModes::Of(mode).button.value_or(IconSlot::Settings); }

void IconsUI::SetButton(IconSlot slot, GameObject* button) {
  Ref<GameObject>& held = buttons_[Index(slot)];
  if (held.get() == button) return;
  if (held) Destroy(held.get());
  held = button;
  if (!button) return;
  button->transform()->SetParent(transform(), false);
  // Keep slot order among the buttons present.
  int index = 0;
  for (std::size_t i = 0; i < Index(slot); ++i)
    if (buttons_[i]) ++index;
  button->transform()->SetSiblingIndex(index);
  if (slot == IconSlot::Settings) {
    if (subscribed_) button->SetActive(true);
  } else {
    Refresh(slot);
  }
}

bool IconsUI::Latched() const { return std::any_of(mode_on_.begin(), mode_on_.end(), [](bool b) { return b; }); }

std::optional<bool> IconsUI::ShouldShow(IconSlot slot) const {
  if (slot == IconSlot::Settings) return std::nullopt;  // the HUD's own: always there
  bool show = false;
  if (const auto owner = HudModes::OwnerOf(slot)) {
    show = IconsHooks::EventButtonVisible(*owner);
  } else if (const HudIconEntry* entry = HudIcons::Of(slot)) {
    if (!entry->visible) return std::nullopt;  // its owner shows and hides it
    // A copy: the rule may end its own entry.
    const std::function<bool()> rule = entry->visible;
    show = rule();
  }
  // A slot no one took stays hidden.
  return show && HudIcons::Revealed(slot);
}

void IconsUI::Refresh(IconSlot slot) {
  if (static_cast<std::int32_t>(slot) < 0 || static_cast<std::int32_t>(slot) >= kIconSlotCount) return;
  GameObject* button = buttons_[Index(slot)].get();
  if (!button || Latched()) return;
  if (const std::optional<bool> show = ShouldShow(slot)) button->SetActive(*show);
}

void IconsUI::RefreshEvent(EventModeId mode) {
  Refresh(SlotOf(mode));
}

void IconsUI::RefreshAll() {
  for (int s = 0; s < kIconSlotCount; ++s) Refresh(static_cast<IconSlot>(s));
}

void IconsUI::Init() {
  if (GameObject* settings = Button(IconSlot::Settings)) settings->SetActive(true);
  if (!subscribed_) {
    subscribed_ = true;
    // Bound to the column's life, not to its enabled state: a hidden column still follows.
    const Object* self = this;
    auto keep = [this](auto&, Connection c) { connections_.push_back(std::move(c)); };
    keep(HudIcons::ChangedSignal(), HudIcons::ChangedSignal().Connect(self, [this](IconSlot slot) { Refresh(slot); }));
    keep(IconsHooks::OnboardingChanged, IconsHooks::OnboardingChanged.Connect(self, [this] {
      for (int s = 0; s < kIconSlotCount; ++s)
        if (HudIcons::HasReveal(static_cast<IconSlot>(s))) Refresh(static_cast<IconSlot>(s));
    }));
    keep(IconsHooks::EventStateChanged, IconsHooks::EventStateChanged.Connect(self, [this](EventModeId m) {
      for (EventModeId g : GroupOf(m)) RefreshEvent(g);
    }));
  }
  RefreshAll();
}

void IconsUI::SetEventMode(EventModeId mode, bool active) {
  const auto i = static_cast<std::size_t>(mode);
  if (!HudModes::HasLayout(mode) || i >= mode_on_.size()) return;
  mode_on_[i] = active;
  if (!active) RefreshAll();
}

void IconsUI::Update() {
  const double now = Clock();
  if (now < next_event_check_) return;
  next_event_check_ = now + EventScheduleCheckSeconds;
  // A window that opens or closes without a state event still shows within one period; the
  // modes update while latched, the buttons do not.
  for (std::size_t i = 0; i < events::kMaxEventModes; ++i) {
    const EventModeId m = ModeAt(i);
    if (!HudModes::Of(m).polled) continue;
    if (IconsHooks::RefreshEventLocalState) IconsHooks::RefreshEventLocalState(m);
    RefreshEvent(m);
  }
  for (int s = 0; s < kIconSlotCount; ++s) {
    const auto slot = static_cast<IconSlot>(s);
    if (const HudIconEntry* entry = HudIcons::Of(slot); entry && entry->polled) Refresh(slot);
  }
}

void IconsUI::OnDestroy() {
  for (Connection& c : connections_) c.Disconnect();
  connections_.clear();
}

}  // namespace orv::gameui
