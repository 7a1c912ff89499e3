#pragma once
// The gameplay scene's feature list. A subsystem adds its entry from its own folder, in a source
// file listed by `orv_gameplay_features(...)` in its CMakeLists.txt (linked whole into the client):
//
//   ORV_GAMEPLAY_FEATURE(Quests) {
//     return {.name = "quests", .after = {"hud"},
//             .install = [](features::GameplayParts& parts) { InstallQuestScreens(parts.hud); }};
//   }
//
// "GameplayScene" installs the list through a `GameplayFeatures` object, whose end tears it down.
#include "engine/core/game_object.h"
#include "game/features/feature_list.h"

namespace orv::features {

class GameplayFeatures final : public Component {
 public:
  // The list every entry registers into.
  static FeatureList& List();
  // A "GameplayFeatures" object in the active scene that installs the list into `parts` now and
  // tears it down when the object goes (the scene's end).
  static GameplayFeatures* Create(GameplayParts parts);

  const GameplayParts& Parts() const { return parts_; }
  void OnDestroy() override;

 private:
  GameplayParts parts_;
  bool owns_ = false;
};

struct FeatureRegistration {
  explicit FeatureRegistration(Feature feature) { GameplayFeatures::List().Add(std::move(feature)); }
};

}  // namespace orv::features

#define ORV_GAMEPLAY_FEATURE(id)                                                                  \
  static ::orv::features::Feature OrvGameplayFeature_##id();                                      \
  [[maybe_unused]] static const ::orv::features::FeatureRegistration orv_gameplay_feature_##id{   \
      OrvGameplayFeature_##id()};                                                                 \
  static ::orv::features::Feature OrvGameplayFeature_##id()
