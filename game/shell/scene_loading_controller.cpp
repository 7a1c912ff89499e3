/*
 * Runs a scene change behind an opaque cover: BeginTransition raises the cover and sets the
 * loading flag, LoadAsync brings the scene in, the active-scene signal starts FadeOut, and the end
 * of the fade runs FinishTransition, which clears the flag and opens a kept request. The bridge
 * path first unloads the loaded scenes and runs the caller's step, then joins the same LoadAsync.
 * Setup must succeed before either path starts, since BeginTransition uses the canvas group
 * without a check.
 */
#include "game/shell/scene_loading_controller.h"

#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tweens.h"
#include "game/localization/localization.h"
#include "game/shell/shell_look.h"

namespace orv {

namespace {
const char* const kOwner = "SceneLoadingController";
}

SceneLoadingController* SceneLoadingController::Create(Transform* parent) {
  ui::Canvas* canvas = shell_look::MakeOverlayCanvas("[Transition]", ui::Canvas::kMaxSortingOrder, parent);
  if (!parent) DontDestroyOnLoad(canvas->gameObject());
  GameObject* cover = shell_look::Fill("Cover", canvas->transform())->gameObject();
  auto* group = cover->AddComponent<ui::CanvasGroup>();
  auto* image = shell_look::SolidImage(cover->GetComponent<ui::RectTransform>(), Color::black());
  ui::RectTransform* text_rt = shell_look::Box("Text", cover->transform(), {640, 120});
  auto* label = shell_look::Text(text_rt, "", shell_look::kBodySize, shell_look::kText);
  auto* c = canvas->gameObject()->AddComponent<SceneLoadingController>();
  c->transitionCanvasGroup = group;
  c->darkImage = image;
  c->transitionText = label;
  // The fields have to be assigned first, as Setup fails without the canvas group. Calling it here
  // makes the controller usable before Start, which then finds the work done.
  c->Setup();
  return c;
}

bool SceneLoadingController::Setup() {
  // Start and both open methods call this, so without the early return a later call would hide a
  // cover that is up.
  if (set_up_) return true;
  if (!transitionCanvasGroup) {
    log::Error(kOwner, "[SceneLoadingController] TransitionCanvasGroup is not assigned.");
    setEnabled(false);
    return false;
  }
  set_up_ = true;
  ui::CanvasGroup* g = transitionCanvasGroup.get();
  g->setAlpha(0);
  g->interactable = false;
  g->blocksRaycasts = false;
  g->gameObject()->SetActive(false);
  if (darkImage) {
    if (ui::Canvas* c = darkImage->canvas()) c->setSortingOrder(ui::Canvas::kMaxSortingOrder);
  }
  return true;
}

void SceneLoadingController::Start() { Setup(); }

void SceneLoadingController::BeginTransition(SceneTransition transition, const std::string& text) {
  is_loading_ = true;
  OnSceneTransitionStarted.Emit();
  if (darkImage) {
    const Color c = transition == SceneTransition::Black ? darkColor : whiteColor;
    // The alpha is forced to 1 because both default colours carry 0: darkColor {0, 0, 0, 0} is
    // drawn as {0, 0, 0, 1}. Fading is left to the canvas group's alpha.
    darkImage->setColor({c.r, c.g, c.b, 1});
  }
  if (transitionText) {
    if (!text.empty()) {
      Loc::SetText(*transitionText, Loc::Get(text));
      transitionText->gameObject()->SetActive(true);
    } else {
      transitionText->gameObject()->SetActive(false);
    }
  }
  ui::CanvasGroup* g = transitionCanvasGroup.get();
  g->setAlpha(1);
  g->interactable = false;
  g->blocksRaycasts = true;
  g->gameObject()->SetActive(true);
  // A fade still running would go on lowering the alpha just set to 1.
  fade_.Kill(false);
  // The old scene's motion (popups, counters) stops where it is.
  anim::Tweens::KillAll(false);
}

void SceneLoadingController::OpenScene(const std::string& scene_name, SceneTransition transition,
                                       const std::string& transition_text) {
  if (!Setup()) return;
  if (is_loading_) {
    // Kept rather than dropped: a language switch during a transition must not be lost.
    log::Info(kOwner, "Transition running; " + scene_name + " opens after it");
    pending_ = Pending{scene_name, transition, transition_text};
    return;
  }
  BeginTransition(transition, transition_text);
  load_routine_ = StartRoutine(LoadAsync(scene_name));
}

// The name is taken by value because the coroutine runs on after its caller has returned, when a
// reference could dangle.
Routine SceneLoadingController::LoadAsync(std::string scene_name) {
  std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(scene_name);
  if (!op) {
    // An unknown scene must not leave the cover up for good.
    log::Error(kOwner, "cannot load scene " + scene_name);
    // The usual fade is used so that FinishTransition still clears the loading flag and opens any
    // kept request.
    fade_routine_ = StartRoutine(FadeOut());
    co_return;
  }
  op->allowSceneActivation = false;
  while (op->progress() < 0.9f) co_await NextFrame();
  Ref<SceneLoadingController> self(this);
  // Connected before activation is allowed, so the change cannot be missed, and no earlier, so the
  // bridge scene becoming active does not start the fade.
  scene_changed_ = SceneManager::activeSceneChanged.Connect(this, [self](Scene*, Scene*) {
    if (self) self->OnActiveSceneChanged();
  });
  op->allowSceneActivation = true;
  co_await NextFrame();
}

void SceneLoadingController::OnActiveSceneChanged() {
  // One change is enough per load; the next LoadAsync connects again.
  scene_changed_.Disconnect();
  if (fade_routine_) StopRoutine(fade_routine_);
  fade_routine_ = StartRoutine(FadeOut());
}

// Only starts the tween; the routine ends while the fade is still running. fadeOutSpeed is passed
// as a duration, so a larger value fades more slowly. The lambdas hold Refs and test them because
// the tween may outlast the cover or the controller.
Routine SceneLoadingController::FadeOut() {
  co_await EndOfFrame();
  co_await EndOfFrame();
  fade_.Kill(false);
  Ref<ui::CanvasGroup> group = transitionCanvasGroup;
  Ref<SceneLoadingController> self(this);
  fade_ = anim::To([group] { return group ? group->alpha() : 0.0f; },
                   [group](float a) {
                     if (group) group->setAlpha(a);
                   },
                   0.0f, fadeOutSpeed)
              .SetUpdate(true)
              .SetTarget(group.get())
              .OnComplete([self] {
                if (self) self->FinishTransition();
              });
}

void SceneLoadingController::FinishTransition() {
  if (ui::CanvasGroup* g = transitionCanvasGroup.get()) {
    g->gameObject()->SetActive(false);
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  // Must be cleared before the kept request is opened, or OpenScene would only store it again.
  is_loading_ = false;
  OnSceneTransitionComplete.Emit();
  if (pending_) {
    // Moved out and the slot emptied first, so the same request is not opened a second time when
    // the next transition finishes.
    Pending next = std::move(*pending_);
    pending_.reset();
    OpenScene(next.scene, next.transition, next.text);
  }
}

void SceneLoadingController::OpenSceneThroughBridge(const std::string& scene_name,
                                                    std::function<void()> between_scenes) {
  if (!Setup()) return;
  StartRoutine(Bridge(scene_name, std::move(between_scenes)));
}

// Waits in its own routine instead of in pending_. A kept request goes first, because
// FinishTransition sets the flag again before this loop can see it cleared.
Routine SceneLoadingController::Bridge(std::string scene_name, std::function<void()> between_scenes) {
  while (is_loading_) co_await NextFrame();
  BeginTransition(SceneTransition::Black, {});
  // Gives the cover a frame on screen before the scenes behind it are taken down.
  co_await NextFrame();
  Scene* bridge = SceneManager::CreateScene("SaveBridge");
  if (bridge) {
    SceneManager::SetActiveScene(bridge);
    GameObject* cam_go = GameObject::Create("BridgeCamera");
    auto* cam = cam_go->AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    // With an empty mask the camera draws no objects, only its black background.
    cam->cullingMask = 0;
  }
  // Counts down because an unloaded scene leaves the list and shifts the later ones: with three
  // scenes the order is 2, 1, 0, and no index is skipped.
  for (int i = SceneManager::sceneCount() - 1; i >= 0; --i) {
    Scene* s = SceneManager::GetSceneAt(i);
    if (!s || s == bridge || !s->isLoaded()) continue;
    std::shared_ptr<AsyncOperation> op = SceneManager::UnloadSceneAsync(s);
    if (!op) continue;
    while (!op->isDone()) co_await NextFrame();
  }
  if (between_scenes) {
    // An exception from the step is logged and goes no further, so the load below still runs and
    // the cover can come down.
    try {
      between_scenes();
    } catch (const std::exception& e) {
      log::Error(kOwner, std::string("the step between scenes failed: ") + e.what());
    } catch (...) {
      log::Error(kOwner, "the step between scenes failed");
    }
  }
  Routine load = LoadAsync(scene_name);
  co_await load;
}

void SceneLoadingController::OnDestroy() {
  scene_changed_.Disconnect();
  fade_.Kill(false);
  StopAllRoutines();
}

}  // namespace orv
