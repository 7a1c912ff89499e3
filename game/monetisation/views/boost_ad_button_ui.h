#pragma once
// The HUD's boost button: a rewarded ad adds five minutes of x2 speed (up to 25), or in the
// ad-ROAS mode a credit boost at the ladder's rung; a fill and a countdown show the time left,
// and no-ads owners see their permanent boost instead.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/monetisation/boost_ads.h"

namespace orv::monetisation {

class BoostAdButtonUI final : public Component {
 public:
  BoostAdButton Model;
  Ref<ui::Button> Button;
  Ref<ui::Image> FillOverlay;
  Ref<GameObject> NormalRoot, RemainingRoot, NoAdsRoot;
  Ref<ui::Label> RemainingText, TitleText, AddedMinutesText, NoAdsText;

  // Opens the ladder's confirmation (kind, rewarded callback with the earned rung); false when it
  // cannot. Unset: the ordinary ad is asked for instead.
  static inline std::function<bool(AdLadderKind, std::function<void(float)>)> OpenLadderPopup;
  static inline std::function<bool()> AnyPopupOpen;

  // The button built with the kit under `parent` (anchored by the caller).
  static BoostAdButtonUI* Build(GameObject* parent);
  // Built on the HUD: under the minimap, clear of the main page below the planet.
  static BoostAdButtonUI* BuildOnHud(GameObject* hud);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Refresh();
  void OnTap();
  BoostAdButton::Layout CurrentLayout() const { return static_cast<BoostAdButton::Layout>(last_layout_); }

 private:
  void Redraw(float remaining);
  void ApplyTitle();
  std::int32_t last_sec_shown_ = -1, last_layout_ = -1;
  std::string last_title_;
};

}  // namespace orv::monetisation
