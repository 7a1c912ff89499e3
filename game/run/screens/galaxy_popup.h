#pragma once
// The galaxy browser: a popup that steps through the galaxies with their health and income
// multipliers and the highest planet reached, and travels to another unlocked galaxy (through a
// prestige when one is possible, else after a confirmation). The HUD's button opens it by its kind.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "game/ui/popup.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv {
namespace ui {
class Button;
class Label;
}  // namespace ui

namespace run {

// What the browser asks of the prestige system. Until it installs its own: no prestige is
// possible, the event economy is read from the popup factory, and a travel notes the galaxy's
// last completed sector, moves to sector 1 of the target, forgets the run save and rebuilds the run.
struct GalaxyTravel {
  static constexpr std::int32_t kPrestigeFromPlanet = 3;
  static inline Hook<bool()> CanPrestigeHandler{"GalaxyTravel::CanPrestigeHandler"};
  static inline Hook<bool()> InEventEconomyHandler{"GalaxyTravel::InEventEconomyHandler"};
  static inline Hook<bool(std::int32_t galaxy, double extra_mult)> TravelHandler{"GalaxyTravel::TravelHandler"};

  static bool CanPrestige();
  static bool InEventEconomy();
  // An unlocked galaxy other than the current one, outside the event economy.
  static bool CanTravelTo(std::int32_t galaxy);
  // True when the run moved to `galaxy`.
  static bool TravelToGalaxy(std::int32_t galaxy, double extra_mult);
  static void Reset() {
    CanPrestigeHandler = {};
    InEventEconomyHandler = {};
    TravelHandler = {};
  }
};

class GalaxyPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  // The template installed by the scene's feature entry, held by its handle.
  [[nodiscard]] static HookHandle InstallPopup(gameui::GamePopupController& popups);
  // The prestige popup, opened by id: its owner installs it.
  static constexpr std::string_view kPrestigeInfoPopupId = "PrestigeInfoPopup";

  Ref<ui::Button> CloseButton, PreviousGalaxyButton, NextGalaxyButton, TravelButton;
  Ref<ui::Label> NameText, HealthMultText, IncomeMultText, HighestReachedText, WarningText;
  Ref<ui::Label> TitleText, HpMultiplierHeaderText, HighestPlanetHeaderText, IncomeMultHeaderText, TravelButtonText;
  std::string NotReachedText = "-";

  // The highest unlocked galaxy plus one: the first locked galaxy can be looked at.
  static std::int32_t LastBrowsableGalaxy();

  void Init(Action on_complete) override;
  void Step(std::int32_t delta);
  void Render();
  void Travel(std::int32_t target, bool confirmed);
  void Close();
  void OnGalaxyChanged();
  std::int32_t shownGalaxy() const { return shown_; }

  void Update() override;
  void OnDestroy() override;

 private:
  std::int32_t shown_ = 1;
  std::int32_t last_planet_ = 0;
  bool listening_ = false;
};

}  // namespace run
}  // namespace orv
