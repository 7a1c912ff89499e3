/*
 * Flies reward icons across the screen to a readout or another target, and reports the amount in
 * parts as they land. PlayScreenSpace does the motion: each icon gets its own sequence of
 * spawning, waiting, pulling back, flying along an arc and being destroyed. The GemFlyFx calls
 * choose the target and icon, then share a FlyLedger between the callbacks so that each landing
 * passes on its part and the end passes on any rest. One overlay canvas is kept in g_fly_canvas
 * and built again when its reference is empty.
 */
#include "game/ui/widgets/flying_icon_animator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/tween.h"
#include "engine/input/input.h"
#include "engine/platform/random.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"

namespace orv::widgets {

namespace {
Ref<Canvas> g_fly_canvas;
const RewardFlyFxConfig kDefaults{};

void Pickup() {
  if (GemFlyFx::PlayGemPickup) GemFlyFx::PlayGemPickup();
}
}  // namespace

// ---- animator --------------------------------------------------------------------------------------

Camera* FlyingIconAnimator::CameraFor(const Canvas* canvas) {
  if (!canvas) return nullptr;
  const Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
  // An overlay canvas is drawn without a camera, and the null result tells the point conversions
  // so.
  if (root->EffectiveMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
  return root->worldCamera();
}

Vec2 FlyingIconAnimator::ScreenPosOfWorld(const Component* context, Vec3 world) {
  const Camera* cam = nullptr;
  if (context)
    if (auto* rt = context->GetComponent<RectTransform>()) cam = CameraFor(rt->canvas());
  return ui::WorldToScreenPoint(cam, world);
}

Vec2 FlyingIconAnimator::ScreenPosOf(const RectTransform* rect) {
  if (!rect) return {0, 0};
  Vec3 c[4];
  rect->GetWorldCorners(c);
  // The middle of two opposite corners is the rectangle's centre, wherever its pivot lies.
  return ScreenPosOfWorld(rect, {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, (c[0].z + c[2].z) * 0.5f});
}

// Without a canvas, an icon, a parent rectangle or a positive count nothing flies, but on_complete
// still runs, at once and with no on_arrived before it. Otherwise it runs after the last landing.
void FlyingIconAnimator::PlayScreenSpace(Canvas* canvas, Vec2 screen_start, Vec2 screen_target, SpritePtr icon,
                                         const FlyOptions& o, Arrived on_arrived, Done on_complete,
                                         RectTransform* parent, Color tint) {
  if (!canvas || !icon || o.Count < 1) {
    if (on_complete) on_complete();
    return;
  }
  if (!parent) parent = canvas->GetComponent<RectTransform>();
  if (!parent) {
    if (on_complete) on_complete();
    return;
  }
  const Camera* cam = CameraFor(canvas);
  Vec2 S{}, T{};
  // Both ends are turned into the parent's local space, because the icons are its children and all
  // their moves are local.
  ui::ScreenPointToLocalPointInRectangle(parent, screen_start, cam, &S);
  ui::ScreenPointToLocalPointInRectangle(parent, screen_target, cam, &T);

  // The count of landings is shared by all the sequences, because flight times are random and the
  // last icon created need not be the last to land.
  auto arrived = std::make_shared<int>(0);
  const int total = o.Count;
  for (int i = 0; i < total; ++i) {
    GameObject* go = ui::CreateUiObject("FlyingIcon", parent->transform());
    auto* rt = go->GetComponent<RectTransform>();
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({o.IconSize, o.IconSize});
    auto* img = go->AddComponent<ui::Image>();
    img->setSprite(icon);
    img->setColor(tint);
    img->setPreserveAspect(o.PreserveAspect);
    img->raycastTarget = false;
    Transform* t = go->transform();
    t->setLocalScale({0, 0, 0});

    const float jitter = (total >= 2 && o.ClusterRadius > 0) ? EngineRandom::Range(0.9f, 1.1f) : 1.0f;
    const Vec2 off = ClusterOffset(i, total, o.ClusterRadius, jitter);
    const Vec2 P{S.x + off.x, S.y + off.y};
    t->setLocalPosition({P.x, P.y, 0});

    const float wait = o.DepartStagger * static_cast<float>(i);
    const float r = EngineRandom::Range(-0.4f, 0.4f);
    // Waiting icons float upwards instead of standing still. Icon 0 has no wait, so it never
    // drifts.
    const bool drift = wait > 0.01f && o.FloatDrift > 0;
    const Vec2 D = drift ? Vec2{P.x + r * o.FloatDrift, P.y + o.FloatDrift} : P;
    // The direction points from the target to the icon, so the charge pulls back before the
    // flight. For an icon at (0, 0), a target at (0, 300) and a charge of 40, C is (0, -40).
    Vec2 u{D.x - T.x, D.y - T.y};
    const float d2 = u.x * u.x + u.y * u.y;
    // An icon already on its target has no direction; a fixed one avoids dividing by zero.
    if (d2 <= 0.001f) {
      u = {0, 1};
    } else {
      const float l = std::sqrt(d2);
      u = {u.x / l, u.y / l};
    }
    const float f = EngineRandom::Range(o.FlightDurationMin, o.FlightDurationMax);
    float a = EngineRandom::Range(0.7f, 1.3f);
    // Odd icons bend to the other side, which spreads the paths.
    if (i % 2 == 1) a = -a;
    const Vec2 C{D.x + u.x * o.ChargeDistance, D.y + u.y * o.ChargeDistance};
    // The timeline gets the same random flight time as the tween below, so the shrinking matches
    // this icon's own flight.
    const IconTimeline tl = TimelineOf(o, i, f);

    anim::Sequence seq = anim::NewSequence();
    seq.AppendInterval(o.SpawnStagger * static_cast<float>(i));
    seq.Append(anim::Scale(t, 1.0f, o.SpawnScaleDuration).SetEase(anim::Ease::OutBack));
    if (drift)
      seq.Append(anim::LocalMove(t, {D.x, D.y, 0}, wait).SetEase(anim::Ease::InOutSine));
    else
      seq.AppendInterval(wait);
    seq.Append(anim::LocalMove(t, {C.x, C.y, 0}, o.ChargeDuration).SetEase(anim::Ease::OutQuad));
    // The callbacks hold a reference and test it on use, since the icon may be destroyed before
    // they run.
    Ref<Transform> ref(t);
    const float arc = a * o.ArcHeight;
    seq.Append(anim::Value(0, 1, f, [ref, C, T, arc](float k) {
                 if (Transform* x = ref.get()) {
                   const Vec2 p = ArcPoint(C, T, arc, k);
                   x->setLocalPosition({p.x, p.y, 0});
                 }
               })
                   .SetEase(o.FlightEase)
                   .SetTarget(go));
    if (tl.sink_start < tl.land)
      seq.Insert(tl.sink_start, anim::Scale(t, o.DestinationScale, tl.land - tl.sink_start).SetEase(anim::Ease::InQuad));
    seq.AppendCallback([ref, i, total, arrived, on_arrived, on_complete] {
      // The icon goes first, then its landing is reported, and the count comes last, so
      // on_complete follows the final on_arrived.
      if (Transform* x = ref.get()) Destroy(x->gameObject());
      if (on_arrived) on_arrived(i);
      if (++*arrived == total && on_complete) on_complete();
    });
    seq.SetTarget(go).SetUpdate(true);
  }
}

// ---- gem fly ---------------------------------------------------------------------------------------

const RewardFlyFxConfig& GemFlyFx::Config() { return InstalledConfig ? *InstalledConfig : kDefaults; }

Vec2 GemFlyFx::ScreenCenter() {
  return {static_cast<float>(Input::ScreenWidth()) / 2, static_cast<float>(Input::ScreenHeight()) / 2};
}

Canvas* GemFlyFx::Prewarm() {
  if (Canvas* c = g_fly_canvas.get()) return c;
  // The kit's overlay preset has the HUD's scaler (the theme's reference resolution), so icons
  // keep the HUD's size on every screen; it draws above every popup.
  Canvas* c = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup, "GemFlyCanvas");
  c->setSortingOrder(32760);
  // Brings the new canvas up to date now, because the caller reads its scale factor and converts
  // points on it in the same call.
  Canvas::ForceUpdateCanvases();
  g_fly_canvas = c;
  return c;
}

// Returns true only when icons were launched. An amount of 0 or less does nothing; a missing
// readout, canvas or icon still plays the pickup but calls neither hold nor release.
bool GemFlyFx::Fly(Vec2 start, std::int64_t amount, int cap, ui::Label* readout, SpritePtr icon, Color tint,
                   Vec3 target_world, std::function<void(std::int64_t)> hold,
                   std::function<void(std::int64_t)> release) {
  if (amount <= 0) return false;
  Canvas* canvas = Prewarm();
  if (!readout || !canvas || !icon) {
    Pickup();
    return false;
  }
  const RewardFlyFxConfig& cfg = Config();
  const int count = FlyIconCount(amount, cfg.MaxIcons, cap);
  auto ledger = std::make_shared<FlyLedger>(amount, count);
  // The hold comes after the early returns and before the launch, so the whole amount is held
  // before the first part is released.
  if (hold) hold(amount);
  const FlyOptions o = OptionsFromConfig(cfg, count);
  const Vec2 target = FlyingIconAnimator::ScreenPosOfWorld(readout, target_world);
  const Vec2 screen{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
  const Vec2 from = ClampFlyStart(start, screen, cfg, canvas->scaleFactor());
  FlyingIconAnimator::PlayScreenSpace(
      canvas, from, target, icon, o,
      [ledger, release](int i) {
        const std::int64_t part = ledger->Arrive(i);
        if (release) release(part);
        Pickup();
      },
      [ledger, release] {
        // Any part of the amount that the landings left over is released at the end.
        const std::int64_t rest = ledger->Rest();
        if (rest > 0 && release) release(rest);
      },
      nullptr, tint);
  return true;
}

namespace {
SpritePtr GemIcon() { return ui::kit::Theme::Current().IconSprite(kIconGem); }
Color GemTint() { return ui::kit::Theme::Current().IconColor(kIconGem); }
// Event gems are the gem glyph in the credits' gold, so the two readouts never look alike.
Color EventGemTint() { return ui::kit::Theme::Current().palette.credits; }
}  // namespace

bool GemFlyFx::Play(Vec2 start, std::int64_t amount) {
  GemFlyHud* hud = GemFlyHud::Installed;
  ui::Label* readout = hud && hud->gem_text ? hud->gem_text() : nullptr;
  const Vec3 at = hud && hud->gem_icon_world_pos ? hud->gem_icon_world_pos() : Vec3{};
  // The HUD is looked up again at each call instead of being captured, so the callbacks use the
  // one installed at that moment.
  auto hold = [](std::int64_t a) {
    if (GemFlyHud* h = GemFlyHud::Installed; h && h->hold_gems) h->hold_gems(a);
  };
  // The HUD may be gone by the time icons land; a release then does nothing.
  auto release = [](std::int64_t a) {
    if (GemFlyHud* h = GemFlyHud::Installed; h && h->release_gems) h->release_gems(a);
  };
  return Fly(start, amount, 0, readout, GemIcon(), GemTint(), at, hold, release);
}

bool GemFlyFx::PlayFrom(const RectTransform* source, std::int64_t amount) {
  return Play(source ? ScreenPosOf(source) : ScreenCenter(), amount);
}

bool GemFlyFx::PlayEventGems(Vec2 start, std::int64_t amount, int max_icons, bool already_held) {
  GemFlyHud* hud = GemFlyHud::Installed;
  ui::Label* readout = hud && hud->event_gem_text ? hud->event_gem_text() : nullptr;
  // A hidden readout counts as missing, so Fly plays the pickup without a flight.
  if (readout && !readout->gameObject()->activeInHierarchy()) readout = nullptr;
  const Vec3 at = hud && hud->event_gem_icon_world_pos ? hud->event_gem_icon_world_pos() : Vec3{};
  auto hold = [already_held](std::int64_t a) {
    GemFlyHud* h = GemFlyHud::Installed;
    if (!h) return;
    // An amount the caller has already held must not be held twice; the existing hold is only
    // refreshed, and only while it is above 0.
    if (!already_held) {
      if (h->hold_event_gems) h->hold_event_gems(a, 6.0f);
    } else if (h->event_gem_hold && h->event_gem_hold() > 0 && h->refresh_event_gem_hold) {
      h->refresh_event_gem_hold();
    }
  };
  auto release = [](std::int64_t a) {
    if (GemFlyHud* h = GemFlyHud::Installed; h && h->release_event_gems) h->release_event_gems(a);
  };
  const bool flew = Fly(start, amount, max_icons, readout, readout ? GemIcon() : nullptr, EventGemTint(), at, hold, release);
  // With no flight there are no landings to release what the caller held, so the full amount is
  // released here. An amount the caller did not hold needs nothing, since Fly held nothing either.
  if (!flew && already_held && amount > 0) release(amount);
  return flew;
}

bool GemFlyFx::PlayEventGemsFrom(const RectTransform* source, std::int64_t amount, int max_icons) {
  return PlayEventGems(source ? ScreenPosOf(source) : ScreenCenter(), amount, max_icons, false);
}

// Works like Fly but with any rectangle as its target and with no hold. On a false return neither
// callback runs; on a true one on_done comes last, after any rest has gone to on_landed.
bool GemFlyFx::PlayTo(Vec2 start, RectTransform* target, SpritePtr icon, std::int64_t amount,
                      std::function<void(std::int64_t)> on_landed, std::function<void()> on_done) {
  if (amount <= 0) return false;
  Canvas* canvas = Prewarm();
  if (!canvas || !icon || !target) {
    Pickup();
    return false;
  }
  const RewardFlyFxConfig& cfg = Config();
  const int count = FlyIconCount(amount, cfg.MaxIcons);
  auto ledger = std::make_shared<FlyLedger>(amount, count);
  FlyOptions o = OptionsFromConfig(cfg, count);
  // The caller's icon may not be square, while the flying images are.
  o.PreserveAspect = true;
  const Vec2 screen{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
  const Vec2 from = ClampFlyStart(start, screen, cfg, canvas->scaleFactor());
  FlyingIconAnimator::PlayScreenSpace(
      canvas, from, ScreenPosOf(target), icon, o,
      [ledger, on_landed](int i) {
        const std::int64_t part = ledger->Arrive(i);
        if (on_landed) on_landed(part);
        Pickup();
      },
      [ledger, on_landed, on_done] {
        const std::int64_t rest = ledger->Rest();
        if (rest > 0 && on_landed) on_landed(rest);
        if (on_done) on_done();
      });
  return true;
}

}  // namespace orv::widgets
