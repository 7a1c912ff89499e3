#include "game/features/gameplay_features.h"

#include "engine/platform/log.h"

namespace orv::features {

FeatureList& GameplayFeatures::List() {
  static FeatureList list;
  return list;
}

GameplayFeatures* GameplayFeatures::Create(GameplayParts parts) {
  auto* holder = GameObject::Create("GameplayFeatures")->AddComponent<GameplayFeatures>();
  holder->parts_ = std::move(parts);
  FeatureList& list = List();
  if (list.Installed()) {
    // A scene that did not end before the next was built: its features stay with it.
    log::Error("Features", "the gameplay features are installed already; this scene adds none");
    return holder;
  }
  holder->owns_ = true;
  list.Install(holder->parts_);
  return holder;
}

void GameplayFeatures::OnDestroy() {
  if (!owns_) return;
  owns_ = false;
  List().Teardown();
}

}  // namespace orv::features
