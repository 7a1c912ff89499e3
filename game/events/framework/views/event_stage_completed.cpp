/*
 * Builds a cleared stage's popup body, arranges it for tall or wide panels, and drives its rank
 * climb and gem payout. BuildStageParts comes first, since the other steps work through the
 * references it fills and skip the widgets that are absent. ShowStageOpening then sets the
 * starting texts, AimStageClimb starts the count towards a rank, and ShowStageClimb fills the
 * lines the opening hid. On the way out TakeStageFlyOrigin has to run before HandStageGems for the
 * gems to leave from the button.
 */
#include "game/events/framework/views/event_stage_completed.h"

#include "game/localization/localization.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {

namespace {

// Both the build and the later layout place lines by these heights, so a change here moves the two
// together.
constexpr float kRewardH = 64, kRankH = 48, kClimbH = 44, kGapH = 40;
constexpr float kLines = kRewardH + kRankH + kClimbH;

float BoardHeight() {
  return EventRankClimbUI::kVisibleRows * EventRankClimbUI::kRowHeight + 2 * kit::Theme::Current().spacing.s;
}

}  // namespace

float EventStageCompletedParts::Top() {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return 72 + sp.l + 40 + sp.m;
}

void EventStageCompletedParts::BuildStageParts(kit::ImageElement& panel, EventModeId mode,
                                               const char* boost_title_key) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  float y = Top();
  // Each call places its label at y and then moves y down by the label's height, so the order of
  // the calls is the order on screen. The anchors stretch across the panel, which makes the
  // negative width an inset of sp.l on each side.
  auto line = [&](const char* name, kit::TextStyle style, float h, Color c) {
    kit::LabelElement l = kit::Label(panel, "", style).Name(name);
    l.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, h).Pos(0, -y).Align(ui::HAlign::Center).AutoSize().Color(c);
    y += h;
    return l.label();
  };
  RewardText = line("Reward", kit::TextStyle::Title, kRewardH, th.palette.gems);
  RankText = line("Rank", kit::TextStyle::Body, kRankH, th.palette.text);
  ClimbText = line("Climb", kit::TextStyle::Body, kClimbH, th.palette.success);
  kit::Element board = kit::Rect(panel, "Board").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
  board.Size(-2 * sp.l, BoardHeight()).Pos(0, -y - sp.s);
  Climb = Ref<EventRankClimbUI>(BuildRankClimb(board, mode));
  BoardRect = board.rect();
  y += BoardHeight() + sp.s;
  RankGapText = line("RankGap", kit::TextStyle::Small, kGapH, th.palette.text_muted);
  BandGapText = line("BandGap", kit::TextStyle::Small, kGapH, th.palette.text_muted);
  kit::ButtonElement shop = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Boost");
  shop.Anchor({0, 0}).Size(260, 96).Pos(sp.l, sp.l);
  if (ui::Label* l = shop.caption()) Loc::Set(*l, boost_title_key);
  BoostButton = shop.button();
  kit::ButtonElement go = kit::Button(panel, "", kit::Accent::Success).Name("Continue");
  go.Anchor({1, 0}).Size(300, 96).Pos(-sp.l, sp.l);
  if (ui::Label* l = go.caption()) Loc::Set(*l, "Common.Claim");
  ContinueButton = go.button();
}

void EventStageCompletedParts::LayOutStageParts(ui::RectTransform* panel, bool wide) const {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  if (panel) panel->setSizeDelta(wide ? kWideSize : kTallSize);
  const float end = wide ? 0.5f : 1.0f;
  // Changes just the anchors and the position; the height and side inset stay as BuildStageParts
  // set them.
  auto at = [&](ui::Label* l, float y) {
    if (!l) return;
    ui::RectTransform* r = l->rectTransform();
    r->setAnchors({0, 1}, {end, 1});
    r->setAnchoredPosition({0, -y});
  };
  // The template's lines, the board's height taken out of the column in wide.
  const float top = Top();
  at(RewardText.get(), top);
  at(RankText.get(), top + kRewardH);
  at(ClimbText.get(), top + kRewardH + kRankH);
  // The three lines above take 64 + 48 + 44 = 156. In wide the gaps follow them directly, while in
  // tall the board's height comes between, matching the column BuildStageParts laid.
  const float gaps = wide ? top + kLines + sp.s : top + kLines + BoardHeight() + sp.s;
  at(RankGapText.get(), gaps);
  at(BandGapText.get(), gaps + kGapH);
  if (ui::RectTransform* b = BoardRect.get()) {
    // In wide the board starts level with the reward line on the right half; in tall it starts
    // below the three lines.
    b->setAnchors({wide ? 0.5f : 0.0f, 1}, {1, 1});
    b->setSizeDelta({-2 * sp.l, BoardHeight()});
    b->setAnchoredPosition({0, -(wide ? top : top + kLines + sp.s)});
  }
  auto button = [&](ui::Button* btn, Vec2 anchor, float x, float width) {
    if (auto* r = btn ? btn->GetComponent<ui::RectTransform>() : nullptr) {
      r->setAnchors(anchor, anchor);
      r->setAnchoredPosition({x, sp.l});
      r->setSizeDelta({width, r->sizeDelta().y});
    }
  };
  // In wide the buttons share the left 600 of the panel's 1200, and 240 + 280 leaves 80 for insets
  // and the gap. In tall 260 + 300 leaves 100 of 660.
  button(BoostButton.get(), {0, 0}, sp.l, wide ? 240.0f : 260.0f);
  button(ContinueButton.get(), {end, 0}, -sp.l, wide ? 280.0f : 300.0f);
}

void EventStageCompletedParts::ShowStageOpening(const std::string& reward, std::int32_t rank_before,
                                                std::function<void(std::int32_t)> show_rank) {
  if (ui::Label* l = RewardText.get()) {
    l->gameObject()->SetActive(!reward.empty());
    Loc::SetText(*l, reward);
  }
  for (ui::Label* l : {ClimbText.get(), RankGapText.get(), BandGapText.get()})
    if (l) l->gameObject()->SetActive(false);
  // The direct call has to come before the move below, which hands the callback over to the climb
  // widget.
  if (show_rank) show_rank(rank_before);
  if (EventRankClimbUI* c = Climb.get()) c->RankShown = std::move(show_rank);
}

bool EventStageCompletedParts::AimStageClimb(std::int32_t rank_before, std::int32_t rank) {
  // The target starts at 0, so the first valid rank plays. A repeated answer with the same rank
  // returns here and does not restart the climb, while a changed rank plays again from the
  // rank_before given.
  if (rank < 1 || rank == target_) return false;
  target_ = rank;
  if (EventRankClimbUI* c = Climb.get()) c->Play(rank_before, rank);
  return true;
}

void EventStageCompletedParts::ShowStageClimb(const StageClimbView& v) {
  auto set = [](const Ref<ui::Label>& ref, const std::string& text) {
    if (ui::Label* l = ref.get()) {
      l->gameObject()->SetActive(!text.empty());
      Loc::SetText(*l, text);
    }
  };
  set(ClimbText, v.climb);
  set(RankGapText, v.next_rank_gap);
  set(BandGapText, v.next_band_gap);
}

void EventStageCompletedParts::TakeStageFlyOrigin() {
  // The first position found is kept, so a later call can't replace it. Without a button the
  // origin stays empty and the flight starts at the screen's centre.
  if (origin_) return;
  if (auto* rt = ContinueButton ? ContinueButton->GetComponent<ui::RectTransform>() : nullptr)
    origin_ = widgets::GemFlyFx::ScreenPosOf(rt);
}

void EventStageCompletedParts::HandStageGems(std::int64_t gems, const GemHand& hand, bool hiding) {
  if (handed_) return;
  // Set before a hook runs, so a hook that leads back here can't hand the gems out twice. An
  // amount of zero or less also counts as handed.
  handed_ = true;
  if (gems <= 0) return;
  // At most one hook receives the amount: the flight needs both a hiding popup and a fly hook, and
  // otherwise the release gets it.
  if (hiding && hand.fly) hand.fly(gems, origin_ ? *origin_ : widgets::GemFlyFx::ScreenCenter());
  else if (hand.release) hand.release(gems);
}

}  // namespace orv::events
