#pragma once
// The astronomy view: the star map of the satellites, over the drones page. A vertically
// scrolling sky (`SatelliteSkyGraphic`, one code-built mesh) of every constellation with a plate
// naming each, the satellite-currency balance, and an information panel about the selected star
// with one unlock button. Buying goes through the satellite system; completing a constellation
// wins its satellite. Taps on the disabled unlock button flash what blocks the star. The
// selection lives for the process; the scroll position is saved with the satellites.
#include <map>
#include <memory>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/satellites/sky_layout.h"
#include "game/ui/widgets/pointers.h"

namespace orv::satellites {

// The sky graphic: builds its mesh from the configuration and the star states, scales the
// 480-unit design to its width and sets its own height to match.
class SatelliteSkyGraphic final : public Component {
 public:
  Signal<SkySelection> SelectionTapped;
  Signal<> LayoutChanged;
  static constexpr int BlockedBlinks = 3;
  static constexpr float BlockedBlinkSeconds = 0.4f;

  void Build(const SatelliteConfig* config);
  void SetSelection(SkySelection selection);
  void Refresh();
  bool FlashBlockedPath(SkySelection selection);
  // Layout to local points of the graphic's rectangle.
  Vec2 ToLocal(Vec2 layout_point) const;
  void Relayout();
  void Tap(Vec2 local);

  const SkyLayout* Layout() const { return layout_ ? &*layout_ : nullptr; }
  float Scale() const { return scale_; }
  bool Flashing() const { return blocked_start_ >= 0; }
  const SkyMeshData& Mesh() const { return mesh_; }

  Ref<ui::UiMeshGraphic> Graphic;
  Ref<ui::RectTransform> Rect;

  // Writes the sky's quads into the graphic's mesh (its populate callback).
  void Populate(ui::UiMeshBuilder& b, const ::orv::Rect& r);

  void Update() override;
  void OnDisable() override;

 private:
  void ClearFlash();
  const SatelliteConfig* config_ = nullptr;
  std::optional<SkyLayout> layout_;
  float scale_ = 1;
  float built_width_ = -1;
  SkySelection selected_;
  SkyBlocked blocked_;
  float blocked_start_ = -1;
  SkyMeshData mesh_;
};

class AstronomyView final : public Component {
 public:
  // Builds the view filling `parent`, closed (inactive).
  static AstronomyView* Build(Transform* parent);

  Signal<> BackRequested;

  void Open();
  void Close();
  void Focus(const SkyConstellation* constellation);
  bool IsOpen() const { return open_; }
  void OnUnlockClicked();
  void OnUnlockDisabledTap();
  void OnSkyTapped(SkySelection selection);
  void Refresh();

  static SkySelection Selection() { return selection_; }
  static void ResetSelection() { selection_ = {}; selection_chosen_ = false; }

  SatelliteSkyGraphic* Sky() const { return sky_.get(); }
  ui::Label* StarTitle() const { return star_title_.get(); }
  ui::Label* StarStatus() const { return star_status_.get(); }
  ui::Label* UnlockText() const { return unlock_text_.get(); }
  ui::Button* UnlockButton() const { return unlock_.get(); }
  ui::Label* CurrencyText() const { return currency_.get(); }
  ui::Button* ObservatoryButton() const { return observatory_.get(); }
  widgets::NotificationUI* ObservatoryBadge() const { return observatory_badge_.get(); }
  widgets::TutorialUI* UnlockPointer() const { return unlock_pointer_.get(); }
  void OnObservatoryClicked();
  static constexpr float BadgePollSeconds = 1.0f;

  void Update() override;
  void OnDestroy() override;

 private:
  struct Plate {
    Ref<ui::RectTransform> rect;
    Ref<ui::Label> text;
  };
  void BuildPlates();
  void PlacePlates();
  void RefreshPanel();
  void ApplyLayout();
  void ScrollToLayoutY(float y);
  void PriceButton(std::int64_t cost, bool usable);
  void StateButton(const std::string& key);
  void RefreshBadge();
  void RefreshPointer();

  static inline SkySelection selection_{};
  static inline bool selection_chosen_ = false;

  Ref<SatelliteSkyGraphic> sky_;
  Ref<ui::ScrollView> scroll_;
  Ref<ui::RectTransform> root_rect_, scroll_rect_, info_rect_, header_rect_;
  Ref<ui::Label> currency_, star_title_, star_desc_, star_status_, unlock_text_;
  Ref<ui::Button> unlock_, back_, observatory_;
  Ref<ui::RectTransform> observatory_rect_;
  Ref<widgets::NotificationUI> observatory_badge_;
  Ref<widgets::TutorialUI> unlock_pointer_;
  float next_poll_ = 0;
  std::map<const SkyConstellation*, Plate> plates_;
  Plate zenith_plate_;
  Ref<Transform> plate_parent_;
  bool built_ = false, open_ = false;
  Vec2 laid_out_{-1, -1};
  Connection changed_;
  float flash_until_ = -1;
  // A scroll asked for before the sky's height settled: applied once the layout has it.
  float pending_y_ = -1, pending_normalized_ = -1;
  int pending_frames_ = 0;
};

}  // namespace orv::satellites
