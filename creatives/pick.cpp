/*
 * Keeps the charge bar, the pick panel and the hint finger as plain state that time steps advance
 * and drawing code reads. A bar that reaches 1 raises its signal, a panel shown with options
 * builds one card for each of them, and a pick emits the chosen option before the panel closes.
 * The finger plays a list of timed steps over that panel and changes the cards' scale tweens
 * through a raw pointer, so the panel has to outlive the sequence or Kill has to come first.
 */
#include "creatives/pick.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ease.h"
#include "engine/platform/math.h"

namespace orv::creatives {

// full_ is set before the signal goes out, so a handler that calls ResetBar leaves an empty bar
// ready to charge again.
void ChargeBar::Bump(float delta) {
  v_ = math::Clamp01(v_ + delta);
  if (v_ >= 1 && !full_) {
    full_ = true;
    full.Emit();
  }
}

void ChargeBar::AddTime(float dt, float duration) {
  if (duration <= 0 || full_) return;
  Bump(dt / duration);
}

void ChargeBar::AddProgress(float amount) {
  if (!full_) Bump(amount);
}

void ChargeBar::ResetBar() {
  v_ = 0;
  full_ = false;
}

void ChargeBar::Configure(Color color) {
  color_ = color;
  ResetBar();
}

// During a delay value stays as it was, which is why Show sets it to 0 first: the card would
// otherwise stand at full size until its turn.
void ScaleTween::Start(float f, float t_to, float dur, float del, Ease e) {
  from = f;
  to = t_to;
  duration = dur;
  delay = del;
  ease = e;
  t = 0;
  running = true;
  value = delay > 0 ? value : from;
}

void ScaleTween::Tick(float dt) {
  if (!running) return;
  t += dt;
  const float local = t - delay;
  if (local < 0) return;
  const float u = duration > 0 ? math::Clamp01(local / duration) : 1.0f;
  const float k = ease == Ease::OutBack     ? anim::Evaluate(anim::Ease::OutBack, u)
                  : ease == Ease::InOutSine ? anim::Evaluate(anim::Ease::InOutSine, u)
                                            : u;
  value = from + (to - from) * k;
  if (u >= 1) running = false;
}

float WeaponCard::GlowScale() const {
  if (!glow) return 1;
  // 1 -> 1.08 -> 1 over 0.6 s each way, in-out sine, for as long as the card lives.
  const float phase = std::fmod(glow_t, 1.2f);
  const float u = phase < 0.6f ? phase / 0.6f : 2 - phase / 0.6f;
  return 1 + 0.08f * anim::Evaluate(anim::Ease::InOutSine, u);
}

void WeaponPickPanel::Clear() {
  cards_.clear();
  options_.clear();
}

void WeaponPickPanel::Show(const std::vector<PickOption>& options) {
  Clear();
  options_ = options;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    WeaponCard card;
    card.weapon = options_[i].weapon;
    card.scale.value = 0;
    // Card 2 starts at 0.05 + 0.14 = 0.19 s and is done at 0.54 s.
    card.scale.Start(0, 1, 0.35f, 0.05f + 0.07f * static_cast<float>(i), ScaleTween::Ease::OutBack);
    cards_.push_back(card);
  }
  overlay_ = 0;
  open_ = true;
}

void WeaponPickPanel::Hide() {
  Clear();
  open_ = false;
  overlay_ = 0;
}

void WeaponPickPanel::PulseCard(int index) {
  if (index >= 0 && index < static_cast<int>(cards_.size())) cards_[index].glow = true;
}

void WeaponPickPanel::PickIndex(int index) {
  if (index >= 0 && index < Count()) Pick(options_[index]);
}

// PickIndex passes a reference into options_, and Hide empties that list last, so handlers still
// see an open panel.
void WeaponPickPanel::Pick(const PickOption& option) {
  if (!open_) return;
  const PickOption chosen = option;  // the handler may replace the options
  picked.Emit(chosen);
  Hide();
}

void WeaponPickPanel::Tick(float dt) {
  if (!open_) return;
  overlay_ = std::min(1.0f, overlay_ + dt / 0.2f);
  for (auto& c : cards_) {
    c.scale.Tick(dt);
    if (c.glow) c.glow_t += dt;
  }
}

Vec2 WeaponPickPanel::CardPosition(int index) const {
  const float n = static_cast<float>(cards_.size());
  // Centres the row: three cards sit at -336, 0 and 336, two at -168 and 168.
  return {(static_cast<float>(index) - (n - 1) / 2) * (kCardWidth + kCardGap), 0};
}

void PickHintFinger::Kill() {
  steps_.clear();
  at_ = 0;
  visible_ = false;
}

void PickHintFinger::Play(WeaponPickPanel* panel, int correct, std::function<void()> tap) {
  Kill();
  const int n = panel ? panel->Count() : 0;
  if (n == 0) {
    if (tap) tap();
    return;
  }
  visible_ = true;
  scale_ = 1;
  pos_ = panel->CardPosition(correct >= 0 && correct < n ? correct : 0) + Vec2(0, -600);
  std::vector<int> order;
  for (int i = 0; i < n; ++i)
    if (i != correct) order.push_back(i);
  const bool taps = correct >= 0 && correct < n;
  if (taps) order.push_back(correct);
  steps_.push_back({Step::Kind::Wait, start_delay, {}, 1, nullptr});
  auto card_scale = [panel](int i, float to) {
    return [panel, i, to] {
      auto& cards = panel->Cards();
      if (i < static_cast<int>(cards.size()))
        cards[i].scale.Start(cards[i].scale.value, to, 0.12f, 0, ScaleTween::Ease::Linear);
    };
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    const bool last = taps && k + 1 == order.size();
    steps_.push_back({Step::Kind::Move, move_time, panel->CardPosition(i) + tip_offset, 1,
                      card_scale(i, last ? hover_scale : 1.06f)});
    if (!last) {
      steps_.push_back({Step::Kind::Wait, hover_time * 0.55f, {}, 1, card_scale(i, 1)});
    } else {
      steps_.push_back({Step::Kind::Wait, hover_time * 0.6f, {}, 1, nullptr});
      steps_.push_back({Step::Kind::Press, 0.09f, {}, 0.82f, nullptr});
      steps_.push_back({Step::Kind::Press, 0.09f, {}, 1, std::move(tap)});
    }
  }
  at_ = 0;
  t_ = 0;
  from_ = pos_;
  scale_from_ = scale_;
}

void PickHintFinger::Tick(float dt) {
  // One long frame may finish several steps: the time left over goes on into the next.
  while (at_ < steps_.size() && dt >= 0) {
    Step& s = steps_[at_];
    const float left = s.duration - t_;
    const float used = std::min(dt, left);
    t_ += used;
    dt -= used;
    const float u = s.duration > 0 ? math::Clamp01(t_ / s.duration) : 1.0f;
    if (s.kind == Step::Kind::Move) {
      pos_ = from_ + (s.to - from_) * anim::Evaluate(anim::Ease::InOutSine, u);
    } else if (s.kind == Step::Kind::Press) {
      scale_ = scale_from_ + (s.scale_to - scale_from_) * u;
    }
    if (t_ < s.duration) break;
    // The callback is moved out and the position in the list advanced before the call, because
    // Kill or Play inside it destroys the step s refers to.
    auto at_end = std::move(s.at_end);
    ++at_;
    t_ = 0;
    from_ = pos_;
    scale_from_ = scale_;
    // The tap may close the panel and kill this sequence.
    if (at_end) at_end();
    if (steps_.empty()) return;
    if (dt <= 0 && at_ < steps_.size() && steps_[at_].duration > 0) break;
  }
  if (at_ >= steps_.size() && !steps_.empty()) Kill();
}

}  // namespace orv::creatives
