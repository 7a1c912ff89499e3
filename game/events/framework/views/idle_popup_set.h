#pragma once
// An idle mode's popups as a set: their kinds (the tab bar opens the shop, upgrades and prestige
// popups by id), the templates, the return flow's storage greeting and the opens the mode's own
// views call. The event shown is remembered between Install and Uninstall. `Set` is the mode's
// struct deriving from this one with its five kinds (Shop, Upgrades, Prestige, Storage,
// GeneratorInfo), kStorageQueueKey and kStorageQueuePriority; `M` its popup mode (IdlePopup).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/hook.h"
#include "game/events/framework/views/idle_popups.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

// How the return flow greets the player: at once when no popup shows, else queued behind the
// others; none while one is open or waits in the queue (that one shows the whole store).
template <class StoragePopup>
struct IdleStorageGreeting {
  std::function<bool()> popup_showing;
  std::function<bool()> open_now;                     // false: it could not open
  std::function<bool(std::function<void()>)> enqueue;  // false: nothing queued
  std::function<bool()> is_open;

  StoragePopup Flow() {
    StoragePopup flow;
    auto waiting = waiting_;
    flow.open = [waiting, open = is_open] { return *waiting || (open && open()); };
    flow.show = [waiting, showing = popup_showing, open_now = open_now, enqueue = enqueue] {
      if (!(showing && showing())) return open_now && open_now();
      if (!enqueue) return false;
      *waiting = true;
      const bool queued = enqueue([waiting, open_now] {
        *waiting = false;
        if (open_now) open_now();
      });
      if (!queued) *waiting = false;
      return queued;
    };
    return flow;
  }

 private:
  std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);
};

template <class Set, class M>
struct IdlePopupSet {
  using PopupMode = M;
  using EventType = typename M::Event;
  using Greeter = IdleStorageGreeting<typename EventType::StoragePopup>;

  // The popups' templates, held by the caller's handles (its feature entry).
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups) {
    HookHandles held;
    EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
    return held;
  }
  // Remembers the event, and sets the templates the factory does not hold, kept by the canvas
  // for its life: screens built without the feature list.
  static void Install(EventType& event, gameui::GamePopupController* popups) {
    current_ = &event;
    if (!popups) return;
    EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
  }
  static void Uninstall() { current_ = nullptr; }
  static EventType* Event() { return current_; }
  // The greeting over the game's popup factory.
  static Greeter Greeting() {
    Greeter g;
    g.popup_showing = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->ActivePopup() != nullptr;
    };
    g.open_now = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      // A queued greeting that comes after the store was paid some other way shows nothing.
      auto* e = current_;
      return p && e && e->economy().Stored().Sign() > 0 && p->Open(Set::Storage, {}, false);
    };
    g.enqueue = [](std::function<void()> show) {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->EnqueuePopup(std::move(show), 0, Set::kStorageQueuePriority, std::string(Set::kStorageQueueKey));
    };
    g.is_open = [] { return IdleStoragePopup<M>::IsOpen(); };
    return g;
  }

  // The opens for the mode's own views; false when the popup cannot open now.
  static bool OpenGeneratorInfo(std::int32_t generator) {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    if (!p || !current_) return false;
    return p->Open(Set::GeneratorInfo, {}, false, gameui::HandOver(generator));
  }
  static bool OpenUpgrades() {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    if (!p || !current_ || p->ActivePopup()) return false;
    return p->Open(Set::Upgrades, {}, false);
  }

 private:
  template <class Put>
  static void EachTemplate(Put&& put) {
    put(Set::Shop, IdleShopPopup<M>::MakeTemplate());
    put(Set::Upgrades, IdleUpgradesPopup<M>::MakeTemplate());
    put(Set::Prestige, IdlePrestigePopup<M>::MakeTemplate());
    put(Set::Storage, IdleStoragePopup<M>::MakeTemplate());
    put(Set::GeneratorInfo, IdleGeneratorInfoPopup<M>::MakeTemplate());
  }
  static inline EventType* current_ = nullptr;
};

}  // namespace orv::events
