#pragma once
// The asteroid event's ad boost button in its bottom bar (shown only in the ad-ROAS mode): a
// rewarded ad adds minutes of double attack and flight speed with the ad ladder's ACR multiplier,
// up to a cap. The fill shows the time held against the cap, the remaining root counts it down and
// the normal root offers the next rung; a tap opens the ladder's confirmation unless the boost is
// full or a popup is open.
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/kit/kit.h"

namespace orv::events {

class AsteroidEvent;

class AsteroidBoostAdButtonUI final : public Component {
 public:
  struct State {
    bool interactable = false;
    float fill = 0;
    bool remaining = false;  // the remaining root shows (else the normal one)
  };
  // With `remaining` seconds held against a cap of `max_seconds`.
  static State Evaluate(float remaining, std::int32_t max_seconds);
  // Whether a tap opens the confirmation.
  static bool TapOpens(float remaining, std::int32_t max_seconds, bool ad_roas, bool popup_open);

  static AsteroidBoostAdButtonUI* Build(ui::kit::Parent parent, AsteroidEvent& event, float width, float height);

  void Refresh();
  void OnTap();
  const std::string& Title() const { return last_title_; }
  void Update() override;

 private:
  AsteroidEvent* event_ = nullptr;
  ui::kit::ButtonElement button_;
  ui::kit::ImageElement fill_;
  ui::kit::LabelElement title_, added_, left_;
  Ref<GameObject> normal_, remaining_;
  std::int64_t last_second_ = -1;
  int last_layout_ = -1;
  std::string last_title_;
};

}  // namespace orv::events
