/*
 * Shows the event's short-lived messages on the HUD: gold amounts that float up from the field,
 * and toasts for weapons, stars and ships. Bind connects the signals of the session and the run to
 * Float and Toast, and Unbind cuts them and hides the floaters. The floaters come from a fixed
 * pool built on the first Bind and are aged, moved and faded by Update. Toasts share a single
 * widget that does its own timing.
 */
#include "game/events/asteroid/views/asteroid_screen_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_session.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {

namespace kit = ui::kit;

// Unbinding first means a second Bind does not connect any signal twice. The pool and the toast
// are built only once and are reused by later calls.
void AsteroidScreenUI::Bind(AsteroidEvent& event, AsteroidSession* session, Camera* camera) {
  Unbind();
  event_ = &event;
  camera_ = camera;
  if (floaters_.empty()) {
    for (int i = 0; i < kFloaterPool; ++i) {
      Floater f;
      f.text = kit::Label(this, "", kit::TextStyle::Number).Anchor({0.5f, 0.5f}).Size(300, 40).Align(ui::HAlign::Center);
      f.text.object()->SetActive(false);
      floaters_.push_back(f);
    }
    // The HUD's toast widget in its pill, fading on the game's time like the main run's.
    const kit::Theme& th = kit::Theme::Current();
    auto holder = kit::Rect(this, "AsteroidToast").Fill();
    auto box = kit::Image(holder, th.PillSprite(), th.palette.panel.WithAlpha(0.94f), "Message").Anchor({0.5f, 0})
                   .Size(620, 84).Raycast(false);
    auto text = kit::Label(box, "", kit::TextStyle::Body).Fill(ui::Padding{28, 28, 0, 0}).Align(ui::HAlign::Center);
    auto* toast = holder.object()->AddComponent<gameui::MilestoneToastUI>();
    toast->MessageRectTransform = box.rect();
    toast->CanvasGroup = box.object()->AddComponent<ui::CanvasGroup>();
    toast->Text = text.label();
    // Both heights are equal, so the toast stays in one place whether or not the strip is shown.
    toast->YWhenStripShown = toast->YWhenStripHidden = 560;
    toast->HideImmediate();
    toast_ = toast;
  }
  for (Floater& f : floaters_) {
    f.alive = false;
    if (GameObject* go = f.text.object()) go->SetActive(false);
  }
  AsteroidRun& run = event.run();
  // Only the gold floaters need a session; without one the toasts from the run still work.
  if (session) {
    links_.push_back(session->GoldPaid.Connect(static_cast<const Object*>(this), [this](Vec2 at, const BigDouble& acr) {
      Float({at.x, at.y, 0}, Loc::Get("Events.Asteroid.AcrAmount", Methods::NotateInt(acr, 2)));
    }));
  }
  links_.push_back(run.WeaponUnlocked.Connect(static_cast<const Object*>(this), [this](std::int32_t w) { OnWeaponUnlocked(w); }));
  links_.push_back(run.StarsEarned.Connect(static_cast<const Object*>(this),
                                           [this](std::int32_t w, std::int32_t, std::int64_t gems) {
                                             const auto& defs = event_->config()->Weapons;
                                             // Stars that pay no gems show nothing, and the weapon
                                             // index is checked before it is used on the config
                                             // list.
                                             if (gems <= 0 || w < 0 || static_cast<std::size_t>(w) >= defs.size()) return;
                                             Toast(Loc::Get("Events.Asteroid.Toast.Stars",
                                                            AsteroidEventConfig::WeaponName(defs[static_cast<std::size_t>(w)].Kind),
                                                            std::to_string(gems)));
                                           }));
  links_.push_back(run.FleetChanged.Connect(static_cast<const Object*>(this), [this] { OnFleetChanged(); }));
  // The count at binding is the baseline, so ships owned before this are not announced as new.
  ships_shown_ = run.economy.OwnedShipCount();
}

// The pool stays allocated, with its labels hidden and marked free for the next Bind. Clearing the
// event also makes the weapon and fleet handlers return early.
void AsteroidScreenUI::Unbind() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  event_ = nullptr;
  for (Floater& f : floaters_) {
    f.alive = false;
    if (GameObject* go = f.text.object()) go->SetActive(false);
  }
}

// A weapon mounted on every ship has no single ship to name, so it gets its own text.
void AsteroidScreenUI::OnWeaponUnlocked(std::int32_t w) {
  if (!event_) return;
  const auto& defs = event_->config()->Weapons;
  if (w < 0 || static_cast<std::size_t>(w) >= defs.size()) return;
  const std::string name = AsteroidEventConfig::WeaponName(defs[static_cast<std::size_t>(w)].Kind);
  const AsteroidEconomy& e = event_->run().economy;
  Toast(e.IsOnEveryShip(w) ? Loc::Get("Events.Asteroid.Toast.MountedEveryShip", name)
                           : Loc::Get("Events.Asteroid.Toast.Mounted", name, event_->config().ShipName(e.WeaponShip(w))));
}

// Compares the owned count with the last one seen to tell a new ship from other fleet changes.
// Going from 2 to 3 ships shows one toast, which names the owned ship with the highest index; a
// jump from 1 to 3 also shows just one.
void AsteroidScreenUI::OnFleetChanged() {
  if (!event_) return;
  const AsteroidEconomy& e = event_->run().economy;
  const std::int32_t owned = e.OwnedShipCount();
  // A bought slot raises the same signal and shows nothing.
  if (ships_shown_ >= 0 && ships_shown_ < owned) {
    const auto* ships = e.Ships();
    std::int32_t last = -1;
    for (std::int32_t s = 0; ships && s < static_cast<std::int32_t>(ships->size()); ++s)
      if (e.IsShipOwned(s)) last = s;
    if (last >= 0) Toast(Loc::Get("Events.Asteroid.Toast.ShipJoined", event_->config().ShipName(last)));
  }
  // Stored on each call, so the next signal is compared with the present fleet.
  ships_shown_ = owned;
}

// Takes the first free floater and restarts its age. When all are in use the text is dropped and
// the result is false; a running floater is never cut short.
bool AsteroidScreenUI::Float(Vec3 world, const std::string& text) {
  for (Floater& f : floaters_) {
    if (f.alive) continue;
    f.alive = true;
    f.t = 0;
    f.world = world;
    f.text.Text(text).Color({1, 0.82f, 0.25f, 1});
    if (GameObject* go = f.text.object()) go->SetActive(true);
    return true;
  }
  return false;
}

void AsteroidScreenUI::Toast(const std::string& text) {
  // The text is kept even when there is no widget to show it.
  toast_text_ = text;
  if (gameui::MilestoneToastUI* t = toast_.get()) t->Show(text, false);
}

// Both anchors move to the same point, so the message keeps its fixed size. The widget's two
// heights are set with the position, so it does not return to the old height on its next show.
void AsteroidScreenUI::SetToastPlace(Vec2 anchor, float y, float x) {
  gameui::MilestoneToastUI* t = toast_.get();
  ui::RectTransform* r = t ? t->MessageRectTransform.get() : nullptr;
  if (!r) return;
  r->setAnchors(anchor, anchor);
  r->setAnchoredPosition({x, y});
  t->YWhenStripShown = t->YWhenStripHidden = y;
}

int AsteroidScreenUI::LiveFloaters() const {
  return static_cast<int>(std::count_if(floaters_.begin(), floaters_.end(), [](const Floater& f) { return f.alive; }));
}

void AsteroidScreenUI::Update() {
  // Unscaled time keeps the floaters moving while the game's time scale is zero.
  const float dt = Time::unscaledDeltaTime();
  // The camera is looked up again when there is none, such as after a null one was bound. Until
  // one is found the floaters neither move nor age.
  if (!camera_) camera_ = Camera::Main();
  Camera* cam = camera_.get();
  auto* root = GetComponent<ui::RectTransform>();
  if (!cam || !root) return;
  for (Floater& f : floaters_) {
    if (!f.alive) continue;
    f.t += dt;
    GameObject* go = f.text.object();
    // An expired floater is hidden and becomes free for Float again.
    if (f.t >= kFloaterSeconds) {
      f.alive = false;
      if (go) go->SetActive(false);
      continue;
    }
    Vec2 local;
    // The HUD canvas draws as a screen overlay: no camera for its side of the conversion.
    if (!ui::ScreenPointToLocalPointInRectangle(root, ui::WorldToScreenPoint(cam, f.world), nullptr, &local)) continue;
    f.text.Pos(local.x, local.y + kFloaterRise * f.t / kFloaterSeconds);
    // The text is opaque for the first 55 percent of its life and then fades evenly to nothing. At
    // 77.5 percent the fade is 0.225 / 0.45 = 0.5, so the alpha is one half, while the rise has
    // covered 77.5 percent of its height.
    const float fade = std::clamp((f.t - 0.55f * kFloaterSeconds) / (0.45f * kFloaterSeconds), 0.0f, 1.0f);
    f.text.Color({1, 0.82f, 0.25f, 1 - fade});
  }
}

}  // namespace orv::events
