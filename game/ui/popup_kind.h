#pragma once
// A popup kind: the id its owner installs a template under and opens it by, and how it opens.
// Owners declare each kind once, as an object at namespace scope in their own folder; the
// declared kinds are listed (`Declared`), so a check can ask whether each has a template.
#include <string>
#include <string_view>
#include <vector>

namespace orv::gameui {

enum class InitOrder {
  InitFirst,  // Init, push, Show
  ShowFirst,  // push, Show, Init (the popup is on the stack and visible while it sets up)
};

// How a missing template is told: a warning, the error naming why, or nothing.
enum class MissingGroup { Warning, Error, Silent };

struct PopupTraits {
  MissingGroup missing = MissingGroup::Error;
  InitOrder order = InitOrder::InitFirst;
  float dark_alpha = 0.49f;
  // Its callers wait on the completion to go on: a missing template completes at once, silently.
  bool completes_when_missing = false;
};

class PopupKind {
 public:
  explicit PopupKind(std::string id, PopupTraits traits = {});
  ~PopupKind();
  PopupKind(const PopupKind&) = delete;
  PopupKind& operator=(const PopupKind&) = delete;

  const std::string& id() const { return id_; }
  const PopupTraits& traits() const { return traits_; }

  // The kinds declared in this process, in order of declaration.
  static const std::vector<const PopupKind*>& Declared();
  static const PopupKind* Find(std::string_view id);

 private:
  std::string id_;
  PopupTraits traits_;
};

}  // namespace orv::gameui
