#pragma once
// The on-screen pieces of the charge-and-pick cycle, as state the view draws: the charge bar, the
// weapon pick panel with its cards and the hint finger that taps the right card in self-playing
// clips. They animate on unscaled time, since the game stands still (time scale 0) while the
// cards show. Card and finger positions are in the panel's reference pixels, origin at its centre.
#include <functional>
#include <vector>

#include "creatives/config.h"
#include "engine/core/signal.h"

namespace orv::creatives {

class ChargeBar {
 public:
  void Bump(float delta);  // raises full once when the charge reaches 1
  void AddTime(float dt, float duration);
  void AddProgress(float amount);
  void ResetBar();
  void Configure(Color color);
  bool IsFull() const { return full_; }
  float Value() const { return v_; }
  Color FillColor() const { return color_; }
  Signal<> full;

 private:
  float v_ = 0;
  bool full_ = false;
  Color color_ = Color::white();
};

struct PickOption {
  const WeaponConfig* weapon = nullptr;
  int slot = -1;  // -1 appends the weapon as a new one
};

// A scale animation on unscaled time: from `from` to `to` over `duration` after `delay`.
struct ScaleTween {
  enum class Ease : std::uint8_t { Linear, OutBack, InOutSine };
  float from = 1, to = 1, duration = 0, delay = 0, t = 0;
  Ease ease = Ease::Linear;
  bool running = false;
  float value = 1;
  void Start(float from, float to, float duration, float delay, Ease ease);
  void Tick(float dt);
};

struct WeaponCard {
  const WeaponConfig* weapon = nullptr;
  ScaleTween scale;
  bool glow = false;    // the special glow shows and breathes
  float glow_t = 0;
  float GlowScale() const;
};

class WeaponPickPanel {
 public:
  static constexpr float kCardWidth = 300, kCardHeight = 420, kCardGap = 36;
  // The weapon's name line on a card: its centre below the card's and its box's height.
  static constexpr float kNameY = -80, kNameBoxHeight = 70;

  void Show(const std::vector<PickOption>& options);
  void Hide();
  void PulseCard(int index);
  void PickIndex(int index);
  void Pick(const PickOption& option);
  void Tick(float unscaled_dt);
  bool IsOpen() const { return open_; }
  int Count() const { return static_cast<int>(options_.size()); }
  const std::vector<WeaponCard>& Cards() const { return cards_; }
  std::vector<WeaponCard>& Cards() { return cards_; }
  Vec2 CardPosition(int index) const;
  float OverlayAlpha() const { return overlay_; }
  Signal<const PickOption&> picked;

 private:
  void Clear();
  std::vector<PickOption> options_;
  std::vector<WeaponCard> cards_;
  bool open_ = false;
  float overlay_ = 0;
};

class PickHintFinger {
 public:
  // Where on a card the finger taps: on the weapon's picture, clear of its name below it even at
  // the hover's scale.
  Vec2 tip_offset{50, 40};
  // How far the drawn finger (its ring) reaches from its point at scale 1.
  static constexpr float kReach = 65;
  float start_delay = 0.5f, move_time = 0.35f, hover_time = 0.35f, hover_scale = 1.15f;

  // Glides over the other cards, then the correct one, and calls tap there. No cards: taps at once.
  void Play(WeaponPickPanel* panel, int correct, std::function<void()> tap);
  void Kill();
  void Tick(float unscaled_dt);
  bool Visible() const { return visible_; }
  bool Playing() const { return !steps_.empty(); }
  Vec2 Position() const { return pos_; }
  float Scale() const { return scale_; }

 private:
  struct Step {
    enum class Kind : std::uint8_t { Wait, Move, Press } kind;
    float duration = 0;
    Vec2 to;
    float scale_to = 1;
    std::function<void()> at_end;
  };
  std::vector<Step> steps_;
  std::size_t at_ = 0;
  float t_ = 0;
  Vec2 pos_, from_;
  float scale_ = 1, scale_from_ = 1;
  bool visible_ = false;
};

}  // namespace orv::creatives
