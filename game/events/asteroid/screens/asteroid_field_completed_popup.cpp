/*
 * Shows a cleared field in two stages: Init fills the texts and icon and opens the climb at the
 * rank before the field, then AimAt plays it towards the current rank as soon as the board is
 * loaded. Each later change of the event system may aim it again. Hiding hands the awarded gems to
 * the HUD once, and destruction goes through the same path.
 */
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
    // The frame's timer label becomes the line for the next field. Clearing TimerText leaves
    // NextText as the only reference here, so the line is not treated as a countdown.
    popup->NextText = popup->TimerText;
    popup->TimerText = Ref<ui::Label>();
    popup->BuildStageParts(panel, EventModeId::Asteroid, "Events.Asteroid.Shop.Title");
    return root;
  };
}

void AsteroidFieldCompletedPopup::LayOut(bool wide) { LayOutStageParts(PanelRect(), wide); }

void AsteroidFieldCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  if (ui::Button* b = ContinueButton.get()) kit::Rebind(b->onClick, this, [this] { Close(); });
  if (ui::Button* b = BoostButton.get())
    kit::Rebind(b->onClick, this, [] {
      // Opened with close_existing false, so this popup is not asked to make way for the shop.
      if (auto* p = gameui::GamePopupController::Instance()) p->Open(AsteroidPopups::Shop, {}, false);
    });
  AsteroidRun* run = Run();
  EventSystem* sys = System();
  // The buttons are bound before this return, so the popup can still be closed when no event is
  // running.
  if (!run || !sys) return;
  // Rank 0 means the rank now is not known yet; only the title, next field and reward are taken
  // from this view.
  const FieldCompletedView v = AsteroidScreenModels::FieldCompleted(*sys, Completion, 0, *run);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = NextText.get()) Loc::SetText(*l, v.next);
  if (ui::Image* icon = FieldIcon.get()) {
    const SpritePtr sprite = run->config() ? AsteroidFieldIcons::Get(*run->config(), Completion.CompletedField) : nullptr;
    icon->gameObject()->SetActive(sprite != nullptr);
    if (sprite) icon->setSprite(sprite);
  }
  ShowStageOpening(v.reward, Completion.RankBefore, [this](std::int32_t rank) {
    // A rank below 1 is shown as a dash, not as a number.
    if (ui::Label* l = RankText.get()) Loc::SetText(*l, rank < 1 ? std::string("-") : Loc::Get("Events.Asteroid.RankLabel", rank));
  });
  // The handler checks this reference before use, so a change signalled after the popup is gone
  // does nothing.
  Ref<AsteroidFieldCompletedPopup> self(this);
  board_ = sys->Changed.Connect(this, [self] {
    if (!self) return;
    if (EventSystem* s = self->System(); s && s->BoardLoaded()) self->AimAt(s->CurrentRank());
  });
  // A board loaded before the popup opened may signal no further change, so the climb is started
  // here as well.
  if (sys->BoardLoaded()) AimAt(sys->CurrentRank());
}

void AsteroidFieldCompletedPopup::AimAt(std::int32_t rank) {
  // A refused rank ends here, before the gaps are worked out and the climb is played again.
  if (!AimStageClimb(Completion.RankBefore, rank)) return;
  AsteroidRun* run = Run();
  EventSystem* sys = System();
  if (!run || !sys) return;
  const FieldCompletedView v = AsteroidScreenModels::FieldCompleted(*sys, Completion, rank, *run);
  ShowStageClimb({v.climb, v.next_rank_gap, v.next_band_gap});
}

void AsteroidFieldCompletedPopup::OnHide() {
  if (handed_) return;
  // Set before the hook is called, so hiding and then destroying the popup releases the gems only
  // once.
  handed_ = true;
  if (Completion.GemsAwarded > 0 && HandGems) HandGems(Completion.GemsAwarded);
}

void AsteroidFieldCompletedPopup::OnDestroy() {
  // Disconnected first, so no board change can aim the climb while the popup is being torn down.
  board_.Disconnect();
  // Destroyed without hiding: the held gems still reach the readout, without a flight.
  OnHide();
  AsteroidPopup::OnDestroy();
}

}  // namespace orv::events
