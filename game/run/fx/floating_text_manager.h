#pragma once
// World-space labels rising from the planet while it is mined: damage on blocks that survive a
// hit, the credits, energy and shards a broken block paid, an exclamation when an explosive block
// goes off and a revenue-bonus multiplier. A new amount merges into a nearby live label of its
// category instead of stacking, each category keeps about `cap` labels on screen, new labels are
// nudged up off the live ones, and labels come from a pool.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/platform/bignum.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"

namespace orv {
class Camera;
namespace ui {
class Canvas;
class WorldLabel;
}
}  // namespace orv

namespace orv::run {

class RewardRouter;

struct FloatingTextConfig {
  bool Enabled = true;
  int SortingOrder = 20;
  bool ShowDamageNumbers = true;
  Color DamageColor{1, 1, 1, 0.75f};
  float DamageTextSize = 6;
  int MaxDamageTexts = 3;
  bool ShowRewards = true;
  std::string CreditFormat = "+{0} CR";
  std::string EventCreditFormat = "+{0} SCR";
  Color CreditColor{1, 0.85f, 0.3f, 1};
  Color GoldCreditColor{1, 0.97f, 0.55f, 1};
  Color EnergyColor{0.5f, 0.85f, 1, 1};
  Color ExoticShardColor{0.616f, 1, 0.341f, 1};
  float RewardTextSize = 8;
  int MaxRewardTexts = 3;
  bool ShowFlavor = true;
  Color ExplosiveColor{1, 0.45f, 0.15f, 1};
  float FlavorTextSize = 11;
  float FlavorMinInterval = 0.6f;
  std::string ProcFormat = "x{0}!";
  Color ProcColor{1, 0.9f, 0.2f, 1};
  float PopInSeconds = 0.16f;
  float PunchScale = 0.22f;
  float PunchSeconds = 0.16f;
  float FadeFraction = 0.35f;
  float Life = 1;
  float MaxLife = 2.5f;
  float RiseDistance = 2.2f;
  float AbsorbRadiusWorld = 3.5f;
  float MinSeparation = 1.7f;
  float ScreenEdgeMargin = 0.06f;
  // The least each kind of text draws on screen, in pixels of the 720-wide reference (the look's
  // small print and body sizes): a wide view grows the world sizes above to these.
  float MinDamagePixels = 22;
  float MinRewardPixels = 26;
  float MinFlavorPixels = 30;
};

// The defaults with every text size and world distance times `scale`, for a view of another size
// (the run's camera shows about 8 world units top to bottom, where 0.4 reads well).
FloatingTextConfig ScaledFloatingTextConfig(float scale);

// The font size, in points of a world label, at which `points` draws at least `min_pixels` reference
// pixels tall through a camera showing `ortho_half_height` world units over `viewport_pixels`
// screen pixels, with `reference_scale` screen pixels to a reference pixel. Unknown views keep
// the points.
float ReadablePoints(float points, float min_pixels, float ortho_half_height, float viewport_pixels,
                     float reference_scale);

// `format` with its first "{0}" replaced by `value`; a format without one is shown as it is.
std::string FillPlaceholder(const std::string& format, const std::string& value);

// About the world box a one-line text of `chars` characters takes at `points` (an average glyph
// is narrower than the em; a line is a little taller than it).
Vec2 FloatingTextBox(std::size_t chars, float points);

class FloatingTextItem final : public Component {
 public:
  static constexpr float kRefreshInterval = 0.08f;
  static constexpr float kAbsorbTail = 0.25f;
  static constexpr float kMinRemainOnAdd = 0.7f;

  ui::WorldLabel* Text = nullptr;
  int Category = 0;
  Vec3 BasePos{};

  void SetupAmount(int category, std::string format, const FloatingTextConfig* config, std::function<void()> done,
                   Vec3 pos, Color colour, Color gold_colour, float text_size, float life, float max_life, float rise);
  void SetupFlavor(int category, const std::string& text, const FloatingTextConfig* config, std::function<void()> done,
                   Vec3 pos, Color colour, float text_size, float life, float rise);
  void Add(const BigDouble& amount, bool gold_tint);
  // Ends the text without its completion callback.
  void Kill();

  float FadeStartT() const;
  bool FadingOut() const { return life_ > 0 && age_ / life_ > FadeStartT(); }
  bool Absorbing() const { return is_amount_ && !FadingOut() && age_ < life_ - kAbsorbTail; }
  bool Alive() const { return alive_; }
  float Age() const { return age_; }
  float LifeTime() const { return life_; }
  bool Gold() const { return gold_; }
  const BigDouble& Amount() const { return amount_; }
  // The box the text takes now, or will take once its amount is shown.
  Vec2 Box() const;

  void Step(float dt);
  void Update() override;

 private:
  void Setup(int category, const FloatingTextConfig* config, std::function<void()> done, Vec3 pos, Color colour,
             float text_size, float life, float max_life, float rise);

  std::function<void()> done_;
  const FloatingTextConfig* config_ = nullptr;
  std::string format_;
  BigDouble amount_;
  bool is_amount_ = false;
  Color color_{}, gold_color_{};
  bool gold_ = false;
  float age_ = 0, life_ = 1, max_life_ = 1, rise_ = 0, punch_ = 0, refresh_ = 0;
  bool dirty_ = false;
  bool alive_ = false;
};

class FloatingTextManager final : public Component {
 public:
  static constexpr int CatDamage = 0, CatCredit = 1, CatEnergy = 2, CatFlavor = 3, CatExotic = 5;
  static inline FloatingTextManager* Instance = nullptr;
  static constexpr const char* kExplosiveTextKeys[4] = {"UI.FloatingText.Boom", "UI.FloatingText.Kaboom",
                                                        "UI.FloatingText.Blast", "UI.FloatingText.Bang"};

  static FloatingTextManager* Create();
  // The highest screen row (pixels from the bottom) a text starting at screen point (x, y) may
  // reach while it rises, where a panel above it over the run's view would hide it; absent or not
  // finite: none.
  static inline Hook<float(float x, float y)> TextCeiling{"FloatingTextManager::TextCeiling"};
  // The lowest screen row (pixels from the bottom) the foot of a text starting at screen point
  // (x, y) may have, where a panel below it over the run's view would cut it; absent or not
  // finite: none.
  static inline Hook<float(float x, float y)> TextFloor{"FloatingTextManager::TextFloor"};

  // Attaches to a freshly built run; every bind starts without texts. A null camera means the
  // main camera; a null configuration keeps the one in use (the defaults on the first bind).
  void Bind(const PlanetFrame* frame, RewardRouter* router, Transform* ship, Camera* camera,
            const FloatingTextConfig* config);
  void Unbind();

  // The revenue-bonus skill's multiplier at a world point.
  void OnRevenueProc(Vec3 world, float multiplier);

  const std::vector<FloatingTextItem*>& Live() const { return live_; }
  int LiveCount(int category) const;
  const FloatingTextConfig& Config() const { return *config_; }
  // Screen pixels per reference pixel: the HUD canvas's scale (1 without one).
  Ref<ui::Canvas> ReferenceCanvas;
  // `points` grown as needed to draw at least `min_pixels` through the current camera.
  float Readable(float points, float min_pixels) const;
  // The height in world units of the tallest line an amount text over a cell can reach (damage or
  // reward, at its readable size and at the top of its pop-in punch): another layer keeps under it.
  float AmountLineHeight() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void PostAmount(int category, int x, int y, const BigDouble& amount, const std::string& format, int cap,
                  Color colour, Color gold_colour, float size, bool gold);
  void OnCellDestroyed(int x, int y, BlockKind kind);
  void SpawnFlavor(Vec3 p, const std::string& text, Color colour);
  bool OffScreen(Vec3 p) const;
  Vec3 ClampToView(Vec3 p) const;
  // `p` lowered so that a text of `box` rising `rise` from it stays under the TextCeiling.
  Vec3 BelowCeiling(Vec3 p, Vec2 box, float rise) const;
  // `p` raised so that a text of `box` starting there keeps its foot over the TextFloor.
  Vec3 AboveFloor(Vec3 p, Vec2 box) const;
  // Where a new text of `box` that rises `rise` starts: clear of the live ones, climbing, or
  // stacking down from the ceiling (a couple of lines, inside the view) where one is in the way.
  Vec3 Place(Vec3 p, Vec2 box, float rise) const;
  // The first spot at or above `p` (at or below it when `down`) where a text of `box` (world
  // units) overlaps no live text, moving one line at a time.
  Vec3 ResolveOverlap(Vec3 p, Vec2 box, bool down = false) const;
  FloatingTextItem* TakeItem();
  void Remove(FloatingTextItem* item);
  Camera* ActiveCamera() const;
  // The reference canvas's scale. Every payment reads it and it changes only with the screen or
  // the canvas's settings, so inside an engine frame it is read once per frame and canvas.
  float ReferenceScale() const;

  std::unique_ptr<FloatingTextConfig> default_config_;
  const FloatingTextConfig* config_ = nullptr;
  Ref<Camera> camera_;
  const PlanetFrame* frame_ = nullptr;
  MiningGrid* grid_ = nullptr;
  RewardRouter* router_ = nullptr;
  Transform* ship_ = nullptr;
  Transform* root_ = nullptr;
  std::vector<FloatingTextItem*> live_;
  std::vector<FloatingTextItem*> parked_;
  std::vector<Connection> links_;
  float next_explosive_at_ = 0;
  std::string energy_format_ = "+{0} EN";
  std::string exotic_format_ = "+{0}";
  mutable std::int64_t scale_frame_ = -1;
  mutable const ui::Canvas* scale_canvas_ = nullptr;
  mutable float scale_ = 1;
};

}  // namespace orv::run
