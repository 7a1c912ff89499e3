/*
 * Draws short-lived numbers and words in the world over the cells where something happens. Bind
 * connects the grid's and router's signals and sets the config, frame and root that posting relies
 * on, so it comes first. Amounts reach PostAmount, which adds to a live text of the same category
 * where it can; explosive cells and revenue procs reach SpawnFlavor. A new text goes through
 * Place, which weighs live texts, floor and ceiling. Items animate themselves in Step and, when
 * their life ends, call Remove, which moves them from live_ to parked_ for reuse.
 */
#include "game/run/fx/floating_text_manager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"
#include "game/mining/reward_router.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::run {

namespace {
// World texts bypass the UI's localised labels, so they shape right-to-left text themselves.
void SetShapedText(ui::WorldLabel& label, std::string_view text) {
  // Both conditions are needed: in a right-to-left language a text of digits alone still lays out
  // left to right.
  const bool rtl = Loc::CurrentLanguage().IsRightToLeft && LocArabic::ContainsArabic(text);
  ui::TextSettings& settings = label.block().settings;
  if (settings.right_to_left != rtl) {
    settings.right_to_left = rtl;
    label.block().Invalidate();
  }
  label.setText(rtl ? LocArabic::Prepare(text) : std::string(text));
}
}  // namespace

namespace {

// Squared, so PostAmount compares it with r * r and needs no square root.
float Dist2(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Replaces the first "{0}" only; a format without one comes back unchanged and the value is
// dropped. The inserted value is not scanned again, so it may itself contain "{0}".
std::string FillPlaceholder(const std::string& format, const std::string& value) {
  std::string out = format;
  const auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}

// An estimate, not a measurement: 0.6 em a character and 1.2 em a line, so 5 characters at an em
// of 2 give 6 by 2.4. Callers pass the byte length of a string, so multi-byte UTF-8 letters make
// the box wider. An empty text counts as one character.
Vec2 FloatingTextBox(std::size_t chars, float points) {
  const float em = std::max(points, 0.f) * ui::WorldLabel::kUnitsPerPoint;
  return {em * 0.6f * static_cast<float>(std::max<std::size_t>(chars, 1)), em * 1.2f};
}

float ReadablePoints(float points, float min_pixels, float ortho_half_height, float viewport_pixels,
                     float reference_scale) {
  // Written as negated comparisons so that NaN is turned away along with zero and negative values.
  if (!(ortho_half_height > 0) || !(viewport_pixels > 0) || !(reference_scale > 0) || !(min_pixels > 0)) return points;
  // Reference pixels per world unit, then the points whose glyph height reaches the floor.
  const float per_unit = viewport_pixels / (2 * ortho_half_height) / reference_scale;
  // For example, 1080 pixels over a half height of 10 at scale 1 are 54 pixels a unit; a floor of
  // 27 pixels then needs a glyph 0.5 units high, which kUnitsPerPoint turns into points.
  const float needed = min_pixels / (ui::WorldLabel::kUnitsPerPoint * per_unit);
  return std::isfinite(needed) ? std::max(points, needed) : points;
}

// Only the world lengths scale; times, colours and pixel floors keep their defaults.
FloatingTextConfig ScaledFloatingTextConfig(float scale) {
  FloatingTextConfig c;
  c.DamageTextSize *= scale;
  c.RewardTextSize *= scale;
  c.FlavorTextSize *= scale;
  c.RiseDistance *= scale;
  c.AbsorbRadiusWorld *= scale;
  c.MinSeparation *= scale;
  return c;
}

// ---- one label

void FloatingTextItem::Setup(int category, const FloatingTextConfig* config, std::function<void()> done, Vec3 pos,
                             Color colour, float text_size, float life, float max_life, float rise) {
  Category = category;
  BasePos = pos;
  done_ = std::move(done);
  config_ = config;
  color_ = colour;
  rise_ = rise;
  // Items are reused, so whatever an earlier life left behind is cleared here. The amount is not:
  // SetupAmount does that.
  gold_ = false;
  age_ = punch_ = refresh_ = 0;
  // The lower bound keeps age_ / life_ in Step finite, and max_life_ is never below life_, so the
  // cap in Add cannot shorten a life.
  life_ = std::max(life, 0.2f);
  max_life_ = std::max(max_life, life_);
  alive_ = true;
  dirty_ = false;
  transform()->setPosition(pos);
  // Starts at zero size, so nothing shows at full size before the first Step begins the pop-in.
  transform()->setLocalScale({0, 0, 1});
  if (Text) {
    Text->setFontSize(text_size);
    // The rectangle grows with the text, so a large number neither wraps nor clips.
    const float em = text_size * ui::WorldLabel::kUnitsPerPoint;
    Text->rectSize = {std::max(20.f, em * 10), std::max(5.f, em * 1.6f)};
    Text->color = colour;
  }
}

// Leaves the label empty: the first Step after an Add writes the number, and it does so at once
// because Setup has zeroed refresh_. Add must follow this call, since the amount is reset here.
void FloatingTextItem::SetupAmount(int category, std::string format, const FloatingTextConfig* config,
                                   std::function<void()> done, Vec3 pos, Color colour, Color gold_colour,
                                   float text_size, float life, float max_life, float rise) {
  Setup(category, config, std::move(done), pos, colour, text_size, life, max_life, rise);
  format_ = std::move(format);
  gold_color_ = gold_colour;
  is_amount_ = true;
  amount_ = 0;
  if (Text) Text->setText("");
}

void FloatingTextItem::SetupFlavor(int category, const std::string& text, const FloatingTextConfig* config,
                                   std::function<void()> done, Vec3 pos, Color colour, float text_size, float life,
                                   float rise) {
  Setup(category, config, std::move(done), pos, colour, text_size, life, life, rise);
  is_amount_ = false;
  if (Text) SetShapedText(*Text, text);
}

void FloatingTextItem::Add(const BigDouble& amount, bool gold_tint) {
  amount_ += amount;
  dirty_ = true;
  // punch_ runs from 1 down to 0 and the swell is the sine of it, zero at both ends. Restarting it
  // above the halfway point would let a steady stream of payments hold it near 1, where no swell
  // shows.
  if (punch_ <= 0.5f) punch_ = 1;
  // Gold sticks: one gold payment tints the whole sum until the item is set up again.
  if (gold_tint && !gold_) {
    gold_ = true;
    color_ = gold_color_;
  }
  // Leaves at least kMinRemainOnAdd to read the new sum, but never beyond max_life_, so constant
  // payments cannot keep one text up forever. A longer life_ also lowers t in Step, which brings
  // back the opacity of a fading text.
  life_ = std::min(max_life_, std::max(life_, age_ + kMinRemainOnAdd));
}

Vec2 FloatingTextItem::Box() const {
  if (!Text) return {};
  std::size_t chars = Text->text().size();
  // Not shown yet: the format around a short amount ("12.3K").
  if (chars == 0 && is_amount_) chars = FillPlaceholder(format_, "00.0K").size();
  return FloatingTextBox(chars, Text->fontSize());
}

// Ends the text without calling back. Unbind walks live_ while killing, and a callback to Remove
// would change that list under the loop.
void FloatingTextItem::Kill() {
  done_ = nullptr;
  alive_ = false;
  gameObject()->SetActive(false);
}

// The clamp puts the start of the fade between 0.1 and 0.95 of the life, never at 1, so Step can
// divide by 1 - fs.
float FloatingTextItem::FadeStartT() const {
  return config_ ? 1 - std::clamp(config_->FadeFraction, 0.05f, 0.9f) : 0.7f;
}

void FloatingTextItem::Update() { Step(Time::deltaTime()); }

void FloatingTextItem::Step(float dt) {
  if (!alive_) return;
  age_ += dt;
  if (age_ >= life_) {
    alive_ = false;
    // The callback is moved out first, so it runs once. It parks this item before the object is
    // switched off below, so it must not take an item itself: it could get this one back and see
    // it deactivated.
    if (auto done = std::exchange(done_, nullptr)) done();
    gameObject()->SetActive(false);
    return;
  }
  // However many payments arrive, the text is notated at most once per kRefreshInterval. The timer
  // runs below zero while nothing changes, so a payment after a pause shows on the next step.
  refresh_ -= dt;
  if (refresh_ <= 0 && dirty_) {
    dirty_ = false;
    refresh_ = kRefreshInterval;
    // A sum under 1 is shown as 1, while amount_ keeps the true value: three hits of 0.4 show 1, 1
    // and then 1.2 as notated.
    const BigDouble shown = amount_ < BigDouble(1) ? BigDouble(1) : amount_;
    if (Text) SetShapedText(*Text, FillPlaceholder(format_, Methods::NotateInt(shown, 2)));
  }
  const float t = age_ / life_;
  // Fast at first, then slowing: at half the life the text has made 1 - 0.125, or 87.5%, of its
  // rise. The height is worked out from BasePos each time, so frame length adds no drift.
  const float up = rise_ * (1 - std::pow(1 - t, 3.0f));
  transform()->setPosition({BasePos.x, BasePos.y + up, BasePos.z});
  const float punch_seconds = config_ ? config_->PunchSeconds : 0.16f;
  const float punch_scale = config_ ? config_->PunchScale : 0.22f;
  const float pop_seconds = config_ ? config_->PopInSeconds : 0.16f;
  float punch = 1;
  if (punch_ > 0) {
    punch_ -= dt / std::max(punch_seconds, 0.02f);
    // Peaks when punch_ is 0.5: a scale of 0.22 swells the text to 1.22 times its size and back.
    if (punch_ > 0) punch = 1 + punch_scale * std::sin(std::clamp(punch_, 0.0f, 1.0f) * std::numbers::pi_v<float>);
  }
  const float p = age_ / std::max(pop_seconds, 0.02f);
  // Overshoots before settling: 0 at p = 0, about 1.09 at p = 0.5 and exactly 1 at p = 1.
  float pop = p >= 1 ? 1 : p <= 0 ? 0 : 1 + 2.70158f * std::pow(p - 1, 3.0f) + 1.70158f * (p - 1) * (p - 1);
  transform()->setLocalScale({punch * pop, punch * pop, 1});
  const float fs = FadeStartT();
  // f falls in a straight line but is squared for the alpha, so halfway through the fade a quarter
  // of the opacity is left.
  const float f = t <= fs ? 1 : 1 - (t - fs) / (1 - fs);
  if (Text) Text->color = {color_.r, color_.g, color_.b, color_.a * f * f};
}

// ---- the manager

FloatingTextManager* FloatingTextManager::Create() {
  GameObject* go = GameObject::Create("FloatingTextManager");
  return go->AddComponent<FloatingTextManager>();
}

void FloatingTextManager::Awake() { Instance = this; }

void FloatingTextManager::OnDestroy() {
  Unbind();
  // A later manager may have taken over Instance in Awake; destroying the older one must not clear
  // it.
  if (Instance == this) Instance = nullptr;
}

Camera* FloatingTextManager::ActiveCamera() const { return camera_.get(); }

// The height of the taller amount line, punch swell included. CreditPopupSpawner starts its
// pop-ups under half of it; 0, before any Bind, tells it that there is no line to avoid.
float FloatingTextManager::AmountLineHeight() const {
  if (!config_) return 0;
  // Asked on every payment: the camera is read once for both sizes.
  const Camera* cam = ActiveCamera();
  float damage_points = config_->DamageTextSize, reward_points = config_->RewardTextSize;
  if (cam) {
    const float ortho = cam->orthographicSize, pixels = cam->PixelRect().height, scale = ReferenceScale();
    damage_points = ReadablePoints(damage_points, config_->MinDamagePixels, ortho, pixels, scale);
    reward_points = ReadablePoints(reward_points, config_->MinRewardPixels, ortho, pixels, scale);
  }
  const float damage = FloatingTextBox(1, damage_points).y;
  const float reward = FloatingTextBox(1, reward_points).y;
  return std::max(damage, reward) * (1 + std::max(0.f, config_->PunchScale));
}

float FloatingTextManager::Readable(float points, float min_pixels) const {
  const Camera* cam = ActiveCamera();
  if (!cam) return points;
  return ReadablePoints(points, min_pixels, cam->orthographicSize, cam->PixelRect().height, ReferenceScale());
}

// Canvas units to screen pixels, 1 without a reference canvas. Inside a frame it is read once and
// kept, and read again if the canvas is another one; outside a frame it is read directly, since
// the frame count cannot tell whether the kept value is still good.
float FloatingTextManager::ReferenceScale() const {
  const ui::Canvas* ref = ReferenceCanvas.get();
  if (!ref) return 1.f;
  if (!Engine::inFrame()) return ref->scaleFactor();
  const std::int64_t frame = Time::frameCount();
  if (frame != scale_frame_ || ref != scale_canvas_) {
    scale_frame_ = frame;
    scale_canvas_ = ref;
    scale_ = ref->scaleFactor();
  }
  return scale_;
}

void FloatingTextManager::Bind(const PlanetFrame* frame, RewardRouter* router, Transform* ship, Camera* camera,
                               const FloatingTextConfig* config) {
  // Drops the old connections first, so binding the same router twice does not post each payment
  // twice.
  Unbind();
  // Only the pointer is kept, so the config must outlive its use here. Null keeps the one from an
  // earlier Bind, or falls back to the manager's own defaults.
  if (config) config_ = config;
  if (!config_) {
    if (!default_config_) default_config_ = std::make_unique<FloatingTextConfig>();
    config_ = default_config_.get();
  }
  frame_ = frame;
  grid_ = frame ? frame->Grid() : nullptr;
  router_ = router;
  ship_ = ship;
  camera_ = camera ? camera : Camera::Main();
  if (!root_) root_ = GameObject::Create("FloatingTextRoot", transform())->transform();
  // Putting "{0}" in place of "{0}" keeps the placeholder for PostAmount to fill. The text is read
  // once, in the language current at Bind.
  energy_format_ = "+" + FillPlaceholder(Loc::Get("UI.FloatingText.Energy"), "{0}");
  // Enabled counts only at this moment, whereas the handlers below read the Show switches on every
  // signal.
  if (!config_->Enabled) return;
  const FloatingTextConfig& c = *config_;
  if (grid_) {
    links_.push_back(grid_->CellDamaged.Connect([this](int x, int y, double damage) {
      if (damage > 0 && config_->ShowDamageNumbers)
        PostAmount(CatDamage, x, y, damage, "{0}", config_->MaxDamageTexts, config_->DamageColor,
                   config_->DamageColor, config_->DamageTextSize, false);
    }));
    links_.push_back(grid_->CellDestroyed.Connect(
        [this](int x, int y, double, BlockKind kind) { OnCellDestroyed(x, y, kind); }));
  }
  if (router_) {
    links_.push_back(router_->CreditAwarded.Connect([this](int x, int y, const BigDouble& amount, BlockKind kind) {
      if (!config_->ShowRewards) return;
      const auto& f = PlayerData::InEventEconomy() ? config_->EventCreditFormat : config_->CreditFormat;
      PostAmount(CatCredit, x, y, amount, f, config_->MaxRewardTexts, config_->CreditColor, config_->GoldCreditColor,
                 config_->RewardTextSize, kind == BlockKind::Gold);
    }));
    links_.push_back(router_->EnergyAwarded.Connect([this](int x, int y, std::int64_t amount) {
      if (amount > 0 && config_->ShowRewards)
        PostAmount(CatEnergy, x, y, static_cast<double>(amount), energy_format_, config_->MaxRewardTexts,
                   config_->EnergyColor, config_->EnergyColor, config_->RewardTextSize, false);
    }));
    links_.push_back(router_->ExoticAwarded.Connect([this](int x, int y, std::int64_t amount) {
      if (amount > 0 && config_->ShowRewards)
        PostAmount(CatExotic, x, y, static_cast<double>(amount), exotic_format_, config_->MaxRewardTexts,
                   config_->ExoticShardColor, config_->ExoticShardColor, config_->RewardTextSize, false);
    }));
  }
  (void)c;
}

void FloatingTextManager::Unbind() {
  for (Connection& l : links_) l.Disconnect();
  links_.clear();
  frame_ = nullptr;
  grid_ = nullptr;
  router_ = nullptr;
  ship_ = nullptr;
  // Parked rather than destroyed, so the next Bind reuses them.
  for (FloatingTextItem* item : live_) {
    item->Kill();
    parked_.push_back(item);
  }
  live_.clear();
}

int FloatingTextManager::LiveCount(int category) const {
  return static_cast<int>(std::count_if(live_.begin(), live_.end(), [&](auto* i) { return i->Category == category; }));
}

// The margin counts as outside: at 0.06 a point must lie between 0.06 and 0.94 of the view on both
// axes. Without a camera nothing is off screen.
bool FloatingTextManager::OffScreen(Vec3 p) const {
  const Camera* cam = ActiveCamera();
  if (!cam) return false;
  const Vec3 v = cam->WorldToViewportPoint(p);
  const float m = std::clamp(config_ ? config_->ScreenEdgeMargin : 0.06f, 0.0f, 0.2f);
  return v.z < 0 || v.x < m || v.y < m || v.x > 1 - m || v.y > 1 - m;
}

Vec3 FloatingTextManager::ClampToView(Vec3 p) const {
  const Camera* cam = ActiveCamera();
  if (!cam) return p;
  const float m = std::clamp(config_->ScreenEdgeMargin, 0.0f, 0.2f);
  Vec3 v = cam->WorldToViewportPoint(p);
  v.x = std::clamp(v.x, m, 1 - m);
  v.y = std::clamp(v.y, m, 1 - m);
  Vec3 w = cam->ViewportToWorldPoint(v);
  // Back onto the plane the cells lie on, whatever depth the projection returned.
  w.z = 0;
  return w;
}

Vec3 FloatingTextManager::BelowCeiling(Vec3 p, Vec2 box, float rise) const {
  const Camera* cam = ActiveCamera();
  if (!cam || !TextCeiling) return p;
  const Vec3 at = cam->WorldToScreenPoint(p);
  const float row = TextCeiling(at.x, at.y);
  // A row that is not finite means no ceiling at this point of the screen.
  if (!std::isfinite(row)) return p;
  // The ceiling's height in the world, and the top the text reaches at the end of its rise, with
  // room for a line taller than its estimated box and the pop-in punch's swell.
  const float ceiling = cam->ScreenToWorldPoint({at.x, row, at.z}).y;
  const float top = p.y + std::max(rise, 0.0f) + box.y * (1 + std::max(0.0f, config_->PunchScale));
  // For example, a start at 10 with a rise of 2, a box 1 high and a punch of 0.22 tops out at
  // 13.22; under a ceiling at 12 it starts at 8.78 instead.
  if (top > ceiling) p.y -= top - ceiling;
  return p;
}

Vec3 FloatingTextManager::AboveFloor(Vec3 p, Vec2 box) const {
  const Camera* cam = ActiveCamera();
  if (!cam || !TextFloor) return p;
  const Vec3 at = cam->WorldToScreenPoint(p);
  const float row = TextFloor(at.x, at.y);
  if (!std::isfinite(row)) return p;
  // The text only rises, so its start is its lowest: its foot there, with the pop-in punch's swell.
  const float floor = cam->ScreenToWorldPoint({at.x, row, at.z}).y;
  const float foot = p.y - box.y / 2 * (1 + std::max(0.0f, config_->PunchScale));
  if (foot < floor) p.y += floor - foot;
  return p;
}

// Tries upwards first: clear of live texts, then above the floor. If the ceiling pushes that spot
// down, it may land on another text, so a second search goes downwards from there.
Vec3 FloatingTextManager::Place(Vec3 p, Vec2 box, float rise) const {
  const Vec3 up = AboveFloor(ResolveOverlap(p, box), box);
  const Vec3 kept = BelowCeiling(up, box, rise);
  // An exact comparison is enough, because BelowCeiling returns the point untouched when the
  // ceiling does not bind.
  if (kept.y == up.y) return up;
  // Stacked down a couple of lines at most, inside the view: farther, a line over another beats
  // one away from its planet or out of sight. The ceiling wins over the floor where both bind.
  const Vec3 down = ResolveOverlap(kept, box, true);
  const bool kept_down = kept.y - down.y <= 2.5f * box.y && !OffScreen({down.x, down.y - box.y / 2, down.z});
  // AboveFloor serves as a test here: it leaves y alone only if the stacked-down spot already
  // clears the floor.
  return kept_down && AboveFloor(down, box).y == down.y ? down : kept;
}

Vec3 FloatingTextManager::ResolveOverlap(Vec3 p, Vec2 box, bool down) const {
  // A small gap keeps stacked lines from touching.
  const float gap = std::max(config_->MinSeparation * 0.15f, 0.01f);
  // Each move can run into another text, so the scan starts over, eight times at most; in a crowd
  // the last spot may still overlap. Moves go one way only, so the search cannot swing between two
  // texts.
  for (int moves = 0; moves < 8; ++moves) {
    const FloatingTextItem* clash = nullptr;
    for (const FloatingTextItem* item : live_) {
      const Vec3 q = item->transform()->position();
      const Vec2 b = item->Box();
      // Twice the distance between centres against the sum of both sizes, which is the same as
      // comparing with half sizes. Live texts count where they have risen to, not where they
      // started.
      if (std::abs(q.x - p.x) * 2 < b.x + box.x + gap && std::abs(q.y - p.y) * 2 < b.y + box.y + gap) {
        clash = item;
        break;
      }
    }
    if (!clash) return p;
    // Just clear of the text in the way.
    const float clear = (clash->Box().y + box.y) / 2 + gap;
    p.y = clash->transform()->position().y + (down ? -clear : clear);
  }
  return p;
}

// The item returned is in neither list; the caller must push it onto live_ once it is set up, or
// Remove will not find it and it is never parked again.
FloatingTextItem* FloatingTextManager::TakeItem() {
  while (!parked_.empty()) {
    FloatingTextItem* item = parked_.back();
    parked_.pop_back();
    item->gameObject()->SetActive(true);
    return item;
  }
  GameObject* go = GameObject::Create("FloatingText", root_);
  auto* label = go->AddComponent<ui::WorldLabel>();
  label->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
  label->rectSize = {20, 5};
  label->SetSortingOrder(config_->SortingOrder);
  auto* item = go->AddComponent<FloatingTextItem>();
  item->Text = label;
  return item;
}

void FloatingTextManager::Remove(FloatingTextItem* item) {
  auto it = std::find(live_.begin(), live_.end(), item);
  if (it == live_.end()) return;
  *it = live_.back();
  live_.pop_back();
  parked_.push_back(item);
}

void FloatingTextManager::PostAmount(int category, int x, int y, const BigDouble& amount, const std::string& format,
                                     int cap, Color colour, Color gold_colour, float size, bool gold) {
  if (!(amount > BigDouble(0)) || !frame_) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  Vec3 p{c.x, c.y, 0};
  // A wide view draws the texts larger than configured; they merge and keep apart in step.
  const float readable = Readable(size, category == CatDamage ? config_->MinDamagePixels : config_->MinRewardPixels);
  // A text drawn at 6 points instead of 4 gives 1.5, and the absorb radius and the rise grow by
  // the same factor.
  const float grow = size > 0 ? readable / size : 1.f;
  const float r = config_->AbsorbRadiusWorld * grow, r2 = r * r;
  int count = 0;
  FloatingTextItem *near = nullptr, *any = nullptr;
  float near_d = 0, any_d = 0;
  // One pass finds the nearest absorbing text within the radius and the nearest at any distance.
  // Texts that no longer absorb still count towards the cap. Distance is taken from BasePos, where
  // the text was placed, so its rise does not matter.
  for (FloatingTextItem* item : live_) {
    if (item->Category != category) continue;
    ++count;
    if (!item->Absorbing()) continue;
    const float d = Dist2(item->BasePos, p);
    if (d < r2 && (!near || d < near_d)) near = item, near_d = d;
    if (!any || d < any_d) any = item, any_d = d;
  }
  // Most amounts land next to a live text: the projection is needed only when none takes it.
  const bool offscreen = !near && OffScreen(p);
  // A text nearby always takes the amount. Otherwise a cell in view gets its own text while the
  // category is under its cap; over the cap, or off screen, the nearest absorbing text takes it.
  // If none absorbs, a new text appears even over the cap.
  FloatingTextItem* target = near ? near : (count < cap && !offscreen) ? nullptr : any;
  if (target) {
    target->Add(amount, gold);
    return;
  }
  if (offscreen) p = ClampToView(p);
  FloatingTextItem* item = TakeItem();
  // The box is sized for a typical short amount, as Box does for a text not yet written.
  const Vec2 box = FloatingTextBox(FillPlaceholder(format, "00.0K").size(), readable);
  p = Place(p, box, config_->RiseDistance * grow);
  item->SetupAmount(category, format, config_, [this, item] { Remove(item); }, p, colour, gold_colour, readable,
                    config_->Life, config_->MaxLife, config_->RiseDistance * grow);
  item->Add(amount, gold);
  live_.push_back(item);
}

void FloatingTextManager::OnCellDestroyed(int x, int y, BlockKind kind) {
  if (kind != BlockKind::Explosive || !config_->ShowFlavor || !frame_) return;
  const float now = weapons::RuntimeFx::Now();
  // Chained blasts would stack their words, so they are spaced in time. A blast off screen returns
  // before the timer is set and does not use up the interval.
  if (now < next_explosive_at_) return;
  const Vec2 c = frame_->CellCenterToWorld(x, y);
  const Vec3 p{c.x, c.y, 0};
  if (OffScreen(p)) return;
  next_explosive_at_ = now + std::max(config_->FlavorMinInterval, 0.05f);
  const char* key = kExplosiveTextKeys[EngineRandom::Range(0, 4)];
  SpawnFlavor(p, Loc::Get(key), config_->ExplosiveColor);
}

void FloatingTextManager::OnRevenueProc(Vec3 world, float multiplier) {
  if (!config_ || !config_->ShowFlavor || OffScreen(world)) return;
  // Rounds to the nearest whole number; under the default rounding mode halves go to the even one,
  // so 2.5 reads as 2.
  const auto m = static_cast<long long>(std::nearbyint(multiplier));
  SpawnFlavor(world, FillPlaceholder(config_->ProcFormat, std::to_string(m)), config_->ProcColor);
}

// Flavour texts neither merge nor have a cap; each call shows a new one.
void FloatingTextManager::SpawnFlavor(Vec3 p, const std::string& text, Color colour) {
  FloatingTextItem* item = TakeItem();
  const float size = Readable(config_->FlavorTextSize, config_->MinFlavorPixels);
  const float grow = config_->FlavorTextSize > 0 ? size / config_->FlavorTextSize : 1.f;
  const Vec2 box = FloatingTextBox(text.size(), size);
  p = Place(p, box, config_->RiseDistance * 1.2f * grow);
  // The rise must match the one given to Place, which judged the ceiling by it.
  item->SetupFlavor(CatFlavor, text, config_, [this, item] { Remove(item); }, p, colour, size, config_->Life,
                    config_->RiseDistance * 1.2f * grow);
  live_.push_back(item);
}

}  // namespace orv::run
