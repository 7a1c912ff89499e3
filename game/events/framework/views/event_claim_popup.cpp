#include "game/events/framework/views/event_claim_popup.h"

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "game/events/framework/event_view_model.h"
#include "game/localization/localization.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {
namespace {

// The panel, grown by the stage's picture where a mode has one, and the band at its foot that the
// claim button and the loading line use: a result without them ends above it. The rewards card
// (or the no-reward line in its place) is as tall as the column leaves it, so no band stays empty
// between it and the claim button.
constexpr float kPanelHeight = 650, kStageIconRow = 80, kClaimBand = 190, kRewardsHeight = 100;
constexpr float kLeagueLine = 56, kStageLine = 48;

}  // namespace

Template EventClaimPopup::MakeTemplate(EventModeId mode) {
  return [mode] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("EventClaimPopup");
    auto* popup = root->AddComponent<EventClaimPopup>();
    popup->Mode = mode;
    kit::ImageElement panel = popup->BuildFrame(root, {640, kPanelHeight}, false);
    if (popup->TimerText) popup->TimerText->gameObject()->SetActive(false);

    kit::GroupElement body = kit::Column(panel, sp.m).Name("Body");
    body.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, 560).Pos(0, -(72 + sp.l + sp.m));
    body.ControlSize(true, false).Expand(true, false);
    auto line = [&](const char* name, kit::TextStyle style, float h) {
      kit::LabelElement l = kit::Label(body, "", style).Name(name).Preferred(-1, h);
      l.Align(ui::HAlign::Center).Wrap().AutoSize();
      return l.label();
    };
    popup->RankText = line("Rank", kit::TextStyle::Title, 72);
    popup->LeagueResultText = line("LeagueResult", kit::TextStyle::Body, kLeagueLine);
    // The stage's picture centred over its line, in a holder the column may widen.
    kit::Element holder = kit::Rect(body, "StageIconHolder").Preferred(-1, 64);
    kit::ImageElement stage_icon = kit::Image(holder, nullptr, Color::white(), "StageIcon");
    stage_icon.Anchor({0.5f, 0.5f}).Size(64, 64).PreserveAspect().Raycast(false);
    popup->StageIcon = stage_icon.image();
    popup->StageIconRoot = holder.object()->GetComponent<ui::RectTransform>();
    holder.object()->SetActive(false);
    popup->StageText = line("Stage", kit::TextStyle::Body, kStageLine);
    popup->ScoreText = line("Score", kit::TextStyle::Body, 48);
    kit::ImageElement card = kit::Card(body, "RewardsCard").Preferred(-1, kRewardsHeight).Size(0, kRewardsHeight);
    popup->RewardsRoot = card.object()->GetComponent<ui::RectTransform>();
    kit::LabelElement header = kit::Label(card, "", kit::TextStyle::Caption).Name("RewardsHeader");
    header.Dock(ui::RectTransform::Edge::Top, 40, sp.s).Align(ui::HAlign::Center);
    if (ui::Label* l = header.label()) Loc::Set(*l, "Common.Rewards");
    kit::LabelElement rewards = kit::Label(card, "", kit::TextStyle::Body).Name("Rewards");
    // A long list (a chest's name among three rewards) shrinks inside the card, never over its heading.
    rewards.Fill(ui::Padding{sp.m, sp.m, 40 + sp.s, sp.s}).Align(ui::HAlign::Center).Wrap().AutoSize();
    popup->RewardsText = rewards.label();
    popup->NoRewardText = line("NoReward", kit::TextStyle::Body, kRewardsHeight);

    kit::LabelElement loading = kit::Label(panel, "...", kit::TextStyle::Muted).Name("Loading");
    loading.Anchor({0.5f, 0}).Size(400, 40).Pos(0, 140 + sp.m).Align(ui::HAlign::Center);
    popup->LoadingText = loading.label();
    kit::ButtonElement claim = kit::Button(panel, "", kit::Accent::Success).Name("Claim");
    claim.Anchor({0.5f, 0}).Size(360, 96).Pos(0, sp.l);
    popup->ClaimButton = claim.button();
    popup->ClaimButtonText = claim.caption();
    return root;
  };
}

void EventClaimPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  const EventScreens* screens = Screens();
  SetTitle(screens ? screens->result_title_key : "Events.CompleteTitle");
  if (ui::Label* l = ClaimButtonText.get()) Loc::Set(*l, "Common.Claim");
  if (ui::Label* l = NoRewardText.get()) Loc::Set(*l, screens ? screens->no_reward_key : "Events.Result.NoReward");
  BindClose();
  if (ui::Button* b = ClaimButton.get()) kit::Rebind(b->onClick, this, [this] { OnClaimClicked(); });
  claiming_ = false;
  if (Result) return ShowFinal(*Result);
  EventSystem* sys = System();
  if (!sys) return SetState(State::Failed);
  // A joined window that has ended is settled first, so the fetch's answer is the last word on
  // whether a result is owed (an ending seen after it would mark one owed again).
  sys->RefreshLocalState();
  // The live values until the final result arrives.
  EventScore live = sys->LiveScore().HasScore() ? sys->LiveScore() : sys->state().Best();
  if (!live.HasScore() && screens && screens->run_score) live = screens->run_score();
  const std::int32_t stage = screens && screens->live_stage ? screens->live_stage() : sys->mode().stage ? sys->mode().stage() : 0;
  RenderSummary(stage, live, live.HasScore() ? sys->RankFor(live) : 0);
  SetState(State::Loading);
  fetch_ = std::make_unique<ResultFetch>(
      *sys, Clock ? Clock.function() : std::function<double()>([] { return Time::unscaledTimeAsDouble(); }),
      Jitter ? Jitter.function() : std::function<double()>([] { return static_cast<double>(EngineRandom::Value()); }));
  fetch_->Start();
  Update();
}

void EventClaimPopup::Update() {
  EventPopup::Update();
  if (!fetch_ || state_ != State::Loading) return;
  fetch_->Step();
  if (fetch_->leavable()) SetLeavable();
  switch (fetch_->outcome()) {
    case ResultFetch::Outcome::Pending: return;
    case ResultFetch::Outcome::Result: ShowFinal(*fetch_->result()); break;
    case ResultFetch::Outcome::NoResult: ShowNoRewards(); break;
    case ResultFetch::Outcome::Failed: {
      SetState(State::Failed);
      const EventScreens* screens = Screens();
      Warn(Loc::Get(screens ? screens->results_failed_key : "Messages.Events.ResultsLoadFailed"));
      break;
    }
  }
}

void EventClaimPopup::SetState(State st) {
  state_ = st;
  if (ui::RectTransform* r = RewardsRoot.get()) r->gameObject()->SetActive(st == State::Rewards);
  if (ui::Label* l = NoRewardText.get()) l->gameObject()->SetActive(st == State::NoRewards);
  if (ui::Button* b = ClaimButton.get()) b->gameObject()->SetActive(st == State::Rewards);
  if (ui::Label* l = LoadingText.get()) l->gameObject()->SetActive(st == State::Loading);
  const bool leavable = st == State::NoRewards || st == State::Failed;
  FitPanel();
  closeOnClickDark = leavable;
  if (ui::Button* b = CloseButton.get()) b->gameObject()->SetActive(leavable);
}

void EventClaimPopup::FitPanel() {
  const bool claim_band = state_ == State::Rewards || state_ == State::Loading;
  // The base height holds one line between the rank and the score (the stage's): a mode without
  // it gives that height back, a league line is added, so the claim band keeps its distance below
  // the rewards whatever the mode shows.
  const float gap = kit::Theme::Current().spacing.m;
  float lines = 0;
  if (const ui::Label* l = LeagueResultText.get(); l && l->gameObject()->activeSelf()) lines += kLeagueLine + gap;
  if (const ui::Label* l = StageText.get(); l && !l->gameObject()->activeSelf()) lines -= kStageLine + gap;
  SetPanelHeight(kPanelHeight + (stage_icon_shown_ ? kStageIconRow : 0) - (claim_band ? 0 : kClaimBand) + lines);
}

void EventClaimPopup::SetLeavable() {
  closeOnClickDark = true;
  if (ui::Button* b = CloseButton.get()) b->gameObject()->SetActive(true);
}

void EventClaimPopup::SetLoading(bool on) {
  if (ui::Label* l = LoadingText.get()) l->gameObject()->SetActive(on);
  if (ui::Button* b = ClaimButton.get()) b->gameObject()->SetActive(!on);
}

void EventClaimPopup::ShowFinal(const ResultRecord& result) {
  Result = result;
  const EventScreens* screens = Screens();
  RenderSummary(screens && screens->result_stage ? screens->result_stage(result) : result.stage, result.best,
                result.final_rank);
  RenderRewards(result);
  SetState(State::Rewards);
}

void EventClaimPopup::ShowNoRewards() {
  EventSystem* sys = System();
  const std::optional<ResultRecord>& last = sys ? sys->LastResult() : std::nullopt;
  const EventScreens* s = Screens();
  if (sys && last && last->key == sys->state().LastJoinedKey()) {
    // A result without its best (nothing owed) shows what the run reached.
    const EventScore best = !last->best.HasScore() && s && s->run_score ? s->run_score() : last->best;
    RenderSummary(last->stage, best, last->final_rank);
  }
  // Otherwise the live summary drawn at Init stays.
  SetState(State::NoRewards);
}

void EventClaimPopup::RenderSummary(std::int32_t stage, const EventScore& best, std::int32_t rank) {
  const EventScreens* s = Screens();
  if (!s) return;
  if (ui::Label* l = RankText.get()) {
    if (rank < 1) Loc::Set(*l, "Events.Result.NoRank");
    else Loc::Set(*l, "Common.FinalRankLabel", std::to_string(rank));
  }
  if (ui::Label* l = StageText.get()) {
    const bool shown = static_cast<bool>(s->stage_text);
    l->gameObject()->SetActive(shown);
    if (shown) Loc::SetText(*l, s->stage_text(std::max(1, stage)));
  }
  ui::Image* icon = StageIcon.get();
  if (ui::RectTransform* root = StageIconRoot.get(); icon && root) {
    const SpritePtr sprite = s->stage_icon ? s->stage_icon(std::max(1, stage)) : nullptr;
    if (sprite) icon->setSprite(sprite);
    root->gameObject()->SetActive(sprite != nullptr);
    stage_icon_shown_ = sprite != nullptr;
    FitPanel();
  }
  if (ui::Label* l = ScoreText.get()) Loc::Set(*l, "Common.ScoreLabel", best.HasScore() ? s->FormatScore(best) : "-");
  if (ui::Label* l = LeagueResultText.get()) l->gameObject()->SetActive(false);
  FitPanel();
}

void EventClaimPopup::RenderRewards(const ResultRecord& result) {
  const EventScreens* s = Screens();
  const EventSystem* sys = System();
  if (!s || !sys) return;
  const ClaimView v = EventViewModel::Claim(result, sys->rewards());
  if (ui::Label* l = LeagueResultText.get()) {
    const bool leagues = s->league_count > 1;
    l->gameObject()->SetActive(leagues);
    if (leagues) {
      const char* key = v.promoted ? "Events.Result.Promoted" : v.demoted ? "Events.Result.Relegated" : "Events.Result.Stayed";
      // The league's name is the game's own text, but set plainly all the same.
      Loc::Set(*l, key, s->LeagueName(v.new_league_index));
      l->setColor(s->LeagueColor(v.new_league_index));
    }
  }
  if (ui::Label* l = RewardsText.get()) {
    std::string text;
    for (const Reward& r : v.rewards) {
      const std::string one = s->result_reward_text ? s->result_reward_text(r) : s->RewardText(r);
      if (!one.empty()) text += (text.empty() ? "" : "   ") + one;
    }
    Loc::SetText(*l, text.empty() ? "-" : text);
  }
  FitPanel();
}

void EventClaimPopup::OnClaimClicked() {
  if (Preview) return Close();
  EventSystem* sys = System();
  if (claiming_ || !sys) return;
  claiming_ = true;
  SetLoading(true);
  const ui::RectTransform* from_rect = RewardsText ? RewardsText->rectTransform() : nullptr;
  const Vec2 origin = from_rect ? widgets::GemFlyFx::ScreenPosOf(from_rect) : widgets::GemFlyFx::ScreenCenter();
  Ref<EventClaimPopup> self(this);
  sys->Claim([self, origin](const ClaimReply& reply, bool granted) {
    if (!self) return;
    self->claiming_ = false;
    self->SetLoading(false);
    if (reply.answer.success) {
      if (granted && reply.answer.result) {
        std::int64_t gems = 0;
        for (const Reward& r : reply.answer.result->rewards)
          if (r.type == "Gem" && r.amount > 0) gems += r.amount;
        if (gems > 0) widgets::GemFlyFx::Play(origin, gems);
      }
      self->Close();
      return;
    }
    // A failed claim unlocks closing; the result stays owed and comes back.
    self->closeOnClickDark = true;
    if (ui::Button* b = self->CloseButton.get()) b->gameObject()->SetActive(true);
    Warn(reply.answer.message.empty() ? kConnectionFailed : reply.answer.message);
  });
}

}  // namespace orv::events
