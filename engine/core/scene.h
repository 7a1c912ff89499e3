#pragma once
// Scenes and scene loading.
//
// A scene is a registered builder: a function that creates the scene's objects. Loading runs the
// builder with the new scene as the target of GameObject::Create, then wakes the new objects.
// A single load first destroys the objects of every loaded scene except the persistent one
// (objects passed to DontDestroyOnLoad).
//
// Asynchronous operations advance in the scene step at the start of a frame, one step after they
// were requested, in request order: a load reaches progress 0.9 ("ready") and, while
// allowSceneActivation is false, holds there and holds the operations queued after it. Once
// activation is allowed the scene is built at the next scene step: progress 1, isDone, then
// `completed`. The order of notifications for a single load is: old scenes' objects destroyed,
// sceneUnloaded for each, new objects' Awake / OnEnable, activeSceneChanged, sceneLoaded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/signal.h"

namespace orv {

class GameObject;

namespace detail {
class World;
}

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  // The scene that DontDestroyOnLoad moves objects to.
  bool isPersistent() const { return persistent_; }
  int rootCount() const { return static_cast<int>(roots_.size() - holes_); }
  std::vector<GameObject*> GetRootGameObjects() const { return Roots(); }
  // Unique per scene instance for the whole process.
  int handle() const { return handle_; }

 private:
  friend class detail::World;
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend void DontDestroyOnLoad(GameObject*);
  std::string name_;
  bool loaded_ = false;
  bool persistent_ = false;
  int handle_ = 0;
  // Root objects in order; a removed root leaves a hole until the next ordered read, as children do.
  const std::vector<GameObject*>& Roots() const {
    if (holes_ != 0) CloseHoles();
    return roots_;
  }
  void CloseHoles() const;
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);
  mutable std::vector<GameObject*> roots_;
  mutable std::uint32_t holes_ = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // The scene being loaded or unloaded.
  Scene* scene() const { return scene_; }
  // A load holds at progress 0.9 while this is false.
  bool allowSceneActivation = true;
  // Waits in a routine: `co_await op->Done();`. Keep the operation's shared_ptr while waiting.
  WaitUntil Done() const { return WaitUntil([this] { return done_; }); }
  // Loaded and waiting for activation (progress 0.9), or done.
  WaitUntil Ready() const { return WaitUntil([this] { return progress_ >= 0.9f; }); }
  Signal<AsyncOperation&> completed;

 private:
  friend class detail::World;
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  Scene* scene_ = nullptr;
};

class SceneManager {
 public:
  // Registering a name again replaces its builder.
  static void Register(std::string name, SceneBuilder builder);
  static bool IsRegistered(std::string_view name);

  // Loads now when called outside a frame; inside a frame (from a component), the load happens at
  // the end of that frame, so no object is deleted under running code. Null for an unknown name.
  static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Null (with an error logged) for an unknown name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Null when the scene is not loaded, is the persistent scene or is the last loaded scene.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

  // An empty loaded scene, not made active. Null (with an error) if a loaded scene has the name.
  static Scene* CreateScene(std::string name);
  // False for a scene that is not loaded or is the persistent scene.
  static bool SetActiveScene(Scene* scene);
  // The scene new root objects go to. There is always one (an empty "Untitled" scene at start).
  static Scene* GetActiveScene();
  // Loaded scenes in load order, not counting the persistent scene.
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(std::string_view name);
  static Scene* persistentScene();
  // Moves a root object to another loaded scene.
  static void MoveGameObjectToScene(GameObject* object, Scene* scene);

  static inline Signal<Scene*, Scene*> activeSceneChanged;  // (previous, next)
  static inline Signal<Scene*, LoadSceneMode> sceneLoaded;
  static inline Signal<Scene*> sceneUnloaded;  // the scene object stays valid, not loaded
};

// Releases assets no longer referenced. Assets here are reference counted already, so this only
// completes at the next scene step; it exists for callers that wait on it.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

}  // namespace orv
