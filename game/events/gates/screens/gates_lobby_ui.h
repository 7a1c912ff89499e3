#pragma once
// The gates event between runs, on the run overlay's lobby root: the title, the level to play, the
// tokens and the time to the next one, the line telling why a run did not start, and the bottom
// bar with the exit, the start button (which spends a token through the system), the ship
// upgrades and the shop.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/events/gates/gates_event_system.h"
#include "services/ads/rewarded_ads.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::gates {

// The rewarded ad's side of the start button.
struct GatesAdState {
  bool no_ads = false;   // the player owns no-ads: the free token comes without an ad
  bool loaded = false;   // a rewarded ad is ready to show
  bool pending = false;  // an ad of the lobby is showing: every button waits
};

// What the lobby shows, read from the system (tokens after regeneration).
struct GatesLobbyView {
  std::string level;       // the level a run plays
  std::string start;       // the start button's caption: the token stock, or the free token's offer
  std::string next_token;  // the time to the next token; empty while full or without a run
  bool offers_ad = false;  // no token left in a current run: start offers a free one
  bool ad_mark = false;    // the offer shows the ad mark: an ad is watched for it (not by a no-ads owner)
  bool can_start = false;
  bool free = true;        // no ad pending: exit, upgrades and shop answer
};

// One button of the bar: its centre's x from the bar's centre and its width.
struct GatesBarSlot {
  float x = 0, width = 0;
};
// The bar's four buttons across a bar `width` wide: the exit at the left edge, the start beside
// it, the shop the exit's mirror image at the right edge and the upgrades midway between the
// start's right edge and the shop's left edge.
struct GatesBarLayout {
  GatesBarSlot exit, start, upgrades, shop;
};
GatesBarLayout GatesLayBar(float width);

GatesLobbyView GatesLobbyViewOf(events::GatesEventSystem& system, const GatesAdState& ad = {});
// A no-ads owner's free token, taken at once while ads are left today; false when none is.
bool GatesTakeFreeTokenWithoutAd(events::GatesEventSystem& system);
// The line of a refused start; empty for a refusal the lobby shows already (a run playing, not
// inside) and for a start.
std::string GatesRefusalText(const events::GatesStart& start);

class GatesLobbyUI final : public Component {
 public:
  // Builds the lobby under `root` (the overlay's lobby root) over `system`, which must outlive it.
  static GatesLobbyUI* Build(Transform* root, events::GatesEventSystem* system);

  void Refresh();
  void OnStartClicked();
  // Where the game's HUD keeps buttons in the top-left corner (their right edge, in screen pixels;
  // 0: none): in portrait the header starts right of them.
  void SetHeaderLeftPixels(float pixels) { header_left_pixels_ = pixels; }
  const ui::RectTransform* Header() const { return header_.get(); }
  const ui::RectTransform* Bar() const { return bar_.get(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  const std::string& RefusalShown() const { return refusal_; }

 private:
  // Portrait: the header across the top and the bar across the bottom. Landscape, where the
  // playfield takes the middle of the screen: the header at the top left and the bar at the
  // bottom right, clear of the field.
  void Lay(bool wide, float root_width);
  GatesAdState AdState() const;
  void TakeFreeToken();

  events::GatesEventSystem* system_ = nullptr;
  Ref<ui::Label> title_, level_, tokens_timer_, refusal_line_;
  Ref<ui::Button> start_, exit_, shop_, upgrades_;
  Ref<ui::Label> start_caption_;
  Ref<GameObject> ad_mark_;
  Ref<ui::RectTransform> root_, header_, bar_, start_rect_, exit_rect_, shop_rect_, upgrades_rect_, refusal_rect_;
  int laid_ = -1;  // 1: laid out wide
  float laid_width_ = -1;
  float header_left_pixels_ = 0, laid_header_left_ = -1;
  Connection changed_, tokens_changed_;
  std::string refusal_;
  std::unique_ptr<ads::RewardedAdFlow> ad_;  // made on the first free token's ad
  double next_refresh_ = 0;
  ads::RewardedAdWatch ad_watch_;
};

}  // namespace orv::gates
