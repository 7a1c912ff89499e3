// The Dyson event's entry of the gameplay scene's feature list: while the scene lives the run's
// switch can enter the Dyson mode, each build of the main run starts the event's life cycle over
// it, and each frame drives the event inside or outside its scene.
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/scene/dyson_mode_session.h"
#include "game/events/framework/scene_mode_feature.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(DysonMode) { return SceneModeFeature<DysonEvent>("dyson-mode", &DysonModeSession::Install); }

}  // namespace
}  // namespace orv::events
