/*
 * Runs the terraform scene: it builds the field of the economy's current planet, feeds it station
 * levels, frames it with the camera and plays effects for landings and payouts. Update passes
 * scaled time to Step, which grows the field and drives the completion sequence; LateUpdate then
 * glides the camera and the starfield in unscaled time. A finished planet pauses the event, waits
 * out a delay and open popups, is booked, and gives way to the next field once the completed popup
 * has closed. The event is held from completing planets by itself from Init until OnDestroy.
 */
#include "game/events/terraform/scene/terraform_session.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/events/terraform/terraform_field.h"
#include "game/events/terraform/scene/terraform_field_view.h"
#include "game/events/terraform/scene/terraform_planet_look.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/weapons/fx/beam_fx.h"

namespace orv::events {
namespace {

Color ToColor(const TerraformColor& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

// Order matters: the band, the backdrop and the screen have to be ready before BuildField, which
// frames the planet, places the sky and reports the field to the screen. The event is kept as a
// plain pointer and has to outlive the session.
void TerraformSession::Init(TerraformEvent& event, Camera* camera, TerraformCameraSettings settings,
                            TerraformScreenUI* screen) {
  event_ = &event;
  camera_ = camera;
  settings_ = settings;
  band_ = TerraformScreenBand::From(event.config()->ViewBottomScreenY, event.config()->ViewTopScreenY);
  if (camera) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = settings.background;
    camera->transform()->setRotationZ(0);
  }
  SceneBackdropLook look;
  // Without camera settings the backdrop keeps its default look, though the camera still clears to
  // settings.background.
  if (settings.present) look.background = settings.background;
  sky_.Build(transform(), look, kBackdropOrder, kStarfieldOrder);
  screen_ = screen;
  if (screen) screen->Bind(this);
  // Done planets wait for this scene's sequence.
  event.HoldCompletion(true);
  TerraformEconomy& e = event.economy();
  const Object* me = this;
  cycled_ = e.Cycled.Connect(me, [this](std::int32_t s, double pop, std::int64_t lucky, std::int64_t instant) {
    OnCycled(s, pop, lucky, instant);
  });
  doubled_ = e.Doubled.Connect(me, [this](std::int32_t s, std::int32_t) { OnDoubled(s); });
  BuildField(false);
}

terraform::TerraformField* TerraformSession::Field() const {
  terraform::TerraformFieldView* v = field_view_.get();
  return v ? v->Field() : nullptr;
}

// Replaces the shown planet with the economy's current one, and also ends a completion sequence:
// the pause is lifted and the phase reset. The hop flag marks a move from a finished planet and
// only adds the starfield boost.
void TerraformSession::BuildField(bool hop) {
  if (terraform::TerraformFieldView* old = field_view_.get()) {
    landed_.Disconnect();
    // Off at once: the new planet draws alone from this frame on.
    old->gameObject()->SetActive(false);
    Destroy(old->gameObject());
  }
  field_view_.reset();
  TerraformEconomy& e = event_->economy();
  const TerraformEventConfig& config = event_->config();
  const std::int32_t planet = e.Planet();
  const terraform::PlanetLayoutRequest request = TerraformPlanetLook::Request(config, planet);
  const terraform::PlanetArtPlanet* art = TerraformPlanetLook::Art(config, planet);
  // One level for each cap of the layout. The field is built with the levels already reached, so a
  // planet entered part-way does not start from nothing.
  levels_.assign(request.caps.size(), 0);
  for (std::size_t s = 0; s < levels_.size(); ++s) levels_[s] = e.Level(static_cast<std::int32_t>(s));
  auto field = terraform::TerraformField::Build(planet, terraform::LayoutFor(art, request), request.caps, levels_);
  GameObject* go = GameObject::Create("TerraformField " + std::to_string(planet), transform());
  auto* view = go->AddComponent<terraform::TerraformFieldView>();
  view->Init(std::move(field));
  field_view_ = view;
  // Connected only once the field exists, so nothing raised while it was being built plays a
  // landing effect.
  landed_ = view->Field()->BlockLanded.Connect(static_cast<const Object*>(this),
                                               [this](int s, Vec2 at) { OnLanded(s, at); });
  // Framing reads the field through field_view_, so the new view has to be stored before this. The
  // camera is set at once, without a glide from the old planet.
  view_ = TerraformFraming::Opening(Framing(), config->OpeningZoom);
  ApplyCamera();
  if (hop) starfield_.Boost();
  // Drops sums left from the old planet, so they cannot float over the new one.
  payouts_.Clear();
  event_->PauseForSequence(false);
  // Has to be cleared before StartCompletionIfDone below, which does nothing while a sequence is
  // running.
  completing_ = false;
  phase_ = Phase::None;
  if (TerraformScreenUI* s = screen_.get()) s->OnFieldBuilt(*view);
  FieldBuilt(planet);
  // A planet entered done (left before it was booked) runs its sequence again.
  StartCompletionIfDone();
}

void TerraformSession::StartCompletionIfDone() {
  // Called every step, so completing_ keeps a running sequence from starting over. The planet
  // check keeps an old field from starting one for a planet not shown yet.
  if (completing_ || !OnCurrentPlanet() || !event_->economy().PlanetDone()) return;
  completing_ = true;
  event_->PauseForSequence(true);
  phase_ = Phase::Delay;
  wait_ = std::max(0.0f, event_->config()->CompleteDelaySeconds);
}

void TerraformSession::SetBandFloor(float share) {
  const float floor = std::clamp(std::isfinite(share) ? share : 0.0f, 0.0f, 0.9f);
  // RebuildBand needs the event, so a share given before Init is dropped, not stored.
  if (floor == band_floor_ || !event_) return;
  band_floor_ = floor;
  RebuildBand();
}

void TerraformSession::SetBandCeiling(float share) {
  const float ceiling = std::clamp(std::isfinite(share) ? share : 1.0f, 0.1f, 1.0f);
  if (ceiling == band_ceiling_ || !event_) return;
  band_ceiling_ = ceiling;
  RebuildBand();
}

void TerraformSession::RebuildBand() {
  const TerraformEventConfig& config = event_->config();
  // The shares can only narrow the configured band: with a configured bottom of 0.2, a floor of
  // 0.35 gives 0.35 and a floor of 0.1 leaves 0.2.
  band_ = TerraformScreenBand::From(std::max(config->ViewBottomScreenY, band_floor_),
                                    std::min(config->ViewTopScreenY, band_ceiling_));
}

TerraformView TerraformSession::Framing() const {
  const terraform::TerraformField* f = Field();
  // With no field the target is the current view, so a glide toward it stands still.
  if (!f) return view_;
  // Doubled because Fit adds the margin once to the full side, while ViewMargin counts for each
  // edge.
  const float margin = std::max(0.0f, event_->config()->ViewMargin) * 2;  // one cell a world unit
  Camera* cam = camera_.get();
  const float aspect = cam ? cam->Aspect() : 9.0f / 16;
  return TerraformFraming::Fit(f->WorldCenter(), f->WorldHalfSide(), margin, aspect, band_);
}

float TerraformSession::FxScale() const {
  return TerraformFraming::FxScale(view_.half, settings_.present, settings_.base_ortho_size, settings_.combat_zoom);
}

void TerraformSession::ApplyCamera() {
  Camera* cam = camera_.get();
  const Vec2 at = TerraformFraming::CameraAt(view_, band_);
  const float aspect = cam ? std::max(0.1f, cam->Aspect()) : 9.0f / 16;
  if (cam) {
    cam->orthographicSize = view_.half;
    cam->transform()->setPosition({at.x, at.y, -10});
  }
  sky_.Place(starfield_, at, view_.half, aspect);
}

// False while the old field is still shown after the economy has moved on to another planet.
// Levels, floaters and the start of a completion are skipped then, as they would mix two planets.
bool TerraformSession::OnCurrentPlanet() const {
  const terraform::TerraformField* f = Field();
  return f && event_ && f->Number() == event_->economy().Planet();
}

Color TerraformSession::HitColor(std::int32_t station) const { return ToColor(event_->economy().StationHit(station)); }

void TerraformSession::Step(float dt, double now, std::int64_t frame) {
  // Stored before anything else, because the landing and cycle handlers read the frame and the
  // time from here.
  frame_ = frame;
  now_ = now;
  terraform::TerraformField* f = Field();
  if (!event_ || !f) return;
  TerraformEconomy& e = event_->economy();
  if (OnCurrentPlanet()) {
    levels_.resize(static_cast<std::size_t>(std::max(0, e.StationCount())));
    for (std::size_t s = 0; s < levels_.size(); ++s) levels_[s] = e.Level(static_cast<std::int32_t>(s));
    f->Step(e.Planet(), levels_);
  }
  StartCompletionIfDone();
  // Last, because it may build the next field and destroy the one f points to.
  if (completing_) StepCompletion(dt);
}

void TerraformSession::StepCompletion(float dt) {
  switch (phase_) {
    case Phase::Delay:
      // With a delay of 1 and steps of 0.4, 0.6 and then 0.2 remain, and the third step goes on. A
      // delay of 0 reaches the popup check within the same step.
      wait_ -= std::max(0.0f, dt);
      if (wait_ > 0) return;
      phase_ = Phase::WaitPopups;
      [[fallthrough]];
    case Phase::WaitPopups:
      if (popup_showing && popup_showing()) return;
      Book();
      return;
    case Phase::WaitCompletedPopup:
      // A missing flag counts as closed; Book relies on this when no popup was shown.
      if (popup_closed_ && !*popup_closed_) return;
      popup_closed_.reset();
      BuildField(true);
      return;
    case Phase::None:
      return;
  }
}

void TerraformSession::Book() {
  const auto done = event_->CompletePlanet();
  if (!done) {
    // Nothing to book (the planet is no longer done): play on.
    event_->PauseForSequence(false);
    completing_ = false;
    phase_ = Phase::None;
    return;
  }
  Booked(*done);
  TerraformScreenUI* screen = screen_.get();
  // Held before the popup or the flight, so the readout does not show the gems early.
  if (screen) screen->HoldGems(done->gems);
  // Still paused until the next planet is on screen: its stations must not pay into a planet the
  // player does not see yet.
  auto closed = std::make_shared<bool>(false);
  // A popup set on this session takes precedence over the shared hook.
  const auto& show = completed_popup ? completed_popup : TerraformScreenHooks::PlanetCompleted.function();
  // The callback captures only the shared flag, not the session, so it may still run after the
  // session is gone. StepCompletion looks at the flag on later steps.
  if (show && show(*done, [closed] { *closed = true; })) {
    popup_closed_ = closed;
    phase_ = Phase::WaitCompletedPopup;
    return;
  }
  if (screen) {
    const Vec2 from = gem_start ? gem_start()
                                : Vec2{static_cast<float>(Input::ScreenWidth()) / 2, static_cast<float>(Input::ScreenHeight()) / 2};
    // The amount was held above, so the flight is told not to hold it again.
    screen->FlyGems(from, done->gems, true);
  }
  popup_closed_.reset();
  phase_ = Phase::WaitCompletedPopup;
  // No flag is set, so this builds the next planet at once instead of a frame later.
  StepCompletion(0);
}

void TerraformSession::LateStep(float unscaled_dt) {
  if (!Field()) return;
  // The target is worked out anew each frame, so a changed band or a rotated screen is followed by
  // the same glide.
  view_ = TerraformFraming::Glide(view_, Framing(), unscaled_dt);
  Camera* cam = camera_.get();
  const float aspect = cam ? std::max(0.1f, cam->Aspect()) : 9.0f / 16;
  starfield_.Update(std::max(0.0f, unscaled_dt), TerraformFraming::CameraAt(view_, band_), view_.half, aspect);
  ApplyCamera();
}

void TerraformSession::Update() {
  Step(Time::deltaTime(), Time::unscaledTime(), Time::frameCount());
}

void TerraformSession::LateUpdate() { LateStep(Time::unscaledDeltaTime()); }

void TerraformSession::OnLanded(std::int32_t station, Vec2 at) {
  // The budget is shared by all stations and counted by the frame Step stored; landings beyond it
  // still happen in the field, only without flash and sparks.
  if (!event_ || !landings_.Take(frame_)) return;
  const Color hit = HitColor(station);
  const Vec3 p{at.x, at.y, 0};
  Flash(p, hit, FxScale() * 0.9f);
  Burst(p, hit, FxScale() * 0.6f, kLandingSparks);
}

void TerraformSession::OnDoubled(std::int32_t station) {
  TerraformScreenUI* screen = screen_.get();
  if (!screen || !OnCurrentPlanet()) return;
  const Vec2 at = Field()->NewestBlockWorld(station);
  screen->Float({at.x, at.y, 0}, Loc::Get("Events.Terraform.DoubledFloat"), HitColor(station));
}

// Each cycle is added to its station's sum, but a floater appears only when one is due. With an
// interval of 1 second and cycles of 5 every quarter second, about four cycles go into one floater
// of 20.
void TerraformSession::OnCycled(std::int32_t station, double pop, std::int64_t lucky, std::int64_t instant) {
  TerraformScreenUI* screen = screen_.get();
  // Negative stations are dropped here because the payout sums would count them as station 0.
  if (!screen || station < 0 || !OnCurrentPlanet()) return;
  TerraformEconomy& e = event_->economy();
  payouts_.Add(station, pop, lucky, instant, e.IsFast(station));
  if (!payouts_.Due(station, now_, event_->config()->PayoutFloatSeconds)) return;
  const auto cell = Field()->RandomAliveCell(station);
  // Leaves before Take, so with no living cell the sum is kept for a later floater.
  if (!cell) return;
  const TerraformPayoutFloats::Payout p = payouts_.Take(station, now_);
  const std::string amount = Methods::NotateInt(BigDouble(p.pop), 2);
  const Vec3 at{cell->x, cell->y, 0};
  if (p.lucky) {
    const Color lucky_colour = ToColor(event_->config()->LuckyColor);
    Flash(at, lucky_colour, FxScale() * 1.6f);
    // The "x2" is only a label; the amount is the plain sum and is not doubled here.
    screen->Float(at, "x2 +" + amount, lucky_colour);
  } else {
    Flash(at, HitColor(station), FxScale());
    screen->Float(at, "+" + amount, HitColor(station));
  }
  // Raised 2.5 world units so that it does not cover the amount floating from the same cell.
  if (p.instant)
    screen->Float({at.x, at.y + 2.5f, 0}, Loc::Get("Events.Terraform.Instant"), ToColor(event_->config()->ThemeColor));
}

void TerraformSession::Flash(Vec3 at, Color colour, float size) {
  if (fx.flash) fx.flash(at, colour, size);
  else weapons::ImpactFx::Flash(at, colour, size);
}

void TerraformSession::Burst(Vec3 at, Color colour, float size, int sparks) {
  if (fx.burst) fx.burst(at, colour, size, sparks);
  else weapons::ImpactFx::Burst(at, colour, size, sparks);
}

void TerraformSession::OnDestroy() {
  cycled_.Disconnect();
  doubled_.Disconnect();
  landed_.Disconnect();
  // Only unbinds a screen still bound to this session; one already bound to another session is
  // left alone.
  if (TerraformScreenUI* s = screen_.get(); s && s->Session() == this) s->Unbind();
  // A planet left before it was booked stays done; the next entry finds it and runs the sequence.
  if (event_) {
    // Gives back the hold from Init and any pause of a running sequence, as the event goes on
    // without this scene.
    event_->HoldCompletion(false);
    event_->PauseForSequence(false);
  }
  popup_closed_.reset();
}

}  // namespace orv::events
