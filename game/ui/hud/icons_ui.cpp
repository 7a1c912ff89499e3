#include "game/ui/hud/icons_ui.h"

#include <algorithm>

#include "game/run/sector_progress.h"
#include "game/state/player_data.h"

namespace orv::gameui {

namespace {
using events::EventModeId;
bool Ask(const std::function<bool()>& f) { return f && f(); }

// What a mode's state change refreshes: the solar, asteroid and terraform buttons share one group;
// the dyson and exoplanet buttons give way to the gates event.
std::vector<EventModeId> GroupOf(EventModeId m) {
  switch (m) {
    case EventModeId::Solar: return {EventModeId::Solar, EventModeId::Asteroid, EventModeId::Terraform};
    case EventModeId::Gates: return {EventModeId::Gates, EventModeId::Dyson, EventModeId::Exoplanet};
    case EventModeId::Dyson: return {EventModeId::Dyson, EventModeId::Exoplanet};
    case EventModeId::Exoplanet: return {EventModeId::Exoplanet, EventModeId::Dyson};
    case EventModeId::Asteroid: return {EventModeId::Asteroid, EventModeId::Solar, EventModeId::Terraform};
    case EventModeId::Terraform: return {EventModeId::Terraform, EventModeId::Solar, EventModeId::Asteroid};
    case EventModeId::Tournament: return {EventModeId::Tournament};
  }
  return {};
}

constexpr EventModeId kPollOrder[] = {EventModeId::Solar,     EventModeId::Gates,    EventModeId::Dyson,
                                    EventModeId::Exoplanet, EventModeId::Asteroid, EventModeId::Terraform};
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

IconSlot IconsUI::SlotOf(EventModeId mode) {
  switch (mode) {
    case EventModeId::Solar: return IconSlot::SolarEvent;
    case EventModeId::Gates: return IconSlot::GatesEvent;
    case EventModeId::Dyson: return IconSlot::DysonEvent;
    case EventModeId::Exoplanet: return IconSlot::ExoplanetEvent;
    case EventModeId::Asteroid: return IconSlot::AsteroidEvent;
    case EventModeId::Terraform: return IconSlot::TerraformEvent;
    case EventModeId::Tournament: return IconSlot::Tournament;
  }
  return IconSlot::Settings;
}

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
  } else if (slot != IconSlot::DailyQuest) {
    Refresh(slot);
  }
}

bool IconsUI::Latched() const { return std::any_of(mode_on_.begin(), mode_on_.end(), [](bool b) { return b; }); }

bool IconsUI::ShouldShow(IconSlot slot) const {
  switch (slot) {
    case IconSlot::Chest: return PlayerData::PendingChestCount() > 0 || Ask(IconsHooks::ChestOffered);
    case IconSlot::Tournament:
      return IconsHooks::EventButtonVisible(events::EventModeId::Tournament) && Ask(IconsHooks::TournamentButtonVisible);
    case IconSlot::BattlePass: return Ask(IconsHooks::BattlePassEnabled) && Ask(IconsHooks::BattlePassButtonVisible);
    case IconSlot::Exotic: return Ask(IconsHooks::ExoticUnlocked);
    case IconSlot::SolarEvent:
    case IconSlot::GatesEvent:
    case IconSlot::DysonEvent:
    case IconSlot::ExoplanetEvent:
    case IconSlot::AsteroidEvent:
    case IconSlot::TerraformEvent: {
      const auto mode = static_cast<EventModeId>(static_cast<int>(slot) - static_cast<int>(IconSlot::SolarEvent) +
                                                 static_cast<int>(EventModeId::Solar));
      return IconsHooks::EventButtonVisible(mode);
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
  if (!button || Latched()) return;
  const bool show = ShouldShow(slot);
  if (slot == IconSlot::Exotic && button->activeSelf() == show) return;
  button->SetActive(show);
}

void IconsUI::RefreshEvent(EventModeId mode) {
  Refresh(SlotOf(mode));
}

void IconsUI::RefreshAll() {
  for (IconSlot s : {IconSlot::Chest, IconSlot::Tournament, IconSlot::BattlePass, IconSlot::SolarEvent,
                     IconSlot::GatesEvent, IconSlot::DysonEvent, IconSlot::ExoplanetEvent, IconSlot::AsteroidEvent,
                     IconSlot::TerraformEvent, IconSlot::Exotic})
    Refresh(s);
  RefreshOffers();
}

void IconsUI::RefreshOffers() {
  for (IconSlot s : {IconSlot::OfferPack, IconSlot::OfferNoAds, IconSlot::OfferTournament}) Refresh(s);
}

void IconsUI::Init() {
  if (GameObject* settings = Button(IconSlot::Settings)) settings->SetActive(true);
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
  // The tournament plays on the main run's layout: nothing to latch.
  if (mode == EventModeId::Tournament || i >= mode_on_.size()) return;
  mode_on_[i] = active;
  if (!active) RefreshAll();
}

void IconsUI::Update() {
  const double now = Clock();
  if (now < next_event_check_) return;
  next_event_check_ = now + EventScheduleCheckSeconds;
  // A window that opens or closes without a state event still shows within one period; the
  // modes update while latched, the buttons do not.
  for (EventModeId m : kPollOrder) {
    if (IconsHooks::RefreshEventLocalState) IconsHooks::RefreshEventLocalState(m);
    RefreshEvent(m);
  }
  RefreshExotic();
}

void IconsUI::OnDestroy() {
  for (Connection& c : connections_) c.Disconnect();
  connections_.clear();
}

}  // namespace orv::gameui
