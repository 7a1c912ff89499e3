#pragma once
// Three small widgets many screens share: the tutorial pointer (TutorialUI) with one registry
// that decides for every pointer whether it may show, the badge on a button (NotificationUI) and
// the short pop-up text (TextUI) that rises, fades and returns to its pool.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/scroll_view.h"
#include "engine/anim/pool.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"

namespace orv::widgets {

using ui::Canvas;
using ui::CanvasGroup;
using ui::RectTransform;
using ui::RenderMode;
using ui::ScrollView;

// The registry's rule, apart from the objects: a pointer shows exactly when it wants to, no
// full-screen overlay is open and no page covers the main screen (unless it ignores pages).
bool PointerVisible(bool wants, int overlays, bool main_screen_covered, bool hide_while_page_open);

class TutorialUI final : public Component {
 public:
  Ref<Transform> child;  // what is scaled and bobbed; this object's first child when not set
  float moveDistance = 30;
  float moveDuration = 0.5f;
  float scaleDuration = 0.25f;
  anim::Ease moveEase = anim::Ease::InOutSine;
  anim::Ease scaleEase = anim::Ease::OutBack;
  bool HideWhilePageOpen = true;

  void PlayTutorial();
  void StopTutorial();
  bool wantsPlay() const { return wants_; }
  bool visualsOn() const { return visuals_on_; }

  static void SetMainScreenCovered(bool covered);
  static void PushFullScreenOverlay();
  static void PopFullScreenOverlay();
  // A popup shows over `covered` (the HUD): the pointers under it wait, those on the popup's own
  // canvas show. Null when no popup shows.
  static void SetPopupCover(GameObject* covered);
  static GameObject* PopupCover() { return popup_cover_.get(); }
  static bool AreTutorialsEnabled() { return true; }
  static int OverlayCount() { return overlays_; }
  static bool MainScreenCovered() { return covered_; }
  // The pointers under `root` (the HUD: its run view, bar and pages) take turns: one of them shows
  // at a time, the one that asked first among those that could show, the next when it stops or
  // can no longer show (its page hidden, a popup over it). A pointer under `focus` (the control a
  // line of text speaks of) goes before the others when it can show. Pointers elsewhere (a
  // popup's own) are not held. Null for none. An `only` focus holds the turn for its own pointers:
  // while the line names that control, no other pointer stands in for one that cannot show (the
  // player would read one control's name under an arrow at another).
  static void TakeTurnsUnder(GameObject* root);
  static void SetTurnFocus(GameObject* focus, bool only = false);
  static GameObject* TurnRoot() { return turn_root_.get(); }
  static GameObject* TurnFocus() { return focus_.get(); }
  // Asks again which pointer has the turn (what shows them moves in and out of sight without
  // telling them); the owner of the root calls it each frame.
  static void RefreshTurns();
  // The pointer whose turn it is, or null.
  static TutorialUI* TurnHolder() { return turn_.get(); }
  // Forgets every pointer and the overlay state (tests, a new game).
  static void ResetRegistry();

  void Awake() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void ApplyVisualState();
  bool CouldShow() const;
  bool TakesTurns() const;
  static TutorialUI* PickTurn();
  void StartVisuals();
  void StopVisuals();
  static void ReapplyAll();

  static inline std::vector<Ref<TutorialUI>> playing_;
  static inline bool covered_ = false;
  static inline int overlays_ = 0;
  static inline Ref<GameObject> popup_cover_;
  static inline Ref<GameObject> turn_root_, focus_;
  static inline bool focus_only_ = false;
  static inline Ref<TutorialUI> turn_;

  Vec3 rest_{};
  anim::Tween sequence_, bob_;
  bool wants_ = false;
  bool visuals_on_ = false;
  bool initialized_ = false;
};

// Which way a tutorial pointer's arrow points, at the control it sits beside.
enum class PointerDirection { Down, Up, Left, Right };

// A tutorial pointer in the one look: a bold arrow of `size` in the action colour under a soft
// dark halo (readable over the run and over pages), placed at `pos` from `anchor` of `parent`,
// off until played. It pops in and bobs toward what it points at.
TutorialUI* BuildTutorialPointer(Transform* parent, Vec2 anchor, Vec2 pos, PointerDirection points, float size = 60);

// The button a pointer points at: the one holding it, else the nearest to it among the buttons
// beside it (a pointer placed on the panel over its button). Null when there is none.
ui::Button* PointedButton(const TutorialUI* pointer);

// Shows or hides a pointer object: through its TutorialUI (animated, and kept hidden under the
// overlays and pages the registry knows) when it has one, else by switching it on or off.
void ShowPointer(GameObject* pointer, bool on);

enum class NotificationType { Ad = 0, Notification = 1 };
enum class NotificationState { Active = 0, NotActive = 1 };

class NotificationUI final : public Component {
 public:
  Ref<RectTransform> imageRect;  // scaled by the animations; this object's rectangle when not set
  Ref<ui::Image> image;
  SpritePtr adSprite, notificationSprite;

  void EnableNotification(bool on);
  void SetType(NotificationType type);
  NotificationState state() const { return state_; }
  bool pulsing() const { return bounce_.IsActive(); }

  void Awake() override;
  void OnDestroy() override;

 private:
  Transform* Target() const;
  void StopAll();
  NotificationState state_ = NotificationState::NotActive;
  anim::Tween bounce_, scale_;
};

// A pop-up text, spawned from a pool: pops in, rises and fades, then parks itself.
class TextUI final : public Component, public anim::Poolable {
 public:
  Ref<ui::Label> text;
  Ref<CanvasGroup> canvasGroup;
  Ref<RectTransform> rect;  // own rectangle when not set
  float Duration = 1;
  float RiseDistance = 80;
  float PopScale = 1.2f;
  float PopInDuration = 0.15f;
  float FadeFraction = 0.4f;
  // The pool it returns to; without one the text is destroyed at the end.
  anim::ObjectPool* pool = nullptr;

  void SetText(const std::string& s);
  void SetColor(Color c);
  void Play();
  bool playing() const { return seq_.IsActive(); }

  void OnDisable() override;
  void OnDespawned() override { seq_ = {}; }

 private:
  RectTransform* Rect() const;
  anim::Sequence seq_;
};

// A pop-up text template in the theme's look (bold numbers), for pools; with `panel` the text sits
// on a themed panel, as a message toast does.
Template PopupTextTemplate(float font_size = 0, bool panel = false);

}  // namespace orv::widgets
