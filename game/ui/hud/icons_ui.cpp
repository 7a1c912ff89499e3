/*
 * Decides which feature buttons are active in the HUD's button column. Features put buttons in
 * through SetButton; Init subscribes to their signals, and a signal leads to Refresh, which puts
 * the question to ShouldShow and applies the answer. Update asks again on a timer, for windows
 * that change without a signal. While any entry of mode_on_ is set, Refresh changes nothing.
 */
#include "game/ui/hud/icons_ui.h"

#include <algorithm>

#include "game/run/sector_progress.h"
#include "game/state/player_data.h"

namespace orv::gameui {

namespace {
using events::EventModeId;
bool Ask(const std::function<bool()>& f) { return f && f(); }

// What a mode's state change refreshes: its own button and the ones it registered.
std::vector<EventModeId> GroupOf(EventModeId m) {
  std::vector<EventModeId> group{m};
  const std::vector<EventModeId>& more = HudModes::Of(m).refreshes;
  group.insert(group.end(), more.begin(), more.end());
  return group;
}

EventModeId ModeAt(std::size_t i) { return static_cast<EventModeId>(i); }
}  // namespace

void IconsHooks::Reset() {
  TournamentStateChanged.Clear();
  OnboardingChanged.Clear();
  ExoticChanged.Clear();
  EventStateChanged.Clear();
  TournamentButtonVisible = BattlePassEnabled = BattlePassButtonVisible = ExoticUnlocked = nullptr;
  EventButtonVisible = nullptr;
  RefreshEventLocalState = nullptr;
  OffersChanged.Clear();
  OfferButtonVisible = nullptr;
}

double IconsUI::Clock() const { return Now ? Now() : Time::unscaledTimeAsDouble(); }

IconSlot IconsUI::SlotOf(EventModeId mode) { return HudModes::Of(mode).button.value_or(IconSlot::Settings); }

void IconsUI::SetButton(IconSlot slot, GameObject* button) {
  Ref<GameObject>& held = buttons_[Index(slot)];
  // Handing in the button already held must stop here, or the next line would destroy it. A null
  // button empties the slot.
  if (held.get() == button) return;
  if (held) Destroy(held.get());
  held = button;
  if (!button) return;
  button->transform()->SetParent(transform(), false);
  // Keep slot order among the buttons present.
  int index = 0;
  // The position counts just the filled slots below this one: with two of them filled the button
  // becomes child 2, however many empty slots lie between.
  for (std::size_t i = 0; i < Index(slot); ++i)
    if (buttons_[i]) ++index;
  button->transform()->SetSiblingIndex(index);
  // The settings button is shown here only once Init has run; before that it keeps its state and
  // Init shows it. The daily quest button is left as it was handed in.
  if (slot == IconSlot::Settings) {
    if (subscribed_) button->SetActive(true);
  } else if (slot != IconSlot::DailyQuest) {
    Refresh(slot);
  }
}

bool IconsUI::Latched() const { return std::any_of(mode_on_.begin(), mode_on_.end(), [](bool b) { return b; }); }

bool IconsUI::ShouldShow(IconSlot slot) const {
  switch (slot) {
    case IconSlot::Chest: return PlayerData::PendingChestCount() > 0 || Ask(IconsHooks::ChestOffered);
    case IconSlot::Tournament: {
      const auto owner = HudModes::OwnerOf(slot);
      return owner && IconsHooks::EventButtonVisible(*owner) && Ask(IconsHooks::TournamentButtonVisible);
    }
    case IconSlot::BattlePass: return Ask(IconsHooks::BattlePassEnabled) && Ask(IconsHooks::BattlePassButtonVisible);
    case IconSlot::Exotic: return Ask(IconsHooks::ExoticUnlocked);
    case IconSlot::Event1:
    case IconSlot::Event2:
    case IconSlot::Event3:
    case IconSlot::Event4:
    case IconSlot::Event5:
    case IconSlot::Event6: {
      // A slot no mode took stays hidden.
      const auto owner = HudModes::OwnerOf(slot);
      return owner && IconsHooks::EventButtonVisible(*owner);
    }
    case IconSlot::OfferPack:
    case IconSlot::OfferNoAds:
    case IconSlot::OfferTournament: return IconsHooks::OfferButtonVisible && IconsHooks::OfferButtonVisible(slot);
    case IconSlot::Settings:
    case IconSlot::DailyQuest: break;
  }
  return true;
}

void IconsUI::Refresh(IconSlot slot) {
  // The settings and daily quest buttons are the scene's: the column never hides them.
  if (slot == IconSlot::Settings || slot == IconSlot::DailyQuest) return;
  GameObject* button = buttons_[Index(slot)].get();
  // A change that arrives while latched is not stored; the full refresh after the latch opens asks
  // anew.
  if (!button || Latched()) return;
  const bool show = ShouldShow(slot);
  if (slot == IconSlot::Exotic && button->activeSelf() == show) return;
  button->SetActive(show);
}

void IconsUI::RefreshEvent(EventModeId mode) {
  Refresh(SlotOf(mode));
}

void IconsUI::RefreshAll() {
  // The loop relies on the enum's order: a slot declared outside Chest to Exotic is not reached
  // and needs a call of its own.
  for (int s = static_cast<int>(IconSlot::Chest); s <= static_cast<int>(IconSlot::Exotic); ++s)
    Refresh(static_cast<IconSlot>(s));
  RefreshOffers();
}

void IconsUI::RefreshOffers() {
  for (IconSlot s : {IconSlot::OfferPack, IconSlot::OfferNoAds, IconSlot::OfferTournament}) Refresh(s);
}

void IconsUI::Init() {
  if (GameObject* settings = Button(IconSlot::Settings)) settings->SetActive(true);
  // A second Init refreshes again but does not connect again, which would run each handler twice
  // per signal.
  if (!subscribed_) {
    subscribed_ = true;
    // Bound to the column's life, not to its enabled state: a hidden column still follows.
    const Object* self = this;
    auto keep = [this](auto&, Connection c) { connections_.push_back(std::move(c)); };
    keep(PlayerData::ChestsChanged, PlayerData::ChestsChanged.Connect(self, [this] { RefreshChest(); }));
    keep(IconsHooks::TournamentStateChanged,
         IconsHooks::TournamentStateChanged.Connect(self, [this] { RefreshTournament(); }));
    keep(IconsHooks::OnboardingChanged, IconsHooks::OnboardingChanged.Connect(self, [this] {
      RefreshTournament();
      RefreshBattlePass();
    }));
    keep(IconsHooks::EventStateChanged, IconsHooks::EventStateChanged.Connect(self, [this](EventModeId m) {
      // If mode A registered B and C as its refreshes, an event for A re-asks A, B and C.
      for (EventModeId g : GroupOf(m)) RefreshEvent(g);
    }));
    keep(run::SectorProgress::GalaxyChanged(), run::SectorProgress::GalaxyChanged().Connect(self, [this] {
      RefreshExotic();
    }));
    keep(IconsHooks::ExoticChanged, IconsHooks::ExoticChanged.Connect(self, [this] { RefreshExotic(); }));
    keep(IconsHooks::OffersChanged, IconsHooks::OffersChanged.Connect(self, [this] { RefreshOffers(); }));
  }
  RefreshAll();
}

void IconsUI::SetEventMode(EventModeId mode, bool active) {
  const auto i = static_cast<std::size_t>(mode);
  if (!HudModes::HasLayout(mode) || i >= mode_on_.size()) return;
  // The flag is stored first, since RefreshAll does nothing while latched. With two layouts on,
  // switching one off still changes no button; switching off the second does the refresh.
  mode_on_[i] = active;
  if (!active) RefreshAll();
}

void IconsUI::Update() {
  const double now = Clock();
  if (now < next_event_check_) return;
  // The first frame checks at once, as the deadline starts at 0. The next deadline counts from
  // now, not from the old one: a check at 100 sets 120, and a long pause leads to one check, not a
  // burst.
  next_event_check_ = now + EventScheduleCheckSeconds;
  // A window that opens or closes without a state event still shows within one period; the
  // modes update while latched, the buttons do not.
  for (std::size_t i = 0; i < events::kEventModeCount; ++i) {
    const EventModeId m = ModeAt(i);
    if (!HudModes::Of(m).polled) continue;
    // The mode's local state is brought up to date before its button asks, so the answer can rest
    // on the current window.
    if (IconsHooks::RefreshEventLocalState) IconsHooks::RefreshEventLocalState(m);
    RefreshEvent(m);
  }
  RefreshExotic();
}

void IconsUI::OnDestroy() {
  // The handlers capture this column's pointer, so they must be disconnected before it goes.
  for (Connection& c : connections_) c.Disconnect();
  connections_.clear();
}

}  // namespace orv::gameui
