#pragma once
// The drones page's button for the two drone-mining offers: the small offer until it is owned,
// then the large one, then nothing. It opens the offer's popup ("drones_page").
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"

namespace orv::drones {

class DroneMiningOfferButton final : public Component {
 public:
  Ref<GameObject> Root;
  Ref<ui::Button> Button;
  Ref<GameObject> SmallOfferVisual, LargeOfferVisual;

  static DroneMiningOfferButton* Build(ui::kit::Parent parent);
  void Refresh();
  void Open();

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<ScopedConnection> subs_;
};

}  // namespace orv::drones
