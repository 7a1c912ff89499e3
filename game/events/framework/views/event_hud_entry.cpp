/*
 * Connects a mode to the HUD's icon column and finds its button there again by the same slot.
 * Installing yields an entry whose two handles the caller keeps and later clears.
 */
#include "game/events/framework/views/event_hud_entry.h"

#include "engine/core/scene.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_entry_walk.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::events {

EventButtonUI* LiveEventButton(EventModeId mode) {
  gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
  GameObject* b = hud && hud->Icons ? hud->Icons->Button(gameui::IconsUI::SlotOf(mode)) : nullptr;
  return b ? b->GetComponent<EventButtonUI>() : nullptr;
}

void WalkIntoModeFromGameplay(EventModeId mode, const char* walker) {
  SceneManager::LoadScene("GameplayScene");
  GameObject* entry = GameObject::Create(walker);
  // Keeps the walker through the scene change; its lambda looks the button up only when the walk
  // taps, not here.
  DontDestroyOnLoad(entry);
  entry->AddComponent<EventEntryWalk>()->button = [mode] { return LiveEventButton(mode); };
}

EventHudEntry InstallEventHudEntry(gameui::GameplayUI* hud, EventModeId mode, std::function<bool()> visible,
                                   Signal<>& changed) {
  EventHudEntry entry;
  entry.hooks += gameui::IconsHooks::EventButtonVisible.Install(mode, std::move(visible));
  // Passes the mode's own signal on to the column's hook, tagged with the mode; this is connected
  // even when there is no HUD to hold a button.
  entry.changed = changed.Connect([mode] { gameui::IconsHooks::EventStateChanged.Emit(mode); });
  if (hud && hud->Icons) {
    gameui::IconsUI* column = hud->Icons.get();
    if (EventButtonUI* b = BuildEventButton(column->transform(), mode))
      column->SetButton(gameui::IconsUI::SlotOf(mode), b->gameObject());
  }
  return entry;
}

}  // namespace orv::events
