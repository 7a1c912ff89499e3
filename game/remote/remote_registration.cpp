// What the remote-configuration hub installs at start: the rewarded offer's remote reward values,
// put into the offer's settings when the shop builds its pickup.
#include "game/monetisation/offer_kinds.h"
#include "game/remote/remote_config_controller.h"

namespace orv {
namespace {

const HookHandle kOfferValues =
    monetisation::OfferHooks::ApplyRemoteOfferValues.Install([] { RemoteConfigController::ApplyOfferOverrides(); });

}  // namespace
}  // namespace orv
