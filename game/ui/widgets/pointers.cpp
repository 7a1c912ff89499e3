/*
 * Drives three small animated interface widgets, and most of the code settles which tutorial
 * pointer is on screen. Play and stop calls only record a wish; the shared static state (covers,
 * overlays, focus, turn) is then weighed by CouldShow and PickTurn, and ApplyVisualState starts or
 * stops the tweens when the answer differs from what is on screen. A change to that shared state
 * has to go through ReapplyAll, since pointers do not watch it themselves. The badge and the
 * pop-up text keep no shared state: each kills its running tweens before starting new ones.
 */
#include "game/ui/widgets/pointers.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/ui_tweens.h"
#include "game/localization/localization.h"

namespace orv::widgets {

bool PointerVisible(bool wants, int overlays, bool covered, bool hide_while_page_open) {
  return wants && overlays <= 0 && (!covered || !hide_while_page_open);
}

// ---- tutorial pointer ------------------------------------------------------------------------------

TutorialUI* BuildTutorialPointer(Transform* parent, Vec2 anchor, Vec2 pos, PointerDirection points, float size) {
  namespace kit = ui::kit;
  const kit::Theme& th = kit::Theme::Current();
  kit::Element holder = kit::Rect(parent, "TutorialPointer").Anchor(anchor).Size(size, size).Pos(pos.x, pos.y);
  // The child is what scales and bobs: a halo and the arrow on it.
  kit::Element body = kit::Rect(holder, "Arrow").Fill(0);
  // Neither the halo nor the arrow takes raycasts, so a pointer lying over its control does not
  // swallow the tap meant for it.
  kit::Image(body, th.KnobSprite(), th.palette.backdrop.WithAlpha(0.55f), "Halo").Fill(ui::Padding{-6, -6, -6, -6}).Raycast(false);
  kit::ImageElement arrow = kit::Icon(body, kIconPlay, size * 0.86f).Color(th.palette.action);
  arrow.Raycast(false);
  // The play icon points right unrotated, so the angles turn it from there: Down is -90 and Left
  // is 180. The sign in bob becomes the sign of moveDistance, so a Down pointer travels by -14.
  float angle = 0, bob = 1;
  switch (points) {
    case PointerDirection::Down: angle = -90, bob = -1; break;
    case PointerDirection::Up: angle = 90, bob = 1; break;
    case PointerDirection::Left: angle = 180; break;
    case PointerDirection::Right: angle = 0; break;
  }
  arrow.transform()->setRotationZ(angle);
  // Its own sorting over the rest of the HUD (strips and panels built later sit in front of the
  // tab bar), still under the popups.
  auto* layer = holder.object()->AddComponent<ui::Canvas>();
  layer->setOverrideSorting(true);
  layer->setSortingOrder(kit::kHudSortingOrder + 40);
  auto* t = holder.object()->AddComponent<TutorialUI>();
  t->child = body.transform();
  // The arrow bobs toward its control: down from above it, up from under it.
  t->moveDistance = 14 * bob;
  // Switched off directly, not through StopTutorial, as nothing is playing yet. StartVisuals
  // switches the object on again when the pointer may show.
  holder.object()->SetActive(false);
  return t;
}

// Looks up the hierarchy from the parent first, then searches the parent's descendants. Distance
// is squared and ignores z: a button 3 across and 4 up scores 25. Buttons that are not active in
// the hierarchy are passed over, and on a tie the first one found stays.
ui::Button* PointedButton(const TutorialUI* pointer) {
  const Transform* parent = pointer ? pointer->transform()->parent() : nullptr;
  if (!parent) return nullptr;
  if (auto* b = parent->gameObject()->GetComponentInParent<ui::Button>()) return b;
  const Vec3 at = pointer->transform()->position();
  ui::Button* best = nullptr;
  float best_d = 0;
  for (ui::Button* b : parent->gameObject()->GetComponentsInChildren<ui::Button>()) {
    if (!b->gameObject()->activeInHierarchy()) continue;
    const Vec3 c = b->transform()->position();
    const float d = (c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y);
    if (!best || d < best_d) {
      best = b;
      best_d = d;
    }
  }
  return best;
}

void ShowPointer(GameObject* pointer, bool on) {
  if (!pointer) return;
  // A TutorialUI switches its own object on and off around its animations, so the active flag is
  // left to it here. Setting the flag directly would bypass the registry.
  if (auto* t = pointer->GetComponent<TutorialUI>()) {
    if (on) t->PlayTutorial();
    else t->StopTutorial();
    return;
  }
  if (pointer->activeSelf() != on) pointer->SetActive(on);
}

void TutorialUI::Awake() { Initialize(); }

// Runs from both Awake and StartVisuals, whichever comes first. The guard matters because rest_
// must be read once, before any bob: a later read could take a position in mid-bob as the new
// rest.
void TutorialUI::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (!child && transform()->childCount() > 0) child = transform()->GetChild(0);
  if (Transform* c = child.get()) {
    rest_ = c->localPosition();
    c->setLocalScale({0, 0, 0});
  }
}

void TutorialUI::PlayTutorial() {
  if (!wants_) {
    wants_ = true;
    // The order of playing_ is the order of asking, which PickTurn relies on. The search keeps a
    // pointer from being listed twice.
    if (std::find(playing_.begin(), playing_.end(), Ref<TutorialUI>(this)) == playing_.end()) playing_.emplace_back(this);
    // A new pointer may take the turn from none, or wait for it.
    if (TakesTurns()) return ReapplyAll();
  }
  ApplyVisualState();
}

void TutorialUI::StopTutorial() {
  if (wants_) {
    wants_ = false;
    // Once erased, this pointer is no longer reached by ReapplyAll, so it must apply its own state
    // below to get hidden.
    std::erase(playing_, Ref<TutorialUI>(this));
  }
  ApplyVisualState();
  // Its turn passes on, once it is hidden.
  if (turn_.get() == this) ReapplyAll();
}

namespace {

// An object counts as being under itself, since the walk starts at t and not at its parent.
bool Under(const Transform* t, const GameObject* root) {
  for (; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

}  // namespace

bool TutorialUI::TakesTurns() const {
  const GameObject* root = turn_root_.get();
  return root && Under(transform(), root);
}

// What the registry allows, and, for a pointer that takes turns, what is around it shows.
bool TutorialUI::CouldShow() const {
  // The popup cover is tested by hierarchy, so a pointer outside the covered object can still show
  // while the popup is up.
  const GameObject* cover = popup_cover_.get();
  if (!PointerVisible(wants_, overlays_, covered_, HideWhilePageOpen) || (cover && Under(transform(), cover))) return false;
  if (!TakesTurns()) return true;
  // Asks the parent and not the pointer itself: a hidden pointer's own object is switched off, so
  // testing that would keep it from ever showing again.
  const Transform* parent = transform()->parent();
  return !parent || parent->gameObject()->activeInHierarchy();
}

// Only chooses and leaves turn_ alone, which lets RefreshTurns compare without side effects. The
// order is focused pointer, then nobody if the focus is exclusive, then the present holder, then
// the earliest asker. Example: A asked before B but its page is hidden, so B gets the turn; when
// A's page returns, B still keeps it.
TutorialUI* TutorialUI::PickTurn() {
  if (!turn_root_) return nullptr;
  TutorialUI* first = nullptr;
  TutorialUI* focused = nullptr;
  const GameObject* focus = focus_.get();
  for (const Ref<TutorialUI>& r : playing_) {
    TutorialUI* p = r.get();
    if (!p || !p->TakesTurns() || !p->CouldShow()) continue;
    if (!first) first = p;
    if (!focused && focus && Under(p->transform(), focus)) focused = p;
  }
  if (focused) return focused;
  if (focus && focus_only_) return nullptr;
  // The holder keeps its turn while it can show: a pointer does not jump between controls.
  if (TutorialUI* held = turn_.get(); held && held->wants_ && held->TakesTurns() && held->CouldShow()) return held;
  return first;
}

void TutorialUI::ApplyVisualState() {
  const bool show = CouldShow() && (!TakesTurns() || turn_.get() == this);
  // Makes repeated calls harmless: without this check each ReapplyAll would restart the pop-in of
  // a pointer already showing.
  if (show == visuals_on_) return;
  visuals_on_ = show;
  if (show)
    StartVisuals();
  else
    StopVisuals();
}

void TutorialUI::StartVisuals() {
  Initialize();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  // A shrink from an earlier stop may still be running on the same child, so both tweens go before
  // position and scale are reset.
  sequence_.Kill();
  bob_.Kill();
  Transform* c = child.get();
  if (!c) return;
  c->setLocalPosition(rest_);
  c->setLocalScale({0, 0, 0});
  // The bob starts only after the pop-in ends, then swings without end between rest_.y and rest_.y
  // + moveDistance. With the default moveDuration of 0.5 a full swing there and back takes one
  // second.
  sequence_ = anim::Scale(c, 1.0f, scaleDuration).SetEase(scaleEase).OnComplete(this, [this] {
    if (Transform* t = child.get())
      bob_ = anim::LocalMoveY(t, rest_.y + moveDistance, moveDuration).SetEase(moveEase).SetLoops(-1, anim::LoopType::Yoyo);
  });
}

void TutorialUI::StopVisuals() {
  sequence_.Kill();
  bob_.Kill();
  sequence_ = {};
  bob_ = {};
  Transform* c = child.get();
  if (!c || !gameObject()->activeInHierarchy()) return;
  // The object has to stay active until the shrink has finished, so it is switched off in the
  // callback, and only if the pointer has not been shown again meanwhile.
  sequence_ = anim::Scale(c, 0.0f, scaleDuration).SetEase(scaleEase).OnComplete(this, [this] {
    if (!visuals_on_) gameObject()->SetActive(false);
  });
}

void TutorialUI::OnDestroy() {
  std::erase(playing_, Ref<TutorialUI>(this));
  // The next refresh hands the turn on (not here: the scene may be tearing down around it).
  if (turn_.get() == this) turn_ = Ref<TutorialUI>();
  sequence_.Kill();
  bob_.Kill();
}

void TutorialUI::ReapplyAll() {
  std::erase_if(playing_, [](const Ref<TutorialUI>& r) { return !r; });
  // The turn must be settled before any pointer is applied, because ApplyVisualState compares
  // itself with turn_.
  turn_ = Ref<TutorialUI>(PickTurn());
  // The one losing its turn goes before the one taking it, so two never show together.
  if (TutorialUI* held = turn_.get())
    for (const Ref<TutorialUI>& r : playing_)
      if (r && r.get() != held) r->ApplyVisualState();
  // Goes by index from the end and checks the size again each round, so it stays in range if
  // playing_ gets shorter while a pointer is applied. Pointers already handled above find their
  // state unchanged and do nothing.
  for (int i = static_cast<int>(playing_.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(playing_.size())) continue;
    TutorialUI* p = playing_[static_cast<std::size_t>(i)].get();
    if (!p) {
      playing_.erase(playing_.begin() + i);
      continue;
    }
    p->ApplyVisualState();
  }
}

void TutorialUI::SetMainScreenCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  ReapplyAll();
}

// Overlays nest, so they are counted: after two pushes and one pop the count is 1 and pointers
// stay hidden. Only the steps from 0 to 1 and back change what may show.
void TutorialUI::PushFullScreenOverlay() {
  if (++overlays_ == 1) ReapplyAll();
}

void TutorialUI::PopFullScreenOverlay() {
  // A pop without a matching push is ignored; a negative count would let the next overlay open
  // without hiding the pointers.
  if (overlays_ <= 0) return;
  if (--overlays_ == 0) ReapplyAll();
}

void TutorialUI::SetPopupCover(GameObject* covered) {
  if (popup_cover_.get() == covered) return;
  popup_cover_ = Ref<GameObject>(covered);
  ReapplyAll();
}

void TutorialUI::TakeTurnsUnder(GameObject* root) {
  if (turn_root_.get() == root) return;
  turn_root_ = Ref<GameObject>(root);
  ReapplyAll();
}

void TutorialUI::SetTurnFocus(GameObject* focus, bool only) {
  // An exclusive focus needs an object. With a null focus the flag is dropped before the
  // comparison, so clearing an already clear focus does no work.
  only = only && focus;
  if (focus_.get() == focus && focus_only_ == only) return;
  focus_ = Ref<GameObject>(focus);
  focus_only_ = only;
  ReapplyAll();
}

void TutorialUI::RefreshTurns() {
  if (!turn_root_ || playing_.empty()) return;
  // Cheap enough for each frame: the full pass runs only when the choice differs from the present
  // holder.
  if (PickTurn() != turn_.get()) ReapplyAll();
}

// Clears the shared state only. No pointer is applied here, so each keeps its own wish and visuals
// as they were.
void TutorialUI::ResetRegistry() {
  turn_root_ = Ref<GameObject>();
  focus_ = Ref<GameObject>();
  focus_only_ = false;
  turn_ = Ref<TutorialUI>();
  playing_.clear();
  covered_ = false;
  overlays_ = 0;
  popup_cover_ = Ref<GameObject>();
}

// ---- badge -----------------------------------------------------------------------------------------

Transform* NotificationUI::Target() const {
  if (RectTransform* r = imageRect.get()) return r->transform();
  return transform();
}

// A hidden badge is one at scale zero, matching the initial NotActive state; its object stays
// active.
void NotificationUI::Awake() { Target()->setLocalScale({0, 0, 0}); }

void NotificationUI::StopAll() {
  bounce_.Kill();
  scale_.Kill();
  bounce_ = {};
  scale_ = {};
}

// Asking for the state it already has returns early, so callers may repeat the call without
// restarting the pulse. StopAll comes before each new tween because the pop and the pulse drive
// the same scale.
void NotificationUI::EnableNotification(bool on) {
  if (on) {
    if (state_ != NotificationState::NotActive) return;
    state_ = NotificationState::Active;
    StopAll();
    scale_ = anim::Scale(Target(), 1.0f, 0.3f).OnComplete(this, [this] {
      if (state_ != NotificationState::Active) return;
      // Swings between 1 and 1.2, half a second each way.
      bounce_ = anim::Scale(Target(), 1.2f, 0.5f).SetLoops(-1, anim::LoopType::Yoyo);
    });
    return;
  }
  if (state_ != NotificationState::Active) return;
  state_ = NotificationState::NotActive;
  StopAll();
  scale_ = anim::Scale(Target(), 0.0f, 0.2f);
}

void NotificationUI::SetType(NotificationType type) {
  ui::Image* img = image.get();
  if (!img) return;
  if (type == NotificationType::Notification)
    img->setSprite(notificationSprite);
  else if (type == NotificationType::Ad)
    img->setSprite(adSprite);
}

void NotificationUI::OnDestroy() { StopAll(); }

// ---- pop-up text -----------------------------------------------------------------------------------

RectTransform* TextUI::Rect() const {
  if (RectTransform* r = rect.get()) return r;
  return GetComponent<RectTransform>();
}

void TextUI::SetText(const std::string& s) {
  if (ui::Label* l = text.get()) Loc::SetText(*l, s);
}

void TextUI::SetColor(Color c) {
  if (ui::Label* l = text.get()) l->setColor(c);
}

// The rise starts from the anchored position at the time of the call, so place the text first.
// Alpha and scale are reset because a pooled text ended its last run faded out.
void TextUI::Play() {
  seq_.Kill();
  RectTransform* r = Rect();
  if (!r) return;
  CanvasGroup* group = canvasGroup.get();
  if (group) group->setAlpha(1);
  r->transform()->setLocalScale({0, 0, 0});
  const Vec2 p = r->anchoredPosition();
  seq_ = anim::NewSequence();
  seq_.Append(anim::Scale(r->transform(), PopScale, PopInDuration).SetEase(anim::Ease::OutBack));
  seq_.Append(anim::Scale(r->transform(), 1.0f, 0.6f * PopInDuration));
  // Joined to the settle, so the rise begins when the pop ends. With the defaults the pop takes
  // 0.15 s and the rise runs from 0.15 to 1.15, while the fade is inserted at 0.6 and lasts 0.4.
  // The text is thus fully clear shortly before the callback removes it.
  seq_.Join(ui::tween::AnchorPosY(r, p.y + RiseDistance, Duration).SetEase(anim::Ease::OutCubic));
  if (group) seq_.Insert(Duration * (1 - FadeFraction), ui::tween::Fade(group, 0, FadeFraction * Duration));
  // Parked or switched off mid-flight, the sequence ends with the object and never reaches the
  // next use of it.
  seq_.SetTarget(gameObject(), anim::LinkBehaviour::KillOnInactive);
  seq_.AppendCallback(this, [this] {
    if (pool && pool->Owns(gameObject()))
      pool->Despawn(gameObject());
    else
      Destroy(gameObject());
  });
}

void TextUI::OnDisable() { seq_.Kill(); }

// The returned factory captures its arguments by value, so it can be called long after this
// returns. Raycasts are off throughout, so a pop-up does not block the controls under it.
Template PopupTextTemplate(float font_size, bool panel) {
  return [font_size, panel]() -> GameObject* {
    namespace kit = ui::kit;
    GameObject* go = ui::CreateUiObject("PopupText");
    auto* rt = go->GetComponent<RectTransform>();
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({420, 72});
    auto* group = go->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    if (panel) {
      auto back = kit::Panel(go, "Back").Fill();
      if (auto* img = back.image()) img->raycastTarget = false;
    }
    auto label = kit::Label(go, "", panel ? kit::TextStyle::Body : kit::TextStyle::Number).Fill().Align(ui::HAlign::Center, ui::VAlign::Middle);
    // Zero keeps the size that the text style brings.
    if (font_size > 0) label.FontSize(font_size);
    if (auto* l = label.label()) l->raycastTarget = false;
    // The pool field stays null here; unless it is set after spawning, Play ends by destroying the
    // text.
    auto* t = go->AddComponent<TextUI>();
    t->text = label.label();
    t->canvasGroup = group;
    return go;
  };
}

}  // namespace orv::widgets
