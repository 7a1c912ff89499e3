/*
 * Shows a running gates session as pictures, sounds and haptics, and passes drag input back into
 * it. Init creates the batches, HUD and effects that outlive a level; when the session prepares a
 * world, Bind drops the old views and subscribes to that world's events, which handle one-off
 * reactions such as spawns, hits and kills. Every frame, Update collects input, Step advances the
 * session, and Sync redraws from world state using the blend factor the session returned. Rock and
 * gate views sit in maps keyed by the simulation object's address, so a view has to be dropped
 * when its object leaves the world.
 */
#include "game/events/gates/scene/gates_run_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/format.h"
#include "game/events/gates/scene/gates_feedback.h"
#include "game/ui/game_popup_controller.h"
#include "game/events/gates/scene/gates_art.h"
#include "game/localization/localization.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::gates {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Moves a towards b by at most m and lands exactly on b without overshooting: from 1 to 0 with m
// 0.3 gives 0.7, and from 0.2 it gives 0. m must not be negative, or the value would move away.
float Approach(float a, float b, float m) { return a < b ? std::min(a + m, b) : std::max(a - m, b); }
// t is not clamped here; callers keep it within 0..1, otherwise the result runs past the two
// colours.
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Vec3 V3(Vec2 p) { return {p.x, p.y, 0}; }
// floor rounds down, so negative input also lands in 0..1: -0.25 gives 0.75.
float Frac(float v) { return v - std::floor(v); }

// Rock bodies in the game's night palette, each with its hit flash.
const Color kRockBodies[] = {{0.34f, 0.42f, 0.60f, 1}, {0.46f, 0.36f, 0.66f, 1}, {0.24f, 0.52f, 0.58f, 1},
                             {0.58f, 0.40f, 0.32f, 1}, {0.40f, 0.50f, 0.40f, 1}, {0.52f, 0.46f, 0.56f, 1}};
// Paired by index with the bodies above. Init walks both tables with the length of the first, so a
// colour added there needs a partner here.
const Color kRockFlashes[] = {{0.75f, 0.88f, 1, 1}, {0.88f, 0.75f, 1, 1}, {0.65f, 1, 1, 1},
                              {1, 0.8f, 0.6f, 1},   {0.8f, 1, 0.75f, 1},  {0.95f, 0.85f, 1, 1}};

}  // namespace

// ---- input

float GatesInput::ReadDeltaWorld(float pixels_per_unit, float sensitivity) {
  // Holds for a single call, so a press is reported once, in the call where the pointer goes down.
  pressed_ = false;
  float delta = 0;
  const auto touches = Input::Touches();
  // The mouse is read only while no finger is down; the two share last_x_ and must not both drive
  // it.
  if (touches.empty()) {
    finger_ = -1;
    if (Input::GetMouseButton(0)) {
      const float x = Input::MousePosition().x;
      // The first call of a press only records the position. last_x_ still holds the place of an
      // earlier drag, and a delta taken from it would throw the ship sideways.
      if (!mouse_down_) {
        mouse_down_ = true;
        pressed_ = true;
      } else {
        delta = x - last_x_;
      }
      last_x_ = x;
      held_ = true;
    } else {
      mouse_down_ = false;
      held_ = false;
    }
  } else {
    // Forgetting the mouse press here makes a later mouse drag start afresh instead of measuring
    // from a finger's position.
    mouse_down_ = false;
    const Touch* t = nullptr;
    for (const Touch& c : touches)
      if (c.fingerId == finger_) t = &c;
    // The followed finger is gone or none was chosen yet, so the last touch in the list takes
    // over. Resetting last_x_ to its position makes the first delta zero, so changing fingers does
    // not jerk the ship. An adopted finger that was already down does not count as a press.
    if (!t) {
      t = &touches.back();
      finger_ = t->fingerId;
      last_x_ = t->position.x;
      pressed_ = t->phase == TouchPhase::Began;
    }
    // A lifted finger adds no movement. If another finger is still down the drag stays held, and
    // the next call adopts one of those remaining.
    if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
      finger_ = -1;
      held_ = touches.size() > 1;
    } else {
      delta = t->position.x - last_x_;
      last_x_ = t->position.x;
      held_ = true;
    }
  }
  // Converts pixels to world units, then scales: 50 pixels at 25 per unit with sensitivity 1.2
  // gives 2.4. The lower bound keeps a zero scale from dividing by zero.
  return delta / std::max(pixels_per_unit, 0.001f) * sensitivity;
}

// ---- set-up

void GatesRunScene::Init(GatesConfig config, Camera* camera) {
  // The argument is moved from here, so the rest of the set-up reads the configuration through the
  // session.
  session_ = std::make_unique<GatesSession>(std::move(config));
  const GatesConfig& cfg = session_->Config();
  camera_ = camera;
  if (camera) {
    camera->backgroundColor = cfg.BackgroundColor;
    // Has to come before FitCamera, which takes the camera's current position as the starting
    // value of the fit.
    camera->transform()->setPosition({0, cfg.FieldHeight * 0.5f, -10});
  }
  // The HUD does not exist yet, so this fit uses a HUD scale of 0 and the configured top reserve.
  // Once the HUD reports another scale, the call in Step fits again with the real bar height.
  FitCamera();
  Transform* root = transform();
  fx_root_ = GameObject::Create("Fx", root);
  shots_root_ = GameObject::Create("Shots", root);
  shot_fx_ = std::make_unique<GatesShotFx>(shots_root_->transform(), cfg.BeamWidthScale);
  // Rocks and covers share the panel's texture, with plain white standing in when the panel has
  // none.
  const Texture2DPtr& cell = GatesArt::Panel()->GetTexture() ? std::static_pointer_cast<Texture2D>(GatesArt::Panel()->GetTexture())
                                                                : Texture2D::White();
  dust_batch_ = GatesQuadBatch::Create(root, "Dust", nullptr, GatesArt::SoftDot()->GetTexture(), -50);
  rock_batch_ = GatesQuadBatch::Create(root, "Rocks", nullptr, cell, 0);
  // Covers have their own batch because DrawRocks fills both in one pass over the rocks and picks
  // the batch per rock.
  cover_batch_ = GatesQuadBatch::Create(root, "Covers", nullptr, cell, 9);
  MaterialPtr glow = weapons::RuntimeFx::NewGlowMaterial("GatesBullet", GatesArt::BulletTexture());
  if (glow->HasProperty("_CorePower")) glow->SetFloat("_CorePower", 1.5f);
  bullet_batch_ = GatesQuadBatch::Create(root, "Bullets", glow, GatesArt::BulletTexture(), 15);
  drone_batch_ = GatesQuadBatch::Create(root, "Drones", nullptr, GatesArt::Drone()->GetTexture(), 20);
  hero_batch_ = GatesQuadBatch::Create(root, "Heroes", nullptr, GatesArt::Drone()->GetTexture(), 22);
  ring_batch_ = GatesQuadBatch::Create(root, "Rings", nullptr, GatesArt::Ring()->GetTexture(), 40);
  hud_ = GatesHudUI::Create(root);
  for (std::size_t i = 0; i < std::size(kRockBodies); ++i) {
    rock_bodies_.push_back(kRockBodies[i]);
    rock_flashes_.push_back(kRockFlashes[i]);
  }
  // Dust spread over the field and a margin, from a fixed seed: every run starts from the same sky.
  std::uint32_t s = 0x9E3779B9u;
  // A xorshift generator: a non-zero state never becomes zero, so the sequence cannot get stuck.
  // The low 24 bits divided by 16777215 give a value from 0 to 1, both ends included.
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xFFFFFF) / 16777215.0f;
  };
  // Heights run from -3 to FieldHeight + 3, the same band DrawDust wraps within; change both
  // together. Braced initialisers are evaluated left to right, so each mote draws its numbers in a
  // fixed order, which the repeatable sky depends on.
  for (int i = 0; i < 90; ++i)
    dust_.push_back({{(next() - 0.5f) * (cfg.FieldWidth + 8), next() * (cfg.FieldHeight + 6) - 3}, 0.05f + next() * 0.12f,
                     0.12f + next() * 0.3f});
  // The drag pauses while any popup of the game is open; the run goes on under it.
  PopupShowing = [] {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    return p && p->ActivePopup();
  };
  // Each prepared world is bound through this signal, so a new level replaces the views of the
  // last one without further calls.
  session_->Prepared.Connect(this, [this](GatesWorld& w) { Bind(w); });
  session_->Started.Connect(this, [this] { hud_model_.ShowIntro(false); });
}

// The world's connections are cut before the session is released, so nothing raised while the
// world is torn down can reach these handlers.
void GatesRunScene::OnDestroy() {
  // An abandoned run never reports: the world and its callback go with the session.
  world_links_.clear();
  session_.reset();
}

// Called every frame, but it returns early unless the screen, the safe area or the HUD scale has
// changed since the last fit.
void GatesRunScene::FitCamera() {
  Camera* cam = camera_.get();
  if (!cam || !session_) return;
  // At least one pixel each way, so a zero-sized window cannot put a zero into the fit.
  const Vec2 screen{static_cast<float>(std::max(1, cam->PixelWidth())), static_cast<float>(std::max(1, cam->PixelHeight()))};
  Rect safe = Input::SafeArea();
  const ui::Canvas* hud_canvas = hud_ ? hud_->GetCanvas() : nullptr;
  // The scale belongs to the comparison because the top reserve is measured from the HUD in
  // pixels: the bar can change height while the screen stays the same.
  const float hud_scale = hud_canvas ? hud_canvas->scaleFactor() : 0;
  if (screen.x == last_screen_.x && screen.y == last_screen_.y && safe.x == last_safe_.x && safe.y == last_safe_.y &&
      safe.width == last_safe_.width && safe.height == last_safe_.height && hud_scale == last_hud_scale_)
    return;
  // The safe area is remembered as reported, before the correction below. Storing the corrected
  // one would differ from the next reading and cause a refit every frame.
  last_screen_ = screen;
  last_safe_ = safe;
  last_hud_scale_ = hud_scale;
  // A safe area of another screen (the window was resized) counts as the whole one.
  if (safe.width > screen.x || safe.height > screen.y) safe = Rect(0, 0, screen.x, screen.y);
  const GatesConfig& cfg = session_->Config();
  GatesCamera fit;
  fit.Position = cam->transform()->position();
  // The top reserve is a share of the safe height, but never less than the top bar takes: on a
  // short (landscape) screen the share left the bar over the field's first rows. (The field's
  // foot is dropped under the weapon panel on purpose: the army stands above it.)
  float top = cfg.HudTopReserve;
  // With a bar of 180 pixels on a safe height of 1000, the share is 0.18; a configured 0.12 is
  // raised to that, while 0.25 stays. The height check avoids dividing by zero.
  if (hud_ && safe.height > 0) top = std::max(top, hud_->TopReservePixels() / safe.height);
  session_->Field().FitCamera(fit, screen, safe, top, cfg.HudBottomReserve, cfg.FieldDrop);
  cam->orthographicSize = fit.OrthographicHalfHeight;
  cam->transform()->setPosition(fit.Position);
}

// ---- a level

void GatesRunScene::ClearLevel() {
  // Connections go first, so no world event can reach a half-cleared set of views. Labels, badges,
  // gates, ship and count panel hang under the world root, so destroying it removes their objects
  // and the maps need only be emptied. Popups and rings live elsewhere and play on into the next
  // level.
  world_links_.clear();
  rocks_.clear();
  gates_.clear();
  drones_.clear();
  heroes_.clear();
  if (GameObject* w = world_root_.get()) Destroy(w);
  world_root_ = nullptr;
  // -1 means no count has been shown yet, which lets DrawArmy set the first number without a punch
  // or flash.
  shown_count_ = -1;
  count_punch_ = count_flash_t_ = 0;
  lean_ = 0;
}

// Rock and gate views are made from spawn events alone, and anything without a view is skipped
// when drawing. This therefore has to run before the world spawns its first rock or gate.
void GatesRunScene::Bind(GatesWorld& w) {
  ClearLevel();
  const GatesConfig& cfg = session_->Config();
  world_root_ = GameObject::Create("World", transform());
  Transform* wr = world_root_->transform();
  ship_ = GameObject::Create("Ship", wr)->AddComponent<SpriteRenderer>();
  ship_->SetSprite(GatesArt::Ship());
  ship_->SetSortingOrder(23);
  ship_->color = cfg.ShipColor;
  const float ship_scale = cfg.ShipSize * cfg.ShipDrawScale;
  ship_->transform()->setLocalScale({ship_scale, ship_scale, 1});
  count_panel_ = GameObject::Create("CountPanel", wr)->AddComponent<SpriteRenderer>();
  count_panel_->SetSprite(GatesArt::Panel());
  count_panel_->SetDrawMode(SpriteDrawMode::Sliced);
  count_panel_->SetSortingOrder(30);
  count_panel_->color = {0.08f, 0.10f, 0.18f, 0.92f};
  count_ = NewLabel(wr, "Count", 8, 31);
  // Starting from the current position keeps the first frame from reading the distance to the last
  // level's ship as speed and tilting the hull.
  last_ship_x_ = w.ShipX;
  // Until ArmyLost reports a place, losses are taken from around the ship.
  loss_point_ = {w.ShipX, cfg.ShipY};

  // Keeps each connection in world_links_, so that clearing this one list detaches the scene from
  // the world.
  auto link = [this](Connection c) { world_links_.emplace_back(std::move(c)); };
  link(w.RockSpawned.Connect([this](GatesRock* r) {
    RockVis& v = rocks_[r];
    const std::size_t n = rock_bodies_.size();
    // Body and flash use the same index so the pair matches. With six colours, 7 leaves a
    // remainder of 1, so consecutive ids step through the palette: ids 3, 4 and 5 give entries 3,
    // 4 and 5.
    v.body = r->IsBoss ? session_->Config().BossBody : rock_bodies_[static_cast<std::size_t>(r->Id * 7) % n];
    v.flash = r->IsBoss ? session_->Config().BossFlash : rock_flashes_[static_cast<std::size_t>(r->Id * 7) % n];
    if (!r->IsBoss) {
      const float rr = r->WorldRadius();
      // Text grows with the rock inside limits: radius 1 gives 4.2, raised to 7; radius 2 gives
      // 8.4; radius 4 gives 16.8, cut to 13. A boss gets no label on its body.
      ui::WorldLabel* l = NewLabel(world_root_->transform(), "Hp", std::clamp(rr * 4.2f, 7.0f, 13.0f), 12);
      l->rectSize = {std::max(rr * 1.8f, 2.0f), rr * 0.9f + 0.6f};
      v.hp = l;
    }
    if (r->Reward.Kind != GatesRewardKind::None) BuildBadge(*r, v);
    // Every cell peeled off throws chips and its kind's break sound.
    if (r->Grid)
      v.cells = r->Grid->CellDestroyed.Connect([this, r](int x, int y, double, BlockKind kind) {
        auto it = rocks_.find(r);
        if (it == rocks_.end()) return;
        // Adding half a cell aims at its centre: with a cell size of 0.5, cell (3, 0) lies 1.75
        // right of the origin and 0.25 above it.
        const Vec2 o = r->GridOrigin();
        Burst({o.x + (x + 0.5f) * r->CellSize, o.y + (y + 0.5f) * r->CellSize}, it->second.body, 0.3f, 2);
        audio_.Break(kind);
      });
  }));
  link(w.RockHit.Connect([this](GatesRock* r, Vec2 p, float) {
    auto it = rocks_.find(r);
    if (it == rocks_.end()) return;
    // Hits add up to a ceiling of 1. Leaving decay aside, an ordinary rock reaches full swell on
    // the fourth hit and a boss on the ninth.
    it->second.punch = std::min(1.0f, it->second.punch + (r->IsBoss ? 0.12f : 0.30f));
    if (session_->World()->Projectiles()) Flash(p, r->IsBoss ? session_->Config().BossFlash : Color::white(), 0.55f);
  }));
  link(w.RockKilled.Connect([this](GatesRock* r) {
    auto it = rocks_.find(r);
    if (it == rocks_.end()) return;
    const GatesConfig& c = session_->Config();
    const float rr = r->WorldRadius();
    // Shatter needs the cells still solid and the view's colour, so the effects run first.
    // DropRock must come last, as it erases the entry that it points to.
    Shatter(*r, it->second.body, r->IsBoss ? 3.0f : 1.4f);
    // The spark count follows the size: a radius of 2 gives 12 + 10 = 22.
    Burst(r->Pos, Color::white(), rr * 0.6f + 0.8f, static_cast<int>(fmt::RoundHalfEven(rr * 6)) + 10);
    RingAt(r->Pos, it->second.body, rr * 0.5f, rr * 2.2f, 0.35f);
    audio_.Break(BlockKind::Explosive);
    if (r->Reward.Kind != GatesRewardKind::None) {
      RingAt(r->Pos, c.PrizeColor, rr, rr * 3.2f, 0.45f);
      if (r->Reward.Kind == GatesRewardKind::Drones)
        PopupAt({r->Pos.x, r->Pos.y + rr + 0.6f}, "+" + std::to_string(r->Reward.Amount), c.ArmyGainColor, 11, 1.1f, 1.8f);
      audio_.CrateOpen();
      GatesFeel(r->Reward.Kind == GatesRewardKind::Drones ? GatesHaptic::LightImpact : GatesHaptic::MediumImpact);
    }
    DropRock(r);
  }));
  link(w.RockCrashed.Connect([this](GatesRock* r, int lost) {
    const GatesConfig& c = session_->Config();
    // Coloured with the danger colour rather than the rock's own, so no view is looked up. This
    // holds even if the rock never had one.
    Shatter(*r, c.DangerColor, 1.2f);
    Burst(r->Pos, c.DangerColor, 1.6f, 14);
    const Vec2 ship = ShipPoint();
    PopupAt({ship.x, ship.y + 2.6f}, "-" + GatesSession::Short(lost), c.ArmyLossColor, 11, 1.1f, 1.8f);
    audio_.Hurt();
    GatesFeel(GatesHaptic::HeavyImpact);
    DropRock(r);
  }));
  // May arrive for a rock whose view a kill or crash has already dropped; DropRock then does
  // nothing.
  link(w.RockRemoved.Connect([this](GatesRock* r) { DropRock(r); }));
  link(w.BossSpawned.Connect([this](GatesRock*) {
    hud_model_.ShowBanner(Loc::Get("Events.Gates.Boss"));
    GatesFeel(GatesHaptic::MediumImpact);
  }));
  link(w.GateSpawned.Connect([this](GatesGate* g) { BuildGate(*g); }));
  link(w.GateHit.Connect([this](GatesGate* g, Vec2 p) {
    auto it = gates_.find(g);
    if (it != gates_.end()) it->second.punch = 1;
    const GatesConfig& c = session_->Config();
    if (session_->World()->Projectiles()) Flash(p, g->IsGood() ? c.GateBlue : c.GateRed, 0.5f);
  }));
  link(w.GateFlipped.Connect([this](GatesGate* g) {
    auto it = gates_.find(g);
    if (it != gates_.end()) {
      // SyncGate caps the punch at 2 for the panes and 1.5 for the text, so values above a plain
      // hit's 1 give a larger swell that also takes longer to settle.
      it->second.punch = 1.6f;
      it->second.flash = 1;
    }
    const GatesConfig& c = session_->Config();
    RingAt(g->Pos, c.GateBlue, 1, g->HalfWidth * 1.4f, 0.35f);
    Burst(g->Pos, c.GateBlue, 1.2f, 14);
    audio_.Pickup();
    GatesFeel(GatesHaptic::LightImpact);
  }));
  link(w.GateTaken.Connect([this](GatesGate* g, int change) {
    auto it = gates_.find(g);
    if (it != gates_.end()) {
      it->second.punch = 2;
      // SyncGate caps the whitening at a flash of 1 and the value falls by 3.5 a second, so the
      // extra 0.2 holds the brightest white for about 0.06 seconds before it fades.
      it->second.flash = 1.2f;
    }
    const GatesConfig& c = session_->Config();
    bool good = true;
    // The call is also handed good, which picks the colours, sound and haptic below, so it has to
    // come before they are chosen.
    const std::string text = GatesTexts::GateTaken(*g, change, good);
    const Vec2 ship = ShipPoint();
    PopupAt({ship.x, ship.y + 3}, text, good ? c.ArmyGainColor : c.ArmyLossColor, 13, 1, 3);
    RingAt({ship.x, g->Pos.y}, good ? c.GateBlue : c.GateRed, 1, 4, 0.35f);
    if (good) audio_.Pickup();
    else audio_.Hurt();
    GatesFeel(good ? GatesHaptic::LightImpact : GatesHaptic::HeavyImpact);
  }));
  link(w.GateRemoved.Connect([this](GatesGate* g) { DropGate(g); }));
  link(w.WeaponChanged.Connect([this](int index, int level, Vec2) {
    const GatesWeaponDef& d = session_->Config().Weapon(index);
    hud_model_.SetWeapon(d, index, level, true);
    RingAt(ShipPoint(), d.Tint, 1, 5, 0.5f);
    Burst(ShipPoint(), d.Tint, 1.6f, 18);
    audio_.WeaponGet();
  }));
  link(w.HeroJoined.Connect([this](const GatesHero& h, Vec2 p) {
    // One view per slot: a repeated join for a slot already shown is ignored. A new hero starts at
    // the reported point and glides to its place in DrawArmy.
    for (const HeroVis& e : heroes_)
      if (e.slot == h.Slot) return;
    heroes_.push_back({h.Slot, h.DefIndex, p});
    audio_.WeaponGet();
  }));
  // Only the place is noted. DrawArmy compares the counts on the next draw and removes the drones
  // nearest this point.
  link(w.ArmyLost.Connect([this](int, Vec2 p) { loss_point_ = p; }));
  link(w.Blasted.Connect([this](Vec2 p, float radius, Color c) {
    RingAt(p, c, radius * 0.3f, radius, 0.25f);
    Flash(p, c, radius * 0.8f);
  }));
  link(w.Ended.Connect([this](GatesOutcome o) {
    if (o == GatesOutcome::Won) {
      hud_model_.HideBoss();
      audio_.Win();
      GatesFeel(GatesHaptic::Success);
    } else {
      // Any outcome other than a win is presented as a loss.
      Burst(ShipPoint(), session_->Config().DangerColor, 3, 30);
      audio_.Lose();
      GatesFeel(GatesHaptic::Failure);
    }
  }));
  // The first picture of the level.
  const GatesLevelDef* def = session_->LevelDef();
  // DrawDust uses this speed, so without a level definition the dust hangs still and the HUD gets
  // a time limit of 0.
  scroll_ = def ? def->ScrollSpeed : 0;
  hud_model_.ResetFor(session_->Level(), def ? def->TimeLimit : 0);
  hud_model_.SetWeapon(cfg.Weapon(w.WeaponIndex), w.WeaponIndex, w.WeaponLevel, false);
  hud_model_.SetLobby(true);
}

// Gives the common look; callers that need another box change rectSize on the result. The label
// belongs to its game object, so destroying that or its parent removes it, and callers must not
// delete the pointer.
ui::WorldLabel* GatesRunScene::NewLabel(Transform* parent, const char* name, float size, int order) {
  auto* l = GameObject::Create(name, parent)->AddComponent<ui::WorldLabel>();
  ui::TextSettings& s = l->block().settings;
  s.halign = ui::HAlign::Center;
  s.valign = ui::VAlign::Middle;
  s.wrap = false;
  s.bold = true;
  l->setFontSize(size);
  l->rectSize = {10, 3};
  l->SetSortingOrder(order);
  return l;
}

// The text is chosen first because the panel's width depends on its measured size. The badge hangs
// under the world root, and DrawRocks moves it along with the rock.
void GatesRunScene::BuildBadge(const GatesRock& r, RockVis& v) {
  const GatesConfig& cfg = session_->Config();
  GameObject* badge = GameObject::Create("Badge", world_root_->transform());
  std::string text;
  bool icon = false;
  Color tint = Color::white();
  switch (r.Reward.Kind) {
    case GatesRewardKind::Drones:
      text = "+" + std::to_string(r.Reward.Amount);
      icon = true;
      tint = cfg.DroneColor;
      break;
    case GatesRewardKind::Weapon: text = Loc::Get(cfg.Weapon(r.Reward.Amount).NameKey()); break;
    case GatesRewardKind::Hero:
      text = Loc::Get(cfg.Hero(r.Reward.Amount).NameKey);
      icon = true;
      tint = cfg.Hero(r.Reward.Amount).Tint;
      break;
    case GatesRewardKind::None: break;
  }
  // Runs after the switch so that a mystery reward overrides whatever text and icon its kind
  // chose.
  if (r.Reward.Mystery) {
    text = "?";
    icon = false;
  }
  ui::WorldLabel* label = NewLabel(badge->transform(), "Text", 7, 16);
  Loc::SetText(*label, text);
  // Measured after the text is set, since the size depends on the content.
  const float w = label->PreferredSize().x;
  const float iw = icon ? 0.8f : 0, gap = icon ? 0.25f : 0;
  // Padding of 0.65 at both ends makes up the 1.3. Text 2.0 wide with an icon gives 2 + 0.8 + 0.25
  // + 1.3 = 4.35. The content starts at -1.525, the icon is centred at -1.125 and the text at
  // 0.525, ending 0.65 short of the right edge.
  const float d = w + iw + gap + 1.3f;
  auto* panel = GameObject::Create("Panel", badge->transform())->AddComponent<SpriteRenderer>();
  panel->SetSprite(GatesArt::Panel());
  panel->SetDrawMode(SpriteDrawMode::Sliced);
  panel->SetSortingOrder(14);
  panel->color = {0.08f, 0.10f, 0.18f, 0.92f};
  // Sized s times larger and scaled back by 1/s, the panel keeps its world size while its sliced
  // corners shrink. The lower bound of 0.1 prevents a division by zero.
  const float s = std::max(cfg.WorldPanelScale, 0.1f);
  panel->transform()->setLocalScale({1 / s, 1 / s, 1});
  panel->SetSize({std::max(d, 1.5f) * s, 1.5f * s});
  float left = 0.65f - d / 2;
  if (icon) {
    auto* ic = GameObject::Create("Icon", badge->transform())->AddComponent<SpriteRenderer>();
    ic->SetSprite(GatesArt::Drone());
    ic->SetSortingOrder(15);
    ic->color = tint;
    ic->transform()->setLocalPosition({left + iw / 2, 0, 0});
    ic->transform()->setLocalScale({0.8f, 0.8f, 1});
    left += iw + 0.25f;
    // Without an icon the label stays at the badge's origin, which is already the middle of the
    // panel.
    label->transform()->setLocalPosition({left + w / 2, 0, 0});
  }
  label->color = r.Reward.Kind == GatesRewardKind::Drones ? cfg.ArmyGainColor : cfg.PrizeColor;
  v.badge = badge;
}

void GatesRunScene::BuildGate(GatesGate& g) {
  GateVis& v = gates_[&g];
  v.root = GameObject::Create("Gate", world_root_->transform());
  Transform* t = v.root->transform();
  // The pane is drawn a little inside the gate's extent: a half width of 3 gives 5.3. A minimum of
  // 1 keeps very small gates from getting a zero or negative size.
  v.size = {std::max(1.0f, 2 * (g.HalfWidth - 0.35f)), std::max(1.0f, 2 * (g.HalfHeight - 0.1f))};
  auto sprite = [&](const char* name, const SpritePtr& sp, int order, bool sliced) {
    auto* r = GameObject::Create(name, t)->AddComponent<SpriteRenderer>();
    r->SetSprite(sp);
    r->SetSortingOrder(order);
    if (sliced) {
      r->SetDrawMode(SpriteDrawMode::Sliced);
      // Drawn at a quarter scale so the corners stay small on a big pane.
      r->transform()->setLocalScale({0.25f, 0.25f, 1});
      r->SetSize({v.size.x * 4, v.size.y * 4});
    }
    return r;
  };
  v.body = sprite("Body", GatesArt::Panel(), 5, true);
  v.sheen = sprite("Sheen", GatesArt::SoftDot(), 6, false);
  v.sheen->transform()->setLocalScale({v.size.x * 0.85f, v.size.y * 0.4f, 1});
  v.frame = sprite("Frame", GatesArt::Frame(), 7, true);
  // Only growing gates carry chevrons; for the others the list stays empty and the loop in
  // SyncGate does nothing.
  if (g.Growing)
    for (int i = 0; i < 3; ++i) {
      SpriteRenderer* c = sprite("Chevron", GatesArt::Chevron(), 8, false);
      c->transform()->setLocalScale({0.8f, 0.8f, 1});
      v.chevrons.push_back(c);
    }
  ui::WorldLabel* l = NewLabel(t, "Value", 13, 12);
  l->rectSize = {v.size.x - 0.6f, v.size.y * 0.75f};
  ui::TextSettings& s = l->block().settings;
  // Long values shrink to fit the pane, from size 13 down to 5.2.
  s.auto_size = true;
  s.min_size = 0.4f * 13;
  s.max_size = 13;
  v.text = l;
  v.shown_value = g.Value == 0 ? 1 : 0;  // forces the first text
}

// The pointer serves only as a key and is not followed. The label and badge hang under the world
// root, not under a common rock object, so each is destroyed here; erasing the entry alone would
// leave them on screen.
void GatesRunScene::DropRock(const GatesRock* r) {
  auto it = rocks_.find(r);
  if (it == rocks_.end()) return;
  if (ui::WorldLabel* l = it->second.hp.get()) Destroy(l->gameObject());
  if (GameObject* b = it->second.badge.get()) Destroy(b);
  rocks_.erase(it);
}

// A gate's parts share one root, so destroying it takes the panes, text and chevrons along. An
// unknown gate is ignored.
void GatesRunScene::DropGate(const GatesGate* g) {
  auto it = gates_.find(g);
  if (it == gates_.end()) return;
  if (GameObject* o = it->second.root.get()) Destroy(o);
  gates_.erase(it);
}

// Falls back to x = 0 while there is no world.
Vec2 GatesRunScene::ShipPoint() const {
  const GatesWorld* w = session_->World();
  return {w ? w->ShipX : 0, session_->Config().ShipY};
}

// ---- effects

void GatesRunScene::RingAt(Vec2 p, Color c, float from_radius, float to_radius, float life) {
  // Callers give radii; the ring stores diameters, which DrawRings halves again for its quads.
  rings_.push_back({p, 0, GatesRingCurve::Life(life), 2 * from_radius, 2 * to_radius, c});
}

// Labels are pooled: a finished popup is reused if its label still exists, and a new one is made
// only when none is free. The pool grows to the largest number seen at once and is not trimmed.
void GatesRunScene::PopupAt(Vec2 p, const std::string& text, Color c, float size, float life, float rise) {
  Popup* item = nullptr;
  for (Popup& q : popups_)
    if (!q.live && q.label.get()) item = &q;
  if (!item) {
    popups_.push_back({});
    item = &popups_.back();
    item->label = NewLabel(fx_root_->transform(), "Popup", size, 60);
  }
  ui::WorldLabel* l = item->label.get();
  l->gameObject()->SetActive(true);
  Loc::SetText(*l, text);
  l->setFontSize(size);
  item->start = V3(p);
  item->age = 0;
  // AdvancePopups divides by the life, so it must not be zero.
  item->life = std::max(life, 0.01f);
  item->rise = rise;
  item->color = c;
  item->live = true;
  // Applies position, scale and colour at once. Without it, a reused label could show for a frame
  // where its last popup ended. A step of zero ages no popup.
  AdvancePopups(0);
}

void GatesRunScene::Flash(Vec2 p, Color c, float size) {
  // The first FlashCap flashes of a frame are drawn and the rest dropped, which bounds the cost
  // when many bullets land together. Step resets the counter.
  if (flashes_this_frame_++ >= FlashCap) return;
  weapons::ImpactFx::Flash(V3(p), c, size);
}

void GatesRunScene::Burst(Vec2 p, Color c, float size, int sparks) { weapons::ImpactFx::Burst(V3(p), c, size, sparks); }

void GatesRunScene::Shatter(const GatesRock& rock, Color c, float scale) {
  if (!rock.Grid) return;
  const run::MiningGrid& g = *rock.Grid;
  const Vec2 o = rock.GridOrigin();
  // Counting stops at 200, enough to choose the step below.
  int n = 0;
  for (int y = 0; y < g.Size() && n < 200; ++y)
    for (int x = 0; x < g.Size() && n < 200; ++x)
      if (g.IsSolid(x, y)) ++n;
  // Up to 100 solid cells each throw chips; beyond that every second one does. With 150 cells that
  // makes 75 bursts, and as the walk ends after 200 cells there are never more than 100.
  const int step = n > 100 ? 2 : 1;
  int k = 0;
  for (int y = 0; y < g.Size(); ++y)
    for (int x = 0; x < g.Size(); ++x) {
      if (!g.IsSolid(x, y)) continue;
      if (k >= 200) return;
      if (k++ % step) continue;
      // Chips are small bursts of the effects toolkit.
      Burst({o.x + (x + 0.5f) * rock.CellSize, o.y + (y + 0.5f) * rock.CellSize}, c, 0.6f * scale * 0.5f, 2);
    }
}

// ---- the frame

void GatesRunScene::Update() {
  if (!session_) return;
  GatesFrameInput in;
  in.dt = Time::deltaTime();
  in.unscaled_dt = Time::unscaledDeltaTime();
  in.popup = PopupShowing && PopupShowing();
  // A drag source replaces touch and mouse entirely, counts as held throughout, and is asked even
  // while a popup is open.
  if (DragSource) {
    in.drag = DragSource(*session_);
    in.held = true;
  } else if (!in.popup) {
    in.drag = input_.ReadDeltaWorld(session_->Field().PixelsPerUnit(), session_->Config().DragSensitivity);
    in.held = input_.Held();
  }
  Step(in);
}

void GatesRunScene::Step(const GatesFrameInput& in) {
  if (!session_) return;
  FitCamera();
  // Must be reset before the session's frame, because hit events raised during it spend the flash
  // allowance.
  flashes_this_frame_ = 0;
  if (!session_->World()) return;
  // World events fire inside this call and update the views, so drawing comes after it. The result
  // places drawn objects between the last two simulated positions.
  const float alpha = session_->Frame(in);
  // The lobby shows while a level waits; the run's face from Begin on.
  hud_model_.SetLobby(session_->IsWaiting());
  Sync(alpha, in.dt);
  const GatesSessionState st = session_->State();
  if (st == GatesSessionState::Playing || st == GatesSessionState::Ending) hud_model_.Sync(*session_);
  if (st == GatesSessionState::Intro && camera_) {
    const GatesWorld& w = *session_->World();
    const GatesConfig& c = session_->Config();
    // Takes whichever reaches lower, the hull or the formation, so the intro text clears both.
    const float below = std::max(c.ShipSize / 2, w.FormationHalfWidth(w.ActiveArmy) * c.FormationYScale);
    const Vec3 sp = camera_->WorldToScreenPoint({w.ShipX, c.ShipY - below, 0});
    if (hud_) hud_->PlaceIntroBelow({sp.x, sp.y});
  }
  // The HUD runs on unscaled time, so its animations keep their pace when game time is slowed or
  // stopped.
  hud_model_.Advance(in.unscaled_dt);
  if (hud_) hud_->Apply(hud_model_, Time::unscaledTime());
}

void GatesRunScene::Sync(float alpha, float dt) {
  GatesWorld& w = *session_->World();
  DrawDust(dt);
  // The interpolated ship position is passed on, so hull, drones, heroes and count move together.
  DrawArmy(session_->ShipXAt(alpha), dt);
  DrawRocks(alpha, dt);
  for (auto& g : w.Gates) {
    auto it = gates_.find(g.get());
    if (it != gates_.end()) SyncGate(*g, it->second, alpha, dt);
  }
  DrawBullets(alpha);
  Shots(dt);
  DrawRings(dt);
  AdvancePopups(dt);
}

void GatesRunScene::DrawDust(float dt) {
  const GatesConfig& c = session_->Config();
  const float fall = c.DustDrift * scroll_ * dt;
  const float top = c.FieldHeight + 3, span = c.FieldHeight + 6;
  GatesQuadBatch& b = *dust_batch_;
  b.Begin();
  for (Dust& d : dust_) {
    d.pos.y -= fall * (0.6f + d.size * 3);  // nearer motes fall faster
    // A mote that leaves the bottom at -3 moves up by the full span instead of being set to the
    // top. This keeps its overshoot, so motes do not bunch into a line.
    if (d.pos.y < top - span) d.pos.y += span;
    b.Add(d.pos, {d.size * 2, d.size * 2}, Color32::FromColor({0.55f, 0.65f, 1, d.alpha}));
  }
  b.End();
}

void GatesRunScene::DrawRocks(float alpha, float dt) {
  const float a = Clamp01(alpha);
  GatesQuadBatch& rocks = *rock_batch_;
  GatesQuadBatch& covers = *cover_batch_;
  rocks.Begin();
  covers.Begin();
  for (auto& rp : session_->World()->Rocks) {
    GatesRock& r = *rp;
    auto it = rocks_.find(&r);
    if (it == rocks_.end() || !r.Grid || r.Dead) continue;
    RockVis& v = it->second;
    // With alpha 0.25, a rock going from 10 to 9.8 is drawn at 9.95. Cell positions and the label
    // height come from the simulated place, so shift carries the difference.
    const Vec2 drawn{r.PrevPos.x + (r.Pos.x - r.PrevPos.x) * a, r.PrevPos.y + (r.Pos.y - r.PrevPos.y) * a};
    const Vec2 shift{drawn.x - r.Pos.x, drawn.y - r.Pos.y};
    // A full punch fades in an eighth of a second.
    v.punch = Approach(v.punch, 0, 8 * dt);
    const float cs = r.CellSize * (1 + 0.04f * v.punch);
    const Vec2 o = r.GridOrigin();
    const run::MiningGrid& g = *r.Grid;
    const Color lit = Lerp(v.body, v.flash, v.punch * 0.6f);
    GatesQuadBatch& b = r.IsCover ? covers : rocks;
    // Scaled about the rock's centre, so a hit swells it in place.
    const float k = 1 + 0.04f * v.punch;
    for (int y = 0; y < g.Size(); ++y)
      for (int x = 0; x < g.Size(); ++x) {
        const int i = g.Index(x, y);
        // Destroyed cells add no quad, which is how holes appear in the rock.
        if (!(g.Hp(i) > 0)) continue;
        const float keep = g.Remaining01(i);
        // Cells darken as they lose health: full health shows the lit colour, and close to
        // breaking it falls to 55 per cent, 60 for blue.
        const Color c = Lerp({lit.r * 0.55f, lit.g * 0.55f, lit.b * 0.6f, 1}, lit, keep);
        // Offset from the rock's centre, later scaled by k: at full punch a cell 2 units out is
        // drawn at 2.08.
        const Vec2 cell{o.x + (x + 0.5f) * r.CellSize - r.Pos.x, o.y + (y + 0.5f) * r.CellSize - r.Pos.y};
        b.Add({drawn.x + cell.x * k, drawn.y + cell.y * k}, {cs * 0.5f, cs * 0.5f}, Color32::FromColor(c));
      }
    if (ui::WorldLabel* l = v.hp.get()) {
      // The text is rebuilt only when the health has changed, not every frame.
      if (r.Hp != v.shown_hp) {
        v.shown_hp = r.Hp;
        l->setText(GatesTexts::RockHp(r.Hp));
      }
      // Follows the middle of the cells that remain, so the number does not float over a part
      // already shot away.
      l->transform()->setPosition({drawn.x, r.RemainingCentreY() + shift.y, 0});
    }
    if (GameObject* badge = v.badge.get()) badge->transform()->setPosition({drawn.x, drawn.y + r.WorldRadius() + 1, 0});
  }
  rocks.End();
  covers.End();
}

void GatesRunScene::SyncGate(GatesGate& g, GateVis& v, float alpha, float dt) {
  const GatesConfig& c = session_->Config();
  const float a = Clamp01(alpha);
  const float t = Time::time();
  if (GameObject* root = v.root.get())
    root->transform()->setPosition({g.PrevPos.x + (g.Pos.x - g.PrevPos.x) * a, g.PrevPos.y + (g.Pos.y - g.PrevPos.y) * a, 0});
  // The sign is compared too, because the gate's colour below is taken from shown_good.
  if (g.Value != v.shown_value || g.IsGood() != v.shown_good) {
    v.shown_value = g.Value;
    v.shown_good = g.IsGood();
    if (ui::WorldLabel* l = v.text.get()) Loc::SetText(*l, GatesTexts::GateLabel(g.Op, g.Value));
  }
  v.punch = Approach(v.punch, 0, 9 * dt);
  v.flash = Approach(v.flash, 0, 3.5f * dt);
  // Fading starts once the gate is passed. From 1, a taken gate disappears in a third of a second
  // and a missed one in half.
  if (g.Passed) v.fade = Approach(v.fade, 0, (g.Taken ? 3.0f : 2.0f) * dt);
  const Color base = v.shown_good ? c.GateBlue : c.GateRed;
  // Limited to 0.8 so some of the gate's own colour remains in the brightest flash.
  const float white = Clamp01(std::min(v.flash, 1.0f) * 0.8f);
  const Color lit = Lerp(base, Color::white(), white);
  // The panes rest at the quarter scale set in BuildGate, so the swell multiplies 0.25; scaling by
  // bs alone would draw them four times too large.
  const float bs = 1 + 0.03f * std::min(v.punch, 2.0f);
  if (SpriteRenderer* body = v.body.get()) {
    // The id shifts the phase of the slow pulse, so neighbouring gates do not breathe in step.
    body->color = WithAlpha(lit, v.fade * (0.3f + 0.04f * std::sin(3 * t + g.Id) + 0.25f * Clamp01(v.flash)));
    body->transform()->setLocalScale({0.25f * bs, 0.25f * bs, 1});
  }
  if (SpriteRenderer* frame = v.frame.get()) {
    frame->color = WithAlpha(lit, 0.95f * v.fade);
    frame->transform()->setLocalScale({0.25f * bs, 0.25f * bs, 1});
  }
  if (ui::WorldLabel* l = v.text.get()) {
    l->color = WithAlpha(Color::white(), v.fade);
    const float ts = 1 + 0.12f * std::min(v.punch, 1.5f);
    l->transform()->setLocalScale({ts, ts, 1});
  }
  if (SpriteRenderer* sheen = v.sheen.get()) {
    // Climbs from 0.3 of the height below the centre to 0.3 above it every 1.8 seconds. The sine
    // makes it invisible at both ends, which hides the jump back.
    const float p = Clamp01(Frac(t / 1.8f + g.Id * 0.37f));
    sheen->transform()->setLocalPosition({0, -0.3f * v.size.y + p * 0.6f * v.size.y, 0});
    sheen->color = WithAlpha(Lerp(base, Color::white(), 0.6f), v.fade * 0.22f * std::sin(kPi * p));
  }
  for (std::size_t i = 0; i < v.chevrons.size(); ++i) {
    SpriteRenderer* ch = v.chevrons[i].get();
    if (!ch) continue;
    // Chevrons are a third of a cycle apart, so they rise one after another; even ones run along
    // the left edge and odd ones along the right.
    const float p = Clamp01(Frac(0.9f * t + static_cast<float>(i) / 3));
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (v.size.x / 2 - 0.7f);
    ch->transform()->setLocalPosition({x, -0.35f * v.size.y + p * 0.7f * v.size.y, 0});
    ch->color = WithAlpha(Color::white(), v.fade * 0.5f * std::sin(kPi * p));
  }
}

void GatesRunScene::DrawBullets(float alpha) {
  const GatesWorld& w = *session_->World();
  // Bullets are drawn ahead along their velocity by the unsimulated part of a step. Outside play
  // the lead is zero, so they do not jitter around a position that no longer advances.
  const float lead = session_->State() == GatesSessionState::Playing ? Clamp01(alpha) * GatesWorld::Step : 0;
  const int base = static_cast<int>(fmt::RoundHalfEven(session_->BulletFade() * 255.0)) & 0xFF;
  GatesQuadBatch& b = *bullet_batch_;
  b.Begin();
  for (int i = 0; i < w.BulletCount; ++i) {
    const GatesBullet& u = w.Bullets[static_cast<std::size_t>(i)];
    if (!u.Def) continue;
    const GatesWeaponDef& d = *u.Def;
    const auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255); };
    const std::uint8_t r = ch(d.Tint.r), g = ch(d.Tint.g), bl = ch(d.Tint.b);
    const float speed2 = u.Vel.x * u.Vel.x + u.Vel.y * u.Vel.y;
    // A bullet slower than 0.1 units a second points straight up, which avoids dividing by a
    // length near zero.
    Vec2 dir{0, 1};
    if (speed2 > 0.01f) {
      const float len = std::sqrt(speed2);
      dir = {u.Vel.x / len, u.Vel.y / len};
    }
    const Vec2 c{u.Pos.x + lead * u.Vel.x, u.Pos.y + lead * u.Vel.y};
    const float hx = d.BulletSize.x * 0.8f, hy = d.BulletSize.y * 0.8f;
    if (d.Style == GatesShotStyle::Mortar) {
      // Three fading copies trail behind the shell, farthest first, so nearer ones are added
      // later. The nearest has 0.81 of the size and 45 per cent of the opacity, the farthest 0.44
      // and 15 per cent.
      for (int n = 3; n >= 1; --n) {
        const float k = 1 - 0.75f * n / 4;
        const auto a = static_cast<std::uint8_t>((1 - n / 4.0f) * base * 0.6f);
        b.Add({c.x - dir.x * hy * 1.3f * n, c.y - dir.y * hy * 1.3f * n}, {hx * k, hy * k}, Color32(r, g, bl, a));
      }
      b.Add(c, {hx, hy}, Color32(r, g, bl, static_cast<std::uint8_t>(base)));
    } else {
      b.Add(c, {hx, hy}, dir, Color32(r, g, bl, static_cast<std::uint8_t>(base)));
    }
    // For its first 0.04 seconds a bullet has an extra glow just behind it, at the muzzle end.
    if (u.Age < 0.04f)
      b.Add({c.x - dir.x * 0.3f, c.y - dir.y * 0.3f}, {0.32f, 0.32f}, Color32(r, g, bl, static_cast<std::uint8_t>(base * 0.6f)));
  }
  b.End();
}

void GatesRunScene::DrawArmy(float ship_x, float dt) {
  GatesWorld& w = *session_->World();
  const GatesConfig& c = session_->Config();
  const float y0 = c.ShipY;
  const float t = Time::time();
  hover_ = Approach(hover_, session_->IsWaiting() ? 1.0f : 0.0f, 2 * dt);
  // A frame with no elapsed time counts as standing still instead of dividing by zero.
  const float v = dt > 0 ? (ship_x - last_ship_x_) / dt : 0;
  last_ship_x_ = ship_x;
  // Exponential easing depends on elapsed time, not frame count: two short frames cover the same
  // share as one long one. At 60 frames a second this is about 0.15 of the remaining distance.
  const float k10 = Clamp01(1 - std::exp(-10 * dt));
  // The tilt follows sideways speed, in degrees: 10 units a second aims for 8, and from about 19
  // upwards it is held at 15.
  lean_ += k10 * (std::clamp(0.8f * v, -15.0f, 15.0f) - lean_);
  const bool alive = w.Army > 0;
  if (SpriteRenderer* ship = ship_.get()) {
    ship->setEnabled(alive);
    ship->transform()->setPosition({ship_x, y0 + hover_ * 0.09f * std::sin(1.8f * t), 0});
    ship->transform()->setRotationZ(hover_ * 1.5f * std::sin(1.1f * t) - lean_);
  }
  const int n = std::max(0, w.DrawnDrones());
  // Drones start at entry 1 of the slots; entry 0 is not given to any of them. A drone beyond the
  // list gathers on the ship itself.
  auto slot = [&](std::size_t k) { return k + 1 < w.Slots.size() ? w.Slots[k + 1] : Vec2{0, 0}; };
  // New drones fly in from where they joined. The negative start staggers them in groups of ten:
  // the tenth waits 0.45 of a flight, about 0.2 seconds.
  for (std::size_t i = 0; i < w.JustJoined.size() && static_cast<int>(drones_.size()) < n; ++i)
    drones_.push_back({w.JustJoined[i], w.JustJoined[i], -0.05f * static_cast<float>(i % 10), static_cast<float>(seed_++ % 97) / 9.7f});
  w.JustJoined.clear();
  // Drones still lacking after the joiners, such as a starting army, have no origin and appear in
  // their slots as already arrived.
  while (static_cast<int>(drones_.size()) < n) {
    const Vec2 s = slot(drones_.size());
    const Vec2 p{s.x + ship_x, s.y + y0};
    drones_.push_back({p, p, 1, static_cast<float>(seed_++ % 97) / 9.7f});
  }
  // Removes the drone nearest the loss point, one at a time. Erasing keeps the order of the rest,
  // so each later drone moves up a slot and glides there.
  while (static_cast<int>(drones_.size()) > n) {
    std::size_t best = 0;
    float best_d = 1e30f;
    for (std::size_t i = 0; i < drones_.size(); ++i) {
      const float dx = drones_[i].pos.x - loss_point_.x, dy = drones_[i].pos.y - loss_point_.y;
      if (dx * dx + dy * dy < best_d) {
        best_d = dx * dx + dy * dy;
        best = i;
      }
    }
    Burst(drones_[best].pos, c.ArmyLossColor, 0.6f, 4);
    drones_.erase(drones_.begin() + static_cast<std::ptrdiff_t>(best));
  }
  const float k12 = Clamp01(1 - std::exp(-12 * dt));
  // Drones and heroes tilt the same way as the hull at 60 per cent of its angle, converted from
  // degrees to radians.
  const float turn = -0.6f * lean_ * kPi / 180;
  const float half = c.DroneSize * 0.5f;
  GatesQuadBatch& db = *drone_batch_;
  db.Begin();
  const Color32 drone_colour = Color32::FromColor(c.DroneColor);
  for (std::size_t k = 0; k < drones_.size(); ++k) {
    Drone& d = drones_[k];
    const Vec2 s = slot(k);
    const Vec2 target{ship_x + s.x, y0 + s.y + 0.05f * std::sin(2.5f * t + d.seed)};
    // The flight takes 0.45 seconds along a curve whose control point lies 1.5 above the midpoint,
    // and slows on arrival: halfway through, e is already 0.75. The target is read anew each
    // frame, so the drone meets a moving ship. While fly is negative it waits at its origin.
    if (d.fly < 1) {
      d.fly += dt / 0.45f;
      const float u = d.fly < 0 ? 1 : 1 - std::min(d.fly, 1.0f);
      const float e = Clamp01(1 - u * u);
      const Vec2 m{(target.x + d.from.x) / 2, (target.y + d.from.y) / 2 + 1.5f};
      const Vec2 pa{d.from.x + (m.x - d.from.x) * e, d.from.y + (m.y - d.from.y) * e};
      const Vec2 pb{m.x + (target.x - m.x) * e, m.y + (target.y - m.y) * e};
      d.pos = {pa.x + (pb.x - pa.x) * e, pa.y + (pb.y - pa.y) * e};
    } else {
      d.pos = {d.pos.x + (target.x - d.pos.x) * k12, d.pos.y + (target.y - d.pos.y) * k12};
    }
    if (alive) db.AddTurned(d.pos, {half, half}, turn, drone_colour);
  }
  db.End();
  GatesQuadBatch& hb = *hero_batch_;
  hb.Begin();
  for (HeroVis& h : heroes_) {
    const Vec2 off = w.HeroOffset(h.slot);
    const Vec2 target{ship_x + off.x, y0 + off.y};
    h.pos = {h.pos.x + (target.x - h.pos.x) * k10, h.pos.y + (target.y - h.pos.y) * k10};
    const float hs = c.DroneSize * 1.7f * 0.5f;
    if (alive) hb.AddTurned(h.pos, {hs, hs}, turn, Color32::FromColor(c.Hero(h.def).Tint));
  }
  hb.End();
  // The army count over the formation.
  if (w.Army != shown_count_) {
    // The first count of a level is shown quietly; only later changes punch and flash, in the gain
    // or loss colour.
    if (shown_count_ >= 0) {
      count_punch_ = 1;
      count_flash_ = w.Army > shown_count_ ? c.ArmyGainColor : c.ArmyLossColor;
      count_flash_t_ = 1;
    }
    shown_count_ = w.Army;
    const std::string text = GatesSession::Short(w.Army);
    if (ui::WorldLabel* l = count_.get()) Loc::SetText(*l, text);
    if (SpriteRenderer* p = count_panel_.get()) {
      const float s = std::max(c.WorldPanelScale, 0.1f);
      p->transform()->setLocalScale({1 / s, 1 / s, 1});
      // The width is estimated from the character count: three characters give 3 * 0.55 + 1.4 =
      // 3.05 units.
      p->SetSize({(static_cast<float>(text.size()) * 0.55f + 1.4f) * s, 1.5f * s});
    }
  }
  count_punch_ = Approach(count_punch_, 0, 5 * dt);
  count_flash_t_ = Approach(count_flash_t_, 0, 2.5f * dt);
  // Sits 1.1 above the taller of the hull and the formation, so the count rises as the army
  // spreads.
  const float cy = y0 + std::max(c.ShipSize / 2, w.FormationHalfWidth(w.ActiveArmy) * c.FormationYScale) + 1.1f;
  if (ui::WorldLabel* l = count_.get()) {
    l->gameObject()->SetActive(alive);
    l->transform()->setPosition({ship_x, cy, 0});
    const float s = 1 + 0.15f * count_punch_;
    l->transform()->setLocalScale({s, s, 1});
    l->color = Lerp(Color::white(), count_flash_, Clamp01(count_flash_t_));
  }
  if (SpriteRenderer* p = count_panel_.get()) {
    p->gameObject()->SetActive(alive);
    p->transform()->setPosition({ship_x, cy, 0});
  }
}

void GatesRunScene::Shots(float dt) {
  GatesWorld& w = *session_->World();
  const float now = Time::time();
  for (const GatesShot& s : w.Shots) shot_fx_->Draw(s, now);
  // The world only adds to this list, so it is emptied after drawing; otherwise old shots would be
  // drawn again next frame.
  w.Shots.clear();
  shot_fx_->Tick(dt);
  // However many shots were fired since the last draw, a single sound plays, chosen by the weapon
  // now held.
  if (w.ShotsFired >= 1) {
    audio_.Fire(session_->Config().Weapon(w.WeaponIndex).Kind);
    w.ShotsFired = 0;
  }
}

void GatesRunScene::DrawRings(float dt) {
  GatesQuadBatch& b = *ring_batch_;
  b.Begin();
  for (std::size_t i = 0; i < rings_.size();) {
    Ring& r = rings_[i];
    r.age += dt;
    const float f = r.age / r.life;
    if (f >= 1) {
      // A finished ring is overwritten by the last one. The index stays put so that the ring moved
      // in is handled in this pass; the order of rings is not kept.
      rings_[i] = rings_.back();
      rings_.pop_back();
      continue;
    }
    const float d = GatesRingCurve::Diameter(f, r.from, r.to) * 0.5f;
    b.Add(r.at, {d, d}, Color32::FromColor(WithAlpha(r.color, GatesRingCurve::Alpha(std::max(f, 0.0f)) * r.color.a)));
    ++i;
  }
  b.End();
}

void GatesRunScene::AdvancePopups(float dt) {
  for (Popup& p : popups_) {
    if (!p.live) continue;
    ui::WorldLabel* l = p.label.get();
    // The label's object has been destroyed elsewhere, so the popup is retired, and PopupAt will
    // not pick it again.
    if (!l) {
      p.live = false;
      continue;
    }
    p.age += dt;
    const float f = p.age / p.life;
    if (f >= 1) {
      p.live = false;
      l->gameObject()->SetActive(false);
      continue;
    }
    const float s = GatesPopupCurve::Scale(f);
    l->transform()->setLocalScale({s, s, 1});
    l->transform()->setPosition({p.start.x, p.start.y + GatesPopupCurve::Rise(f) * p.rise, 0});
    l->color = WithAlpha(p.color, GatesPopupCurve::Alpha(f));
  }
}

// Batches not yet created count as zero, so this can be called before Init.
int GatesRunScene::QuadsDrawn() const {
  int n = 0;
  for (const auto* b : {&dust_batch_, &rock_batch_, &cover_batch_, &bullet_batch_, &drone_batch_, &hero_batch_, &ring_batch_})
    if (b->get()) n += b->get()->QuadCount();
  return n;
}

}  // namespace orv::gates
