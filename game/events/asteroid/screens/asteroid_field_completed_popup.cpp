#include "game/events/asteroid/screens/asteroid_field_completed_popup.h"

#include "game/events/asteroid/screens/asteroid_field_icons.h"
#include "game/localization/localization.h"
#include "game/events/asteroid/screens/asteroid_popups.h"

namespace orv::events {

Template AsteroidFieldCompletedPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("AsteroidFieldCompletedPopup");
    auto* popup = root->AddComponent<AsteroidFieldCompletedPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    kit::ImageElement icon = kit::Image(panel, nullptr, Color::white(), "FieldIcon");
    icon.Anchor({0, 1}).Pivot({0, 1}).Size(72, 72).Pos(sp.m, -sp.m).Raycast(false);
    popup->FieldIcon = icon.image();
    popup->NextText = popup->TimerText;
    popup->TimerText = Ref<ui::Label>();
    float y = 72 + sp.l + 40 + sp.m;
    auto line = [&](const char* name, kit::TextStyle style, float h, Color c) {
      kit::LabelElement l = kit::Label(panel, "", style).Name(name);
      l.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, h).Pos(0, -y).Align(ui::HAlign::Center).AutoSize().Color(c);
      y += h;
      return l.label();
    };
    popup->RewardText = line("Reward", kit::TextStyle::Title, 64, th.palette.gems);
    popup->RankText = line("Rank", kit::TextStyle::Body, 48, th.palette.text);
    popup->ClimbText = line("Climb", kit::TextStyle::Body, 44, th.palette.success);
    kit::Element board = kit::Rect(panel, "Board").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
    board.Size(-2 * sp.l, 5 * EventRankClimbUI::kRowHeight + 2 * sp.s).Pos(0, -y - sp.s);
    popup->Climb = Ref<EventRankClimbUI>(BuildRankClimb(board, EventModeId::Asteroid));
    popup->BoardRect = board.rect();
    y += 5 * EventRankClimbUI::kRowHeight + 3 * sp.s;
    popup->RankGapText = line("RankGap", kit::TextStyle::Small, 40, th.palette.text_muted);
    popup->BandGapText = line("BandGap", kit::TextStyle::Small, 40, th.palette.text_muted);
    kit::ButtonElement shop = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Boost");
    shop.Anchor({0, 0}).Size(260, 96).Pos(sp.l, sp.l);
    if (ui::Label* l = shop.caption()) Loc::Set(*l, "Events.Asteroid.Shop.Title");
    popup->BoostButton = shop.button();
    kit::ButtonElement go = kit::Button(panel, "", kit::Accent::Success).Name("Continue");
    go.Anchor({1, 0}).Size(300, 96).Pos(-sp.l, sp.l);
    if (ui::Label* l = go.caption()) Loc::Set(*l, "Common.Claim");
    popup->ContinueButton = go.button();
    return root;
  };
}

void AsteroidFieldCompletedPopup::LayOut(bool wide) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  if (ui::RectTransform* panel = PanelRect()) panel->setSizeDelta(wide ? kWideSize : kTallSize);
  const float end = wide ? 0.5f : 1.0f;
  auto at = [&](ui::Label* l, float y) {
    if (!l) return;
    ui::RectTransform* r = l->rectTransform();
    r->setAnchors({0, 1}, {end, 1});
    r->setAnchoredPosition({0, -y});
  };
  // The same lines as the template's, the board's height taken out of the column in wide.
  const float top = 72 + sp.l + 40 + sp.m, board_h = 5 * EventRankClimbUI::kRowHeight + 2 * sp.s;
  at(RewardText.get(), top);
  at(RankText.get(), top + 64);
  at(ClimbText.get(), top + 112);
  const float gaps = wide ? top + 156 + sp.s : top + 156 + 5 * EventRankClimbUI::kRowHeight + 3 * sp.s;
  at(RankGapText.get(), gaps);
  at(BandGapText.get(), gaps + 40);
  if (ui::RectTransform* b = BoardRect.get()) {
    b->setAnchors({wide ? 0.5f : 0.0f, 1}, {1, 1});
    b->setSizeDelta({-2 * sp.l, board_h});
    b->setAnchoredPosition({0, -(wide ? top : top + 156 + sp.s)});
  }
  // The buttons keep to the left half in wide.
  auto button = [&](ui::Button* btn, Vec2 anchor, float x, float width) {
    if (auto* r = btn ? btn->GetComponent<ui::RectTransform>() : nullptr) {
      r->setAnchors(anchor, anchor);
      r->setAnchoredPosition({x, sp.l});
      r->setSizeDelta({width, r->sizeDelta().y});
    }
  };
  button(BoostButton.get(), {0, 0}, sp.l, wide ? 240.0f : 260.0f);
  button(ContinueButton.get(), {end, 0}, -sp.l, wide ? 280.0f : 300.0f);
}

void AsteroidFieldCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  if (ui::Button* b = ContinueButton.get()) kit::Rebind(b->onClick, this, [this] { Close(); });
  if (ui::Button* b = BoostButton.get())
    kit::Rebind(b->onClick, this, [] {
      if (auto* p = gameui::GamePopupController::Instance()) p->Open(AsteroidPopups::Shop, {}, false);
    });
  AsteroidRun* run = Run();
  EventSystem* sys = System();
  if (!run || !sys) return;
  const FieldCompletedView v = AsteroidScreenModels::FieldCompleted(*sys, Completion, 0, *run);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = NextText.get()) Loc::SetText(*l, v.next);
  if (ui::Image* icon = FieldIcon.get()) {
    const SpritePtr sprite = run->config() ? AsteroidFieldIcons::Get(*run->config(), Completion.CompletedField) : nullptr;
    icon->gameObject()->SetActive(sprite != nullptr);
    if (sprite) icon->setSprite(sprite);
  }
  if (ui::Label* l = RewardText.get()) {
    l->gameObject()->SetActive(!v.reward.empty());
    Loc::SetText(*l, v.reward);
  }
  for (ui::Label* l : {ClimbText.get(), RankGapText.get(), BandGapText.get()})
    if (l) l->gameObject()->SetActive(false);
  auto show_rank = [this](std::int32_t rank) {
    if (ui::Label* l = RankText.get()) Loc::SetText(*l, rank < 1 ? std::string("-") : Loc::Get("Events.Asteroid.RankLabel", rank));
  };
  show_rank(Completion.RankBefore);
  if (EventRankClimbUI* c = Climb.get()) c->RankShown = show_rank;
  Ref<AsteroidFieldCompletedPopup> self(this);
  board_ = sys->Changed.Connect(this, [self] {
    if (!self) return;
    if (EventSystem* s = self->System(); s && s->BoardLoaded()) self->AimAt(s->CurrentRank());
  });
  if (sys->BoardLoaded()) AimAt(sys->CurrentRank());
}

void AsteroidFieldCompletedPopup::AimAt(std::int32_t rank) {
  if (rank < 1 || rank == target_) return;
  target_ = rank;
  if (EventRankClimbUI* c = Climb.get()) c->Play(Completion.RankBefore, rank);
  AsteroidRun* run = Run();
  EventSystem* sys = System();
  if (!run || !sys) return;
  const FieldCompletedView v = AsteroidScreenModels::FieldCompleted(*sys, Completion, rank, *run);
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

void AsteroidFieldCompletedPopup::OnHide() {
  if (handed_) return;
  handed_ = true;
  if (Completion.GemsAwarded > 0 && HandGems) HandGems(Completion.GemsAwarded);
}

void AsteroidFieldCompletedPopup::OnDestroy() {
  board_.Disconnect();
  // Destroyed without hiding: the held gems still reach the readout, without a flight.
  OnHide();
  AsteroidPopup::OnDestroy();
}

}  // namespace orv::events
