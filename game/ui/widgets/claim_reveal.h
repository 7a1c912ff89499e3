#pragma once
// The steps of a typed reveal (a rolled skill, a crafted item): the name typed out letter by
// letter, then the description, then the picture fading in, then the claim button. Plain state
// advanced by unscaled frame time; the panel draws what it says.
#include <cstddef>
#include <string>
#include <vector>

namespace orv::widgets {

class ClaimReveal {
 public:
  enum Phase : int { TypeName = 0, TypeDescription = 1, FadeIcon = 2, Claim = 3 };

  float NameLetterDelay = 0.04f;
  float DescriptionLetterDelay = 0.02f;
  float FadeDuration = 0.4f;

  void Start(std::string name, std::string description);
  // Seconds of unscaled time since the last call. A delay of 0 or less types one letter a call.
  void Advance(float dt);
  // Everything at once and the claim button; nothing once the button shows.
  void Skip();
  // The running phase completed at once (the whole text, or the full fade) and the next begun;
  // nothing once the button shows.
  void SkipPhase();

  int CurrentPhase() const { return phase_; }
  bool ClaimShown() const { return phase_ == Claim; }
  std::string VisibleName() const { return Prefix(name_, name_starts_, name_shown_); }
  std::string VisibleDescription() const { return Prefix(desc_, desc_starts_, desc_shown_); }
  float IconAlpha() const { return alpha_; }

 private:
  // Letters are whole UTF-8 code points, so a cut never splits one.
  static std::vector<std::size_t> Starts(const std::string& text);
  static std::string Prefix(const std::string& text, const std::vector<std::size_t>& starts, std::size_t n);
  void Enter(int phase);

  std::string name_, desc_;
  std::vector<std::size_t> name_starts_, desc_starts_;
  std::size_t name_shown_ = 0, desc_shown_ = 0;
  int phase_ = Claim;
  float timer_ = 0;
  float alpha_ = 1;
};

}  // namespace orv::widgets
