/*
 * Builds the canvas laid over the terraform scene and turns economy signals into toasts, payouts
 * into floaters and gem rewards into flights toward a readout. Build creates the parts once for an
 * event; Bind then ties them to a session and connects the signals, and Unbind undoes that, also
 * on destruction. The session calls OnFieldBuilt for each new planet and Float for its payouts,
 * while Update moves the floaters. Gems go through a hold and a release on the lent readout, and
 * the two amounts have to balance.
 */
#include "game/events/terraform/scene/terraform_screen_ui.h"

#include <string>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/events/terraform/scene/terraform_field_view.h"
#include "game/events/terraform/scene/terraform_minimap.h"
#include "game/events/terraform/scene/terraform_scene_frame.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {

namespace kit = ui::kit;

TerraformScreenUI* TerraformScreenUI::Build(Transform* parent, TerraformEvent& event) {
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "TerraformScreen");
  if (parent) canvas->transform()->SetParent(parent, false);
  auto* screen = canvas->gameObject()->AddComponent<TerraformScreenUI>();
  screen->event_ = &event;
  screen->canvas_ = canvas;
  GameObject* safe = kit::Rect(canvas, "Safe").Fill().object();
  // The fitter re-applies the device's safe area whenever it changes (a rotation, a notch).
  safe->AddComponent<ui::SafeAreaFitter>();
  screen->safe_ = safe;
  // The floaters follow world points over the whole screen; the toast and the map keep clear of
  // the notch.
  GameObject* floaters = kit::Rect(canvas, "Floaters").Fill().object();
  // The safe area was created first, so this moves the floaters ahead of it in sibling order,
  // behind the toast and the minimap.
  floaters->transform()->SetSiblingIndex(0);
  screen->floater_root_ = floaters;
  screen->floaters_.Build(floaters, kFloaterPool);
  gameui::MilestoneToastUI* toast = BuildEventToast(safe, "TerraformToast", kToastY);
  screen->toast_ = toast;
  // Just below the band the planet is framed in, in either orientation.
  const TerraformScreenBand band = TerraformScreenBand::From(event.config()->ViewBottomScreenY, event.config()->ViewTopScreenY);
  // Both anchors share one point, so the toast keeps its own size and kToastY is measured from the
  // band's lower edge. The band is read from the config here, once.
  if (ui::RectTransform* box = toast->MessageRectTransform.get()) {
    box->setAnchors({0.5f, band.bottom}, {0.5f, band.bottom});
    box->setAnchoredPosition({0, kToastY});
  }
  GameObject* map = kit::Rect(safe, "TerraformMinimap")
                        .Anchor({1, 1})
                        .Pivot({1, 1})
                        .Size(kMinimapSide, kMinimapSide)
                        .Pos(-kMinimapInset, -kMinimapInset)
                        .object();
  auto* minimap = map->AddComponent<TerraformMinimapUI>();
  minimap->Build();
  screen->minimap_ = minimap;
  // One order below the popups' canvas, so every popup covers it.
  if (gameui::GamePopupController* p = gameui::GamePopupController::Instance(); p && p->popupCanvas)
    canvas->setSortingOrder(p->popupCanvas->sortingOrder() - 1);
  return screen;
}

// Starts with Unbind so that binding again does not connect the signals twice and show each toast
// double.
void TerraformScreenUI::Bind(TerraformSession* session) {
  Unbind();
  session_ = session;
  if (!event_) return;
  TerraformEconomy& e = event_->economy();
  const Object* me = this;
  // The handlers capture this screen, so their connections go into links_, which Unbind
  // disconnects before the screen goes away.
  links_.push_back(e.GeneratorOpened.Connect(me, [this](std::int32_t s) {
    ShowToast(Loc::Get("Events.Terraform.Toast.GeneratorOpened", event_->economy().StationName(s)));
  }));
  links_.push_back(e.Doubled.Connect(me, [this](std::int32_t s, std::int32_t) {
    ShowToast(Loc::Get("Events.Terraform.Toast.Doubled", event_->economy().StationName(s)));
  }));
  links_.push_back(e.GeneratorMaxed.Connect(me, [this](std::int32_t s, std::int64_t gems) {
    // A maxed station that pays no gems shows no toast.
    if (gems > 0)
      ShowToast(Loc::Get("Events.Terraform.Toast.Maxed", event_->economy().StationName(s), std::to_string(gems)));
  }));
  floaters_.StopAll();
}

void TerraformScreenUI::Unbind() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  session_.reset();
  if (TerraformMinimapUI* m = minimap_.get()) m->Unbind();
  if (readout_.clear) readout_.clear();
  floaters_.StopAll();
}

void TerraformScreenUI::OnFieldBuilt(terraform::TerraformFieldView& view) {
  const terraform::TerraformField* field = view.Field();
  if (TerraformMinimapUI* m = minimap_.get(); m && field && event_) {
    const TerraformPlanetDef* def = event_->config().PlanetDef(field->Number());
    // A planet without a definition gets the default barren colour.
    const TerraformColor b = def ? def->Barren : TerraformPlanetDef{}.Barren;
    m->OnFieldBuilt(view, Color{b[0], b[1], b[2], b[3]});
  }
  floaters_.StopAll();
  if (field && event_)
    ShowToast(Loc::Get("Events.Terraform.Toast.Goal", event_->config().PlanetName(field->Number())));
}

bool TerraformScreenUI::Float(Vec3 world, const std::string& text, Color colour) {
  return floaters_.Float(world, text, colour);
}

void TerraformScreenUI::ShowToast(const std::string& text) {
  toast_text_ = text;
  if (gameui::MilestoneToastUI* t = toast_.get()) t->Show(text, false);
}

void TerraformScreenUI::HoldGems(std::int64_t amount) {
  if (amount > 0 && readout_.hold) readout_.hold(amount);
}

// Amounts below 1 are refused before anything is held, so there is nothing to release. With
// already_held the caller has called HoldGems for the same amount; holding again here would leave
// part of it held after the landing.
bool TerraformScreenUI::FlyGems(Vec2 start, std::int64_t amount, bool already_held) {
  if (amount < 1) return false;
  if (!already_held) HoldGems(amount);
  ui::RectTransform* target = readout_.target ? readout_.target() : nullptr;
  // A copy, captured by value: the landing callback then needs neither this screen nor its
  // readout_, which SetGemReadout may have replaced by then.
  const auto release = readout_.release;
  const bool flying = widgets::GemFlyFx::PlayTo(start, target, kit::Theme::Current().IconSprite(kIconCrystal), amount,
                                                [release](std::int64_t landed) {
                                                  if (release) release(landed);
                                                });
  // No flight means no landing callback, so the whole amount is released now; otherwise it would
  // stay held.
  if (!flying && release) release(amount);
  return flying;
}

void TerraformScreenUI::Update() {
  // Floaters move only while a session is bound. Their time is unscaled, so slowing or stopping
  // the game's time does not freeze them.
  if (!session_) return;
  GameObject* root = floater_root_.get();
  floaters_.Step(Time::unscaledDeltaTime(), Camera::Main(), root ? ui::RectTransform::On(root) : nullptr, kFloaterSeconds,
                 kFloaterRise);
}

}  // namespace orv::events
