#pragma once
// The satellites panel: the equip slots (the next locked one sold for gems), the grid of every
// satellite (owned in colour, the others dimmed and locked), quick-equip and the astronomy button.
// Taps follow SatellitesPanelModel; the panel redraws on every satellite change and on gem changes
// while it is shown. It is its own view, hosted by a page (the drones page's satellites tab):
//   SatellitesPanel* p = SatellitesPanel::Build(parent);  p->Init();  p->Show();  ...  p->Hide();
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellites_panel_model.h"

namespace orv::ui {
class Button;
class Label;
class Image;
}  // namespace orv::ui
namespace orv::widgets {
class NotificationUI;
}

namespace orv::satellites {

class SatellitesPanel final : public Component {
 public:
  // Builds the panel filling `parent` (inactive until Show).
  static SatellitesPanel* Build(Transform* parent);

  // Raised by the astronomy button (none) and by an info popup's astronomy button (the
  // satellite's constellation). With no listener the button opens the observatory popup, the
  // astronomy view's own popup, until that view hosts it.
  Signal<const SkyConstellation*> AstronomyRequested;

  struct SlotView {
    Ref<GameObject> root, figure, empty, locked, buy;
    Ref<ui::Image> background;
    Ref<ui::Label> cost;
    Ref<ui::Button> button;
  };
  struct CardView {
    const SatelliteDefinition* satellite = nullptr;
    Ref<GameObject> root, figure, locked, new_tag, equipped_badge;
    Ref<ui::Image> background;
    Ref<ui::Label> name;
    Ref<ui::Button> button;
  };

  void Init();
  void Show();
  void Hide();
  void Refresh();
  void OnSlotClicked(int slot);
  void OnCardClicked(std::size_t card);
  void OnQuickEquipClicked();
  void OnAstronomyClicked();

  const std::vector<SlotView>& Slots() const { return slots_; }
  const std::vector<CardView>& Cards() const { return cards_; }
  const SatellitesPanelModel& Model() const { return model_; }
  GameObject* PickOverlay() const { return overlay_.get(); }
  int refreshCount() const { return refreshes_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void BuildGrid();
  void RefreshSlots();
  void RefreshCards();
  void RefreshBadges();
  void Apply(const PanelAction& action);
  void SetPickMode(bool on);

  SatellitesPanelModel model_;
  std::vector<SlotView> slots_;
  std::vector<CardView> cards_;
  Ref<GameObject> grid_, overlay_;
  Ref<ui::Label> currency_;
  Ref<ui::Button> quick_equip_, astronomy_;
  Ref<widgets::NotificationUI> quick_badge_, astronomy_badge_;
  ScopedConnection changed_, gems_;
  float next_poll_ = 0;
  int refreshes_ = 0;
};

}  // namespace orv::satellites
