/*
 * Advances a typed reveal through its phases in enum order, from the name to the claim button.
 * Start stores the texts with the byte offset of each letter, Advance turns elapsed time into a
 * count of shown letters or an icon alpha, and Enter makes the phase changes, resetting the timer
 * each time. The visible strings are cut from the stored text on request.
 */
#include "game/ui/widgets/claim_reveal.h"

#include <algorithm>

namespace orv::widgets {

// Bytes of the form 10xxxxxx continue a code point, so they are not starts. "aé" is three bytes
// and gives the offsets 0 and 1.
std::vector<std::size_t> ClaimReveal::Starts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

std::string ClaimReveal::Prefix(const std::string& text, const std::vector<std::size_t>& starts, std::size_t n) {
  if (n >= starts.size()) return text;
  // The offset of letter n, the first hidden one, is also the byte length of the n letters before
  // it.
  return text.substr(0, starts[n]);
}

void ClaimReveal::Start(std::string name, std::string description) {
  name_ = std::move(name);
  desc_ = std::move(description);
  name_starts_ = Starts(name_);
  desc_starts_ = Starts(desc_);
  name_shown_ = desc_shown_ = 0;
  alpha_ = 0;
  Enter(TypeName);
}

void ClaimReveal::Enter(int phase) {
  phase_ = phase;
  timer_ = 0;
  // The first letter shows as its phase starts; an empty text skips the phase at once.
  if (phase_ == TypeName) {
    if (name_starts_.empty()) return Enter(TypeDescription);
    name_shown_ = 1;
  } else if (phase_ == TypeDescription) {
    if (desc_starts_.empty()) return Enter(FadeIcon);
    desc_shown_ = 1;
  } else if (phase_ == FadeIcon && FadeDuration <= 0) {
    alpha_ = 1;
    Enter(Claim);
  } else if (phase_ == Claim) {
    alpha_ = 1;
  }
}

void ClaimReveal::Advance(float dt) {
  // The negated test also turns a NaN into 0.
  if (!(dt > 0)) dt = 0;
  timer_ += dt;
  // Leftover time carries into the next letter and phase; a delay of 0 or less steps once a call.
  for (bool stepped_once = false; phase_ != Claim;) {
    if (phase_ == FadeIcon) {
      alpha_ = std::clamp(timer_ / FadeDuration, 0.0f, 1.0f);
      if (timer_ < FadeDuration) return;
      Enter(Claim);
      return;
    }
    const bool naming = phase_ == TypeName;
    const float delay = naming ? NameLetterDelay : DescriptionLetterDelay;
    if (delay <= 0) {
      if (stepped_once) return;
      stepped_once = true;
    } else if (timer_ < delay) {
      return;
    } else {
      // With a delay of 0.04, a call of 0.1 s adds two letters and leaves 0.02 for the next call.
      timer_ -= delay;
    }
    std::size_t& shown = naming ? name_shown_ : desc_shown_;
    const std::size_t length = naming ? name_starts_.size() : desc_starts_.size();
    if (shown < length) {
      ++shown;
      continue;
    }
    // Enter clears the timer, so the leftover is saved and put back. The last letter has already
    // had its full delay by now.
    const float left = delay > 0 ? timer_ : 0;
    Enter(phase_ + 1);
    timer_ = left;
    if (delay <= 0) return;
  }
}

void ClaimReveal::SkipPhase() {
  switch (phase_) {
    case TypeName: name_shown_ = name_starts_.size(); break;
    case TypeDescription: desc_shown_ = desc_starts_.size(); break;
    case FadeIcon: alpha_ = 1; break;
    default: return;
  }
  Enter(phase_ + 1);
}

void ClaimReveal::Skip() {
  if (phase_ == Claim) return;
  name_shown_ = name_starts_.size();
  desc_shown_ = desc_starts_.size();
  Enter(Claim);
}

}  // namespace orv::widgets
