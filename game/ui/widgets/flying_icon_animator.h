#pragma once
// Reward flies on the interface: FlyingIconAnimator spawns a cluster of icons on a canvas and runs
// each through pop-in, drift, wind-up, an arced flight and a sink into the target; GemFlyFx sizes
// the cluster from an amount, holds the amount on the HUD's readout and releases it icon by icon.
// Everything runs on unscaled time, so a changed time scale keeps the pace.
#include <cstdint>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "game/ui/widgets/reward_fly.h"

namespace orv::widgets {

using ui::Canvas;
using ui::CanvasGroup;
using ui::RectTransform;
using ui::RenderMode;
using ui::ScrollView;

struct FlyingIconAnimator {
  using Arrived = std::function<void(int index)>;
  using Done = std::function<void()>;
  // Screen points in pixels from the bottom left. `parent` is the rect the icons go in (the
  // canvas when null). Icons are named "FlyingIcon" and destroyed as they land.
  static void PlayScreenSpace(Canvas* canvas, Vec2 screen_start, Vec2 screen_target, SpritePtr icon,
                              const FlyOptions& options, Arrived on_icon_arrived = {}, Done on_complete = {},
                              RectTransform* parent = nullptr, Color tint = Color::white());
  // Null for overlay canvases, else the root canvas's camera.
  static Camera* CameraFor(const Canvas* canvas);
  static Vec2 ScreenPosOfWorld(const Component* context, Vec3 world);
  // (0, 0) without a rect.
  static Vec2 ScreenPosOf(const RectTransform* rect);
};

// What a gem fly needs of the HUD; the HUD installs it while it lives. Without it flies report
// false and the amount shows at once.
struct GemFlyHud {
  std::function<ui::Label*()> gem_text;
  std::function<Vec3()> gem_icon_world_pos;
  std::function<void(std::int64_t)> hold_gems;
  std::function<void(std::int64_t)> release_gems;
  // The event economy's gem readout: null while it is not shown.
  std::function<ui::Label*()> event_gem_text;
  std::function<Vec3()> event_gem_icon_world_pos;
  std::function<void(std::int64_t, float)> hold_event_gems;  // amount, seconds
  std::function<std::int64_t()> event_gem_hold;               // what is held now
  std::function<void()> refresh_event_gem_hold;
  std::function<void(std::int64_t)> release_event_gems;
  static inline GemFlyHud* Installed = nullptr;
};

struct GemFlyFx {
  static bool Play(Vec2 screen_start, std::int64_t amount);
  static bool PlayFrom(const RectTransform* source, std::int64_t amount);
  static bool PlayEventGems(Vec2 screen_start, std::int64_t amount, int max_icons, bool already_held);
  static bool PlayEventGemsFrom(const RectTransform* source, std::int64_t amount, int max_icons);
  // Any icon to any rect, no hold; false (and neither callback runs) when nothing can fly.
  static bool PlayTo(Vec2 screen_start, RectTransform* target, SpritePtr icon, std::int64_t amount,
                     std::function<void(std::int64_t)> on_landed = {}, std::function<void()> on_done = {});
  static Vec2 ScreenPosOf(const RectTransform* rect) { return FlyingIconAnimator::ScreenPosOf(rect); }
  static Vec2 ScreenCenter();
  // The registry's asset when one is installed, else the built-in defaults.
  static const RewardFlyFxConfig& Config();
  static inline const RewardFlyFxConfig* InstalledConfig = nullptr;
  // Makes the overlay canvas every fly uses (the HUD calls it once at start).
  static Canvas* Prewarm();
  // The pickup sound of a landing gem (the audio service installs it).
  static inline Hook<void()> PlayGemPickup{"GemFlyFx::PlayGemPickup"};

 private:
  static bool Fly(Vec2 start, std::int64_t amount, int cap, ui::Label* readout, SpritePtr icon, Color tint,
                  Vec3 target_world, std::function<void(std::int64_t)> hold, std::function<void(std::int64_t)> release);
};

}  // namespace orv::widgets
