/*
 * Turns signals of the run and the session into short messages on the HUD: Bind subscribes, the
 * handlers check their indices against the configuration and pick a localized text, and Update
 * moves the floaters. The widgets are built on the first Bind and reused by later ones, whereas
 * the connections last only until the next Unbind.
 */
#include "game/events/asteroid/scene/asteroid_screen_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {

namespace kit = ui::kit;

// Unbinding first means a second Bind never leaves two connections to one signal, which would show
// each message twice. A null session is allowed: the gold floaters are then missing, but the run's
// toasts still work.
void AsteroidScreenUI::Bind(AsteroidEvent& event, AsteroidSession* session, Camera* camera) {
  Unbind();
  event_ = &event;
  camera_ = camera;
  if (!toast_) {
    floaters_.Build(this, kFloaterPool);
    toast_ = BuildEventToast(this, "AsteroidToast", 560);
  }
  floaters_.StopAll();
  AsteroidRun& run = event.run();
  if (session) {
    links_.push_back(session->GoldPaid.Connect(static_cast<const Object*>(this), [this](Vec2 at, const BigDouble& acr) {
      Float({at.x, at.y, 0}, Loc::Get("Events.Asteroid.AcrAmount", Methods::NotateInt(acr, 2)));
    }));
  }
  links_.push_back(run.WeaponUnlocked.Connect(static_cast<const Object*>(this), [this](std::int32_t w) { OnWeaponUnlocked(w); }));
  links_.push_back(run.StarsEarned.Connect(static_cast<const Object*>(this),
                                           [this](std::int32_t w, std::int32_t, std::int64_t gems) {
                                             const auto& defs = event_->config()->Weapons;
                                             // Stars that pay no gems stay silent, and an index
                                             // outside the configured weapons is dropped before it
                                             // is used.
                                             if (gems <= 0 || w < 0 || static_cast<std::size_t>(w) >= defs.size()) return;
                                             Toast(Loc::Get("Events.Asteroid.Toast.Stars",
                                                            AsteroidEventConfig::WeaponName(defs[static_cast<std::size_t>(w)].Kind),
                                                            std::to_string(gems)));
                                           }));
  links_.push_back(run.FleetChanged.Connect(static_cast<const Object*>(this), [this] { OnFleetChanged(); }));
  // Ships owned already at binding count as shown, so that only later ones are announced.
  ships_shown_ = run.economy.OwnedShipCount();
}

void AsteroidScreenUI::Unbind() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  event_ = nullptr;
  floaters_.StopAll();
}

void AsteroidScreenUI::OnWeaponUnlocked(std::int32_t w) {
  if (!event_) return;
  const auto& defs = event_->config()->Weapons;
  if (w < 0 || static_cast<std::size_t>(w) >= defs.size()) return;
  const std::string name = AsteroidEventConfig::WeaponName(defs[static_cast<std::size_t>(w)].Kind);
  const AsteroidEconomy& e = event_->run().economy;
  // A weapon carried by the whole fleet has no single ship to name, so it gets its own text.
  Toast(e.IsOnEveryShip(w) ? Loc::Get("Events.Asteroid.Toast.MountedEveryShip", name)
                           : Loc::Get("Events.Asteroid.Toast.Mounted", name, event_->config().ShipName(e.WeaponShip(w))));
}

void AsteroidScreenUI::OnFleetChanged() {
  if (!event_) return;
  const AsteroidEconomy& e = event_->run().economy;
  // Only a rise of the count is announced: from 2 to 3 ships shows a toast, a signal with the
  // count still at 3 does not.
  const std::int32_t owned = e.OwnedShipCount();
  // A bought slot raises the same signal and shows nothing.
  if (ships_shown_ >= 0 && ships_shown_ < owned) {
    const auto* ships = e.Ships();
    // The signal carries no ship, so the name is taken from the owned ship with the highest index;
    // several ships joining in one signal give one toast.
    std::int32_t last = -1;
    for (std::int32_t s = 0; ships && s < static_cast<std::int32_t>(ships->size()); ++s)
      if (e.IsShipOwned(s)) last = s;
    if (last >= 0) Toast(Loc::Get("Events.Asteroid.Toast.ShipJoined", event_->config().ShipName(last)));
  }
  ships_shown_ = owned;
}

bool AsteroidScreenUI::Float(Vec3 world, const std::string& text) { return floaters_.Float(world, text, kFloaterColor); }

void AsteroidScreenUI::Toast(const std::string& text) {
  // Stored even when there is no toast widget to show it.
  toast_text_ = text;
  if (gameui::MilestoneToastUI* t = toast_.get()) t->Show(text, false);
}

// Works only once Bind has built the toast; an earlier call is dropped. Both strip heights get the
// same y, so the skill strip's state makes no difference to the toast's place.
void AsteroidScreenUI::SetToastPlace(Vec2 anchor, float y, float x) {
  gameui::MilestoneToastUI* t = toast_.get();
  ui::RectTransform* r = t ? t->MessageRectTransform.get() : nullptr;
  if (!r) return;
  r->setAnchors(anchor, anchor);
  r->setAnchoredPosition({x, y});
  t->YWhenStripShown = t->YWhenStripHidden = y;
}

int AsteroidScreenUI::LiveFloaters() const { return floaters_.Live(); }

void AsteroidScreenUI::Update() {
  // A missing camera is replaced by the main one, looked up again each frame until there is one.
  if (!camera_) camera_ = Camera::Main();
  floaters_.Step(Time::unscaledDeltaTime(), camera_.get(), GetComponent<ui::RectTransform>(), kFloaterSeconds, kFloaterRise);
}

}  // namespace orv::events
