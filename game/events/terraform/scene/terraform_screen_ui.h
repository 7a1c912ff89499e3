#pragma once
// The screen over the terraform scene: its own canvas just below the popups, its content inside
// the device's safe area, holding the payout floaters that rise from planet cells, the toast line
// (the goal of a new planet; a station opened, doubled or maxed), the Terra Gem flights to the
// HUD's readout and, in the top right corner, the planet's minimap. The session binds it while it
// lives and hands it each field it builds. The HUD strip and the tab bar are built on it by whoever
// installs TerraformScreenHooks::Build; the strip gives the overlay its Terra Gem readout.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/camera.h"
#include "game/events/framework/views/event_floaters.h"
#include "game/events/terraform/scene/terraform_field_view.h"
#include "game/events/terraform/scene/terraform_minimap.h"
#include "game/events/terraform/terraform_event.h"
#include "game/hud/milestone_toast_ui.h"

namespace orv::ui {
class Canvas;
class RectTransform;
}  // namespace orv::ui

namespace orv::events {

class TerraformScreenUI;
class TerraformSession;

// The seams of the terraform scene toward its screens and popups, filled by their features.
struct TerraformScreenHooks {
  // The HUD strip and the tab bar, built on the overlay's safe area when the scene is made.
  static inline Hook<void(TerraformScreenUI&, TerraformEvent&)> Build{"TerraformScreenHooks::Build"};
  // The planet-completed popup: true when it was shown; `closed` then runs once, when it has
  // closed (the popup flies the gems itself). False: no popup, the scene flies the gems.
  static inline Hook<bool(const TerraformEvent::PlanetDone&, std::function<void()> closed)> PlanetCompleted{
      "TerraformScreenHooks::PlanetCompleted"};
};

class TerraformScreenUI final : public Component {
 public:
  static constexpr int kFloaterPool = 32;
  static constexpr float kFloaterSeconds = 1.1f, kFloaterRise = 26;
  static constexpr float kMinimapSide = 200, kMinimapInset = 16;
  // The toast's middle under the lower edge of the band the planet is framed in.
  static constexpr float kToastY = -56;

  // What the HUD strip lends the overlay: its Terra Gem readout's hold (so the readout does not
  // jump before the gems land) and the rectangle the gems fly to. Each optional.
  struct GemReadout {
    std::function<void(std::int64_t)> hold, release;
    std::function<void()> clear;
    std::function<ui::RectTransform*()> target{};
  };

  // A canvas under `parent` (none: the root) with the safe area, the floaters, the toast and the
  // minimap, for `event`.
  static TerraformScreenUI* Build(Transform* parent, TerraformEvent& event);
  ui::Canvas* Canvas() const { return canvas_.get(); }
  GameObject* SafeArea() const { return safe_.get(); }
  TerraformMinimapUI* Minimap() const { return minimap_.get(); }
  TerraformEvent* Event() const { return event_; }
  void SetGemReadout(GemReadout readout) { readout_ = std::move(readout); }

  void Bind(TerraformSession* session);
  void Unbind();
  TerraformSession* Session() const { return session_.get(); }
  // A new field: to the minimap, floaters stopped, the planet's goal toasted.
  void OnFieldBuilt(terraform::TerraformFieldView& field);
  // One floater at a world point; false when every floater is busy.
  bool Float(Vec3 world, const std::string& text, Color colour);
  void ShowToast(const std::string& text);
  const std::string& ToastText() const { return toast_text_; }
  void HoldGems(std::int64_t amount);
  // Terra Gems flown from a screen point to the readout, released from the hold as they land; held
  // first unless `already_held`. False (the amount released at once) when no flight can start.
  bool FlyGems(Vec2 screen_start, std::int64_t amount, bool already_held);
  const EventFloaters& Floaters() const { return floaters_; }

  void Update() override;
  void OnDestroy() override { Unbind(); }

 private:
  void OnEconomy();

  TerraformEvent* event_ = nullptr;
  Ref<TerraformSession> session_;
  Ref<ui::Canvas> canvas_;
  Ref<GameObject> safe_, floater_root_;
  Ref<TerraformMinimapUI> minimap_;
  Ref<gameui::MilestoneToastUI> toast_;
  EventFloaters floaters_;
  GemReadout readout_;
  std::string toast_text_;
  std::vector<Connection> links_;
};

}  // namespace orv::events
