// The asteroid event's entry of the gameplay scene's feature list: the run's switch can enter the
// asteroid mode while the scene lives, and the HUD's asteroid layout shows the mode's HUD.
#include <memory>

#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_rewarded_ad_offer_ui.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/hud/gameplay_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(AsteroidScene) {
  auto held = std::make_shared<HookHandles>();
  auto root = std::make_shared<Ref<GameObject>>();
  auto paid = std::make_shared<Connection>();
  struct Ladder {
    std::function<std::int32_t(AdLadderKind)> watches;
  };
  auto ladder_prev = std::make_shared<Ladder>();
  return {.name = "asteroid-scene",
          .after = {"event-modes"},
          .install =
              [held, root, paid, ladder_prev](features::GameplayParts& parts) {
                // The HUD's one layout value per mode shows this root while the asteroid mode is on.
                GameObject* r = nullptr;
                if (parts.hud) {
                  r = GameObject::Create("AsteroidHudRoot");
                  r->SetActive(false);
                  auto& layout = parts.hud->Layout(EventModeId::Asteroid);
                  layout.Show.push_back(r);
                  *root = r;
                }
                *held = AsteroidModeSession::Install(r);
                // The asteroid pickup's claims are paid into the event's wallets, ACR only inside.
                *paid = monetisation::RewardedAdOfferPopup::EventRewardGranted.Connect([](const monetisation::OfferReward& rw) {
                  if (AsteroidEvent* e = AsteroidSceneHooks::Event ? AsteroidSceneHooks::Event() : nullptr)
                    AsteroidRewardedAdOfferUI::Pay(*e, rw, AsteroidModeSession::Active() != nullptr);
                });
                // The ad ladder reads the asteroid run's watches (the boost's grant counts them).
                ladder_prev->watches = monetisation::AdMultiplierLadder::EventWatches;
                monetisation::AdMultiplierLadder::EventWatches = [prev = ladder_prev->watches](AdLadderKind k) -> std::int32_t {
                  if (k == asteroid::kBoostLadder) {
                    AsteroidEvent* e = AsteroidSceneHooks::Event ? AsteroidSceneHooks::Event() : nullptr;
                    return e ? e->state().Run().AdBoostWatches : 0;
                  }
                  return prev ? prev(k) : 0;
                };
              },
          .teardown =
              [held, root, paid, ladder_prev] {
                held->Clear();
                paid->Disconnect();
                monetisation::AdMultiplierLadder::EventWatches = ladder_prev->watches;
                if (GameObject* r = root->get()) Destroy(r);
                root->reset();
              }};
}

}  // namespace
}  // namespace orv::events
