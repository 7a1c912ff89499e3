#pragma once
// The exoplanet event's popups: their kinds (the tab bar opens the shop, upgrades and prestige popups
// by id), the templates, the return flow's storage greeting and the opens the event's own views
// call. The event shown is remembered between Install and Uninstall.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/hook.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {


// How the return flow greets the player: at once when no popup shows, else queued behind the
// others; none while one is open or waits in the queue (that one shows the whole store).
struct ExoplanetStorageGreeting {
  std::function<bool()> popup_showing;
  std::function<bool()> open_now;                     // false: it could not open
  std::function<bool(std::function<void()>)> enqueue;  // false: nothing queued
  std::function<bool()> is_open;

  ExoplanetEvent::StoragePopup Flow();

 private:
  std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);
};

struct ExoplanetPopups {
  static const gameui::PopupKind Shop, Upgrades, Prestige, Storage, GeneratorInfo;
  static constexpr const char* kStorageQueueKey = "exoplanet_storage";
  static constexpr int kStorageQueuePriority = 0;

  // The popups' templates, held by the caller's handles (its feature entry).
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Remembers the event, and sets the templates the factory does not
  // hold, kept by the canvas for its life: screens built without the feature list.
  static void Install(ExoplanetEvent& event, gameui::GamePopupController* popups);
  static void Uninstall();
  static ExoplanetEvent* Event();
  // The greeting over the game's popup factory.
  static ExoplanetStorageGreeting Greeting();

  // The opens for the event's own views; false when the popup cannot open now.
  static bool OpenGeneratorInfo(std::int32_t generator);
  static bool OpenUpgrades();
  // The tab bar's opens: false without a popup controller or an event.
  static bool Open(const gameui::PopupKind& kind);
};

}  // namespace orv::events
