#pragma once
// The result of a finished window and its claim: the final rank, the league moved up, down or
// kept, the best score and the rewards won (the types the client shows). It cannot be dismissed
// until a claim has failed; a claim that granted here flies the gems from the popup.
#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class EventClaimPopup final : public EventPopup, public gameui::PopupInput<EventModeId, ResultRecord, bool> {
 public:
  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode = EventModeId::Tournament);

  Ref<ui::Label> RankText, LeagueResultText, ScoreText, RewardsText, ClaimButtonText, LoadingText;
  Ref<ui::Button> ClaimButton;
  ResultRecord Result;
  bool Preview = false;

  using EventPopup::SetInput;
  void SetInput(const EventModeId& mode, const ResultRecord& result, const bool& preview) override {
    Mode = mode;
    Result = result;
    Preview = preview;
  }
  void Init(Action on_complete) override;
  void OnClaimClicked();
  bool Claiming() const { return claiming_; }

 private:
  void Render();
  void SetLoading(bool on);
  bool claiming_ = false;
};

}  // namespace orv::events
