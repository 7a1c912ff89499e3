/*
 * Builds the planet-completed panel and drives it from the completion that SetInput must have
 * stored before Init reads it. Init shows the opening at the old rank, and AimAt starts the climb
 * once the board is loaded, either at once or on a later board answer. Both ways of closing note
 * where the gems start from, and OnHide or OnDestroy then hands them over through the hooks.
 */
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"

#include "game/events/terraform/screens/terraform_popup_models.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/events/terraform/scene/terraform_planet_look.h"
#include "game/localization/localization.h"

namespace orv::events {

Template TerraformPlanetCompletedPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("TerraformPlanetCompletedPopup");
    auto* popup = root->AddComponent<TerraformPlanetCompletedPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    kit::ImageElement icon = kit::Image(panel, nullptr, Color::white(), "PlanetIcon");
    icon.Anchor({0, 1}).Pivot({0, 1}).Size(72, 72).Pos(sp.m, -sp.m).PreserveAspect().Raycast(false);
    popup->PlanetIcon = icon.image();
    // The title stands clear of the picture and of the close button across from it.
    if (ui::Label* t = popup->TitleText.get()) {
      ui::RectTransform* r = t->rectTransform();
      const float side = sp.m + 72 + sp.s;
      r->setOffsetMin({side, r->offsetMin().y});
      r->setOffsetMax({-side, r->offsetMax().y});
    }
    // The frame's timer label becomes the line about the next planet. Clearing TimerText
    // afterwards keeps code that writes through it from reaching this label.
    popup->NextText = popup->TimerText;
    popup->TimerText = Ref<ui::Label>();
    popup->BuildStageParts(panel, EventModeId::Terraform, "Events.Terraform.Completed.Boost");
    return root;
  };
}

void TerraformPlanetCompletedPopup::LayOut(bool wide) { LayOutStageParts(PanelRect(), wide); }

void TerraformPlanetCompletedPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  if (ui::Button* b = ContinueButton.get()) kit::Rebind(b->onClick, this, [this] { Continue(); });
  if (ui::Button* b = BoostButton.get()) {
    // Whether the button shows is settled here, once; the hook is tested again at the tap because
    // it may have been removed since.
    b->gameObject()->SetActive(static_cast<bool>(OpenShop));
    kit::Rebind(b->onClick, this, [] {
      if (OpenShop) OpenShop();
    });
  }
  TerraformEvent* event = TerraformRankPopups::Event();
  if (ui::Image* icon = PlanetIcon.get()) {
    const SpritePtr sprite = event ? TerraformPlanetLook::Icon(event->config(), Completion.CompletedPlanet) : nullptr;
    // The picture needs both a sprite and a planet number above 0, so without an event the icon is
    // hidden rather than left blank.
    icon->gameObject()->SetActive(sprite != nullptr && Completion.CompletedPlanet > 0);
    if (sprite) icon->setSprite(sprite);
  }
  // The buttons are bound above this return, so the popup can still be closed when no event is
  // set.
  if (!event) return;
  // Rank 0 asks for the texts without a climb; AimAt asks again with the real rank and uses just
  // the climb.
  const TerraformCompletedView v = TerraformPopupModels::Completed(*event, Completion, 0);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = NextText.get()) Loc::SetText(*l, v.next);
  ShowStageOpening(v.reward, Completion.RankBefore, [this](std::int32_t rank) {
    if (ui::Label* l = RankText.get()) Loc::SetText(*l, TerraformPopupModels::RankLabel(rank));
  });
  Ref<TerraformPlanetCompletedPopup> self(this);
  // The completion's report brings the bucket back: the climb aims at the rank it gives.
  board_ = event->events().BoardDataReceived.Connect(this, [self](const BoardAnswer* a) {
    // Failed answers and those without rows are skipped, since they bring no new standing to aim
    // at.
    if (!self || !a || !a->success || !a->rows_included) return;
    if (TerraformEvent* e = TerraformRankPopups::Event(); e && e->system().BoardLoaded()) self->AimAt(e->system().CurrentRank());
  });
  // A board that is already loaded may send no further answer, so the climb starts from it right
  // away.
  if (event->system().BoardLoaded()) AimAt(event->system().CurrentRank());
}

void TerraformPlanetCompletedPopup::AimAt(std::int32_t rank) {
  if (!AimStageClimb(Completion.RankBefore, rank)) return;
  if (TerraformEvent* e = TerraformRankPopups::Event()) ShowStageClimb(TerraformPopupModels::Completed(*e, Completion, rank).climb);
}

void TerraformPlanetCompletedPopup::Continue() {
  // Must come before Close, so that the starting point is known when OnHide sends the gems off.
  TakeStageFlyOrigin();
  Close();
}

bool TerraformPlanetCompletedPopup::OnDarkImageClicked() {
  // A backdrop close flies the gems from the continue button too.
  if (closeOnClickDark) TakeStageFlyOrigin();
  return closeOnClickDark;
}

void TerraformPlanetCompletedPopup::OnHide() { HandStageGems(Completion.GemsAwarded, Hand(), true); }

void TerraformPlanetCompletedPopup::OnDestroy() {
  // Disconnected first, so no board answer can call AimAt while the popup is being torn down.
  board_.Disconnect();
  // Destroyed without hiding: the held gems reach the readout at once, without a flight.
  HandStageGems(Completion.GemsAwarded, Hand(), false);
  EventPanelPopup::OnDestroy();
}

}  // namespace orv::events
