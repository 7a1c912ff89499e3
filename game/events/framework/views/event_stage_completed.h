#pragma once
// The body of a cleared stage's popup, shared by the modes whose stages end in one: the reward, the
// rank, the climb over a window of the board, the score still missing to pass the member above and
// to reach the next band, and the boost and continue buttons. Tall: one column; wide: texts and
// buttons on the left half, the board on the right, in a panel that fits a landscape screen unscaled.
// A plain part the popup derives from beside its frame, so its fields read as the popup's own.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/kit/kit.h"
#include "game/events/framework/views/event_rank_climb_ui.h"
#include "game/events/framework/views/event_stage_climb.h"

namespace orv::events {

struct EventStageCompletedParts {
  Ref<ui::Label> NextText, RewardText, RankText, ClimbText, RankGapText, BandGapText;
  Ref<ui::Button> ContinueButton, BoostButton;
  Ref<EventRankClimbUI> Climb;
  Ref<ui::RectTransform> BoardRect;

  static constexpr Vec2 kTallSize{660, 1000}, kWideSize{1200, 600};
  // The top of the body: under the title and the one line beneath it.
  static float Top();

  // Lays the body on `panel` (the frame's title and its line above it); the boost button carries
  // the shop's title.
  void BuildStageParts(kit::ImageElement& panel, EventModeId mode, const char* boost_title_key);
  void LayOutStageParts(ui::RectTransform* panel, bool wide) const;
  // The opening, before any board answer: the reward (hidden when empty) and the rank held before
  // the stage, written by `show_rank` now and by the climb as it counts; the climb's lines hidden.
  void ShowStageOpening(const std::string& reward, std::int32_t rank_before,
                        std::function<void(std::int32_t)> show_rank);
  // Plays the climb to `rank`; false, and nothing played, below 1 or for the rank already aimed at.
  bool AimStageClimb(std::int32_t rank_before, std::int32_t rank);
  // The climb's lines, each hidden when empty.
  void ShowStageClimb(const StageClimbView& v);
  std::int32_t StageTarget() const { return target_; }

  // Where the HUD takes the gems the stage paid: a flight from a screen point with the amount
  // already held back, and the release of that hold without a flight.
  struct GemHand {
    std::function<void(std::int64_t gems, Vec2 from)> fly;
    std::function<void(std::int64_t gems)> release;
  };
  // A hand over two hooks, each left out while nothing fills it.
  template <class Fly, class Release>
  static GemHand HandOf(const Fly& fly, const Release& release) {
    GemHand h;
    if (fly) h.fly = [&fly](std::int64_t gems, Vec2 from) { fly(gems, from); };
    if (release) h.release = [&release](std::int64_t gems) { release(gems); };
    return h;
  }
  // The place the gems fly from: the continue button's, taken on the first way out (a continue
  // or a backdrop tap).
  void TakeStageFlyOrigin();
  // The gems handed once, whatever ends the popup: flown from the place taken (else the screen's
  // centre) when it hides, released without a flight when it goes unseen or nothing flies.
  void HandStageGems(std::int64_t gems, const GemHand& hand, bool hiding);
  bool StageGemsHanded() const { return handed_; }

 private:
  std::int32_t target_ = 0;
  std::optional<Vec2> origin_;
  bool handed_ = false;
};

}  // namespace orv::events
