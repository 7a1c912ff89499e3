#pragma once
// The countdown before an interstitial: a title, the seconds left and a spinning loading mark. The
// player cannot close it; it closes itself when the countdown ends (on real time), and its
// completion then asks for the ad.
#include <functional>
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/monetisation/ad_break_countdown.h"
#include "game/ui/popup.h"
#include "game/ui/popup_controller.h"

namespace orv::monetisation {

class AdBreakPopup final : public gameui::Popup {
 public:
  float Seconds = 2;
  Ref<ui::Label> TitleText, DescriptionText;
  Ref<Transform> LoadingImage;

  static Template MakeTemplate(float seconds);
  // Opens it on the factory's stack; false when there is no factory.
  static bool Show(float seconds, std::function<void()> done);

  bool OnDarkImageClicked() override { return false; }
  bool ClosesOnlyByInstance() const override { return true; }
  void Init(Action on_complete) override;
  void Update() override;

 private:
  std::unique_ptr<AdBreakCountdown> countdown_;
  bool closing_ = false;
};

}  // namespace orv::monetisation
