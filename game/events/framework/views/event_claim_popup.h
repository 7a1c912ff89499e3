#pragma once
// The result of a finished window and its claim: the final rank, the league moved up, down or
// kept, the stage reached, the best score and the rewards won (the types the client shows). It
// cannot be dismissed until a claim has failed; a claim that granted here flies the gems from the
// popup. Opened without a result, it shows the live summary and fetches the final result itself
// (ResultFetch), then shows the rewards, a settled window that owes nothing, or a failure.
#include <memory>
#include <optional>

#include "engine/core/hook.h"
#include "game/events/framework/result_fetch.h"
#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class EventClaimPopup final : public EventPopup,
                              public gameui::PopupInput<EventModeId, std::optional<ResultRecord>, bool>,
                              public gameui::PopupInput<std::optional<ResultRecord>, bool> {
 public:
  enum class State { Loading = 0, Rewards, NoRewards, Failed };

  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode);

  Ref<ui::Label> RankText, LeagueResultText, StageText, ScoreText, RewardsText, NoRewardText, ClaimButtonText,
      LoadingText;
  Ref<ui::RectTransform> RewardsRoot, StageIconRoot;
  Ref<ui::Image> StageIcon;
  Ref<ui::Button> ClaimButton;
  std::optional<ResultRecord> Result;
  bool Preview = false;
  // Real seconds and the retry jitter of the fetch (absent: unscaled time, a random fraction).
  static inline Hook<double()> Clock{"EventClaimPopup::Clock"};
  static inline Hook<double()> Jitter{"EventClaimPopup::Jitter"};

  using EventPopup::SetInput;
  void SetInput(const EventModeId& mode, const std::optional<ResultRecord>& result, const bool& preview) override {
    Mode = mode;
    SetInput(result, preview);
  }
  void SetInput(const std::optional<ResultRecord>& result, const bool& preview) override {
    Result = result;
    Preview = preview;
  }
  void Init(Action on_complete) override;
  void Update() override;
  void OnClaimClicked();
  bool Claiming() const { return claiming_; }
  State state() const { return state_; }
  const ResultFetch* Fetch() const { return fetch_.get(); }

 private:
  void ShowFinal(const ResultRecord& result);
  void ShowNoRewards();
  void RenderSummary(std::int32_t stage, const EventScore& best, std::int32_t rank);
  void RenderRewards(const ResultRecord& result);
  void SetState(State s);
  void SetLeavable();
  void SetLoading(bool on);
  // The panel's height for what it shows: the stage's picture, the claim band.
  void FitPanel();
  bool claiming_ = false;
  bool stage_icon_shown_ = false;
  State state_ = State::Loading;
  std::unique_ptr<ResultFetch> fetch_;
};

}  // namespace orv::events
