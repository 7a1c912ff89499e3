#pragma once
// The base of the event screens' popups: the mode it shows (handed over by the popup factory),
// its system and screens, the frame every one of them shares (panel, title, corner close, league
// header and timer), the warning toast and the hand-over to another role of the same mode, which
// closes every popup first and passes this popup's completion on.
#include <cstdint>
#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_screens.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::events {

namespace kit = ui::kit;

class EventPopup : public gameui::Popup, public gameui::PopupInput<EventModeId> {
 public:
  EventModeId Mode = EventModeId::Tournament;
  Ref<ui::Label> TitleText, LeagueNameText, TimerText;
  Ref<ui::Button> CloseButton;

  void SetInput(const EventModeId& mode) override { Mode = mode; }
  EventSystem* System() const { return EventScreens::SystemOf(Mode); }
  const EventScreens* Screens() const { return EventScreens::Of(Mode); }
  void Close();
  // Runs the hand-over asked for, one frame after it was asked.
  void Update() override;
  // Shrinks the popup to fit a screen shorter or narrower than its panel (wide and tall shapes).
  void LateUpdate() override;
  // A panel whose middle scrolls: on a screen shorter than the panel it is first made shorter,
  // down to this height, and only then scaled, so its text keeps its size (0: only scaled).
  float shortest_panel = 0;

 protected:
  // The shared frame under `root`: a panel of `size` with the title, the corner close button and,
  // below the title, the league line and the timer line. Answers the panel.
  kit::ImageElement BuildFrame(GameObject* root, Vec2 size, bool league_line);
  void BindClose();
  // A panel that sizes itself to its content: the new height is also the one a short screen
  // shortens from (see shortest_panel).
  void SetPanelHeight(float height);
  void SetTitle(const std::string& key);
  // The league line in the league's colour; hidden for a mode without leagues.
  void ShowLeague(std::int32_t league);
  // "Ends in 2 d 18 h 40 min" while the window runs; else "Starts in ..." (`board`: the event is
  // over); rewritten only when the minute changes.
  void ShowTimer(bool board = false);
  static void Warn(const std::string& text);
  void HandTo(EventPopupRole role);
  // The reward table at the player's league.
  void OpenRewardTable() const;
  bool HandingOff() const { return handoff_ >= 0; }

 private:
  Ref<ui::RectTransform> panel_;
  float authored_height_ = 0;
  int handoff_ = -1;
  bool handoff_ready_ = false;
  std::int64_t shown_minutes_ = -1;
  std::string shown_key_;
};

}  // namespace orv::events
