/*
 * Puts the shared ad offer on the asteroid HUD and pays what it grants. Build wires the offer to
 * the session and to the run's ACR awards, and Update keeps it bound to the renderer of the
 * current field. The callbacks hold a Ref to the component and test it and session_ on use, so
 * clearing session_ is enough to turn the offer off.
 */
#include "game/events/asteroid/scene/asteroid_rewarded_ad_offer_ui.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/rewarded_ad_offer_ui.h"
#include "game/mining/player_ship.h"

namespace orv::events {

namespace kit = ui::kit;
using monetisation::OfferReward;

// Gems are paid whether or not the player is inside. Other reward kinds and amounts of zero or
// less pay nothing.
void AsteroidRewardedAdOfferUI::Pay(AsteroidEvent& event, const OfferReward& reward, bool inside) {
  if (reward.Kind == asteroid::kOfferGems) {
    if (reward.Gems > 0) event.run().gems.AwardDirect(reward.Gems, "ad_reward");
  } else if (reward.Kind == asteroid::kOfferCredits) {
    // ACR of a run the player has left is not paid; the claim still counted.
    if (inside && reward.Credits > BigDouble(0))
      monetisation::IncomeWindow::PayUncounted([&] { event.run().economy.AwardAcr(reward.Credits); });
  }
}

AsteroidRewardedAdOfferUI* AsteroidRewardedAdOfferUI::Build(kit::Parent parent, AsteroidEvent& event,
                                                            AsteroidSession* session, double now) {
  kit::Element root = kit::Rect(parent, "AsteroidRewardedAdOffer").Fill();
  auto* ui = root.object()->AddComponent<AsteroidRewardedAdOfferUI>();
  ui->session_ = session;
  monetisation::RewardedAdOfferUI* offer = monetisation::RewardedAdOfferUI::BuildOnHud(root.object(), kIconCrystal);
  ui->offer_ = offer;
  offer->Config = monetisation::ActiveRewardedAdOfferConfig();
  Ref<AsteroidRewardedAdOfferUI> self(ui);
  offer->InitEventCopy(
      now, asteroid::kOfferChannel,
      [self] {
        // An uninstalled GamePaused hook counts as not paused.
        return self && self->session_ && monetisation::AdRoasMode::IsActive() &&
               !(run::PlayerShip::GamePaused && run::PlayerShip::GamePaused());
      },
      [self]() -> std::optional<Vec3> {
        // With no ships there is no position to follow; otherwise the first ship's is used, at z =
        // 0.
        if (!self || !self->session_ || self->session_->Fleet().Ships().empty()) return std::nullopt;
        const Vec2 p = self->session_->Fleet().Ships().front()->Position();
        return Vec3{p.x, p.y, 0};
      });
  // Each ACR award is recorded with its time in the pickup's income, and dropped while there is no
  // pickup.
  ui->links_.push_back(event.run().AcrAwarded.Connect(static_cast<const Object*>(ui), [self](const BigDouble& acr) {
    if (monetisation::RewardedAdPickup* p = self ? self->Pickup() : nullptr) p->Income().Record(Time::realtimeSinceStartup(), acr);
  }));
  return ui;
}

void AsteroidRewardedAdOfferUI::Update() {
  monetisation::RewardedAdOfferUI* offer = offer_.get();
  if (!offer) return;
  // The field's renderer, rebuilt with every field: the scene this HUD belongs to draws it.
  AsteroidSceneView* scene = AsteroidModeSession::Active();
  // A scene built without the mode switch is not the active one, so it is looked up among this
  // object's parents.
  if (!scene) scene = GetComponentInParent<AsteroidSceneView>();
  // A scene running another session must not lend its field; the offer is then bound to null.
  AsteroidFieldView* view = scene && scene->Session() == session_ ? scene->FieldView() : nullptr;
  offer->Bind(view ? view->Renderer() : nullptr);
}

// The run belongs to the event, not to this component, so the link to its signal is cut here.
void AsteroidRewardedAdOfferUI::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  session_ = nullptr;
}

}  // namespace orv::events
