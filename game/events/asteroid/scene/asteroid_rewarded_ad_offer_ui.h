#pragma once
// The asteroid event's copy of the flying rewarded-ad pickup: the monetisation layer's
// RewardedAdOfferUI on the asteroid channel, with the event gem's crystal on its tag. It spawns
// from the session's field (each field's renderer bound as it is drawn), trails the fleet's first
// ship and plays only inside the event in the ad-ROAS mode; the ACR the fleet earns prices a
// credit reward. The shared claim popup raises the grant, which the event pays (`Pay`): event gems
// always, ACR only while the player is inside.
#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/rewarded_ad_pickup.h"
#include "game/monetisation/views/rewarded_ad_offer_ui.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidSession;

class AsteroidRewardedAdOfferUI final : public Component {
 public:
  // Over the whole of `parent` (the HUD canvas), for the session's fields.
  static AsteroidRewardedAdOfferUI* Build(ui::kit::Parent parent, AsteroidEvent& event, AsteroidSession* session,
                                          double now);
  // A granted claim of the asteroid channel: gems into the event wallet ("ad_reward"), ACR only
  // while `inside` (and not counted as income); other channels are not the asteroid's.
  static void Pay(AsteroidEvent& event, const monetisation::OfferReward& reward, bool inside);

  monetisation::RewardedAdOfferUI* Offer() const { return offer_.get(); }
  monetisation::RewardedAdPickup* Pickup() const { return offer_ ? offer_->Pickup() : nullptr; }
  void Update() override;
  void OnDestroy() override;

 private:
  AsteroidSession* session_ = nullptr;
  Ref<monetisation::RewardedAdOfferUI> offer_;
  std::vector<Connection> links_;
};

}  // namespace orv::events
