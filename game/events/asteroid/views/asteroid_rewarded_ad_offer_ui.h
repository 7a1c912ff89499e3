#pragma once
// The asteroid event's copy of the flying rewarded-ad pickup: the monetisation layer's
// RewardedAdPickup on the asteroid channel, over the session's field (a broken cell may spawn it)
// and its first ship (which it trails), playable only inside the event in the ad-ROAS mode. The
// recent ACR the fleet earned prices a credit reward; a tap opens the shared claim popup, whose
// grant the event pays (`Pay`): event gems always, ACR only while the player is inside.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/rewarded_ad_pickup.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidField;
class AsteroidSession;

class AsteroidRewardedAdOfferUI final : public Component {
 public:
  // Over the whole of `parent` (the HUD canvas), for the session's fields.
  static AsteroidRewardedAdOfferUI* Build(ui::kit::Parent parent, AsteroidEvent& event, AsteroidSession* session,
                                          double now);
  // A granted claim of the asteroid channel: gems into the event wallet ("ad_reward"), ACR only
  // while `inside` (and not counted as income); other channels are not the asteroid's.
  static void Pay(AsteroidEvent& event, const monetisation::OfferReward& reward, bool inside);

  monetisation::RewardedAdPickup* Pickup() const { return pickup_.get(); }
  void OnCellDestroyed(int x, int y);
  void OnOfferClicked();
  void Update() override;
  void OnDestroy() override;

 private:
  void BindField(AsteroidField* field);
  std::optional<Vec2> WorldToLayout(Vec3 world) const;
  void Apply();

  AsteroidEvent* event_ = nullptr;
  AsteroidSession* session_ = nullptr;
  AsteroidField* field_ = nullptr;
  monetisation::RewardedAdOfferConfig config_;
  std::unique_ptr<monetisation::RewardedAdPickup> pickup_;
  Ref<ui::RectTransform> rect_, fly_, bob_;
  std::vector<Connection> links_;
  Connection grid_link_;
};

}  // namespace orv::events
