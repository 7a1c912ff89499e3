#pragma once
// The reward table of a mode by league: one band per rank range with its rewards, and buttons to
// step between the leagues (clamped to the mode's league count).
#include <vector>

#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class EventRewardsPopup final : public EventPopup, public gameui::PopupInput<EventModeId, std::int32_t> {
 public:
  // Enough for a mode's bands and a route of planets under them.
  static constexpr int kMaxBands = 40;
  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode);

  Ref<ui::Button> PreviousLeagueButton, NextLeagueButton;
  Ref<ui::Label> EmptyText;
  Ref<ui::RectTransform> Panel;
  // The scrolling bands, which start under the league line only where the mode has leagues.
  Ref<ui::RectTransform> BandsRect;
  struct Band {
    Ref<GameObject> Root;
    Ref<ui::Label> RankText, RewardsText;
    Ref<ui::Image> Background;
    Ref<ui::Image> Icon;  // a row's own picture (a stage's), before its label
  };
  std::vector<Band> Bands;
  std::int32_t LeagueIndex = 1;

  using EventPopup::SetInput;
  void SetInput(const EventModeId& mode, const std::int32_t& league) override {
    Mode = mode;
    LeagueIndex = league;
  }
  void Init(Action on_complete) override;
  void LateUpdate() override;
  void Step(int delta);
  void Render();
  std::int32_t LeagueCount() const;
  // "4-10", or "1" for a range of one rank.
  static std::string RankRange(const RewardRange& r);

 private:
  // The shown bands' rewards at one size, the one the longest fits at, so that no band's line
  // stands apart; again when a text or a width changes.
  void ShareRewardSize();
  std::size_t shared_key_ = 0;
};

}  // namespace orv::events
