#pragma once
// The house-ad network's full-screen ad: the creative, a countdown, a close button that works once
// the countdown ends, and a progress bar. It follows the network's running show each frame and
// hides when none runs; its canvas sits above every popup.
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "services/ads/house_ad_network.h"

namespace orv::monetisation {

class HouseAdView final : public Component {
 public:
  static constexpr int kSortingOrder = 32000;
  static constexpr float kVisualWidth = 560, kVisualHeight = 440, kCopyWidth = 640, kCopyHeight = 350;

  // Builds the view on its own persistent canvas.
  static HouseAdView* Create(ads::HouseAdNetwork* network);

  ads::HouseAdNetwork* Network = nullptr;
  Ref<GameObject> Root;
  Ref<ui::Label> CountdownText, StatusText, SponsoredText, TitleText, HeadlineText;
  Ref<ui::Button> CloseButton, CallToAction;
  Ref<ui::Label> CloseCaption;
  Ref<GameObject> CloseIcon;
  Ref<ui::Image> ProgressFill;
  Ref<ui::RectTransform> Area, Creative, Visual, Copy;
  // The creative's four 256 x 256 looks, about 2 MB with the driver's copies: made when the ad is
  // first shown, since most sessions show none.
  Ref<ui::Image> GlowImage, RingImage, PlanetImage, LightImage;

  void Update() override;
  // Re-reads the network's show (also called by Update).
  void Refresh();

 private:
  void MakeLooks();

  bool shown_ = false;
  bool looks_made_ = false;
};

}  // namespace orv::monetisation
