/*
 * Connects the Dyson event to the shared popup controller. Installing registers the five popup
 * templates and records the current event in one static slot; the openers find that event there
 * and return false without a controller or an event. The storage greeting is a set of callbacks
 * that Flow combines into the event's storage popup: it opens at once while no popup shows, and
 * otherwise waits in the controller's queue behind a shared flag.
 */
#include "game/events/dyson/popups/dyson_popups.h"

#include "game/events/dyson/popups/dyson_popup_views.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};

struct Current {
  DysonEvent* event = nullptr;
};

Current& Now() {
  static Current c;
  return c;
}

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

template <class Put>
void EachTemplate(Put&& put) {
  put(DysonPopups::Shop, DysonShopPopup::MakeTemplate());
  put(DysonPopups::Upgrades, DysonUpgradesPopup::MakeTemplate());
  put(DysonPopups::Prestige, DysonPrestigePopup::MakeTemplate());
  put(DysonPopups::Storage, DysonStoragePopup::MakeTemplate());
  put(DysonPopups::GeneratorInfo, DysonGeneratorInfoPopup::MakeTemplate());
}

}  // namespace

const gameui::PopupKind DysonPopups::Shop{"DysonShopPopup", kShown};
const gameui::PopupKind DysonPopups::Upgrades{"DysonUpgradesPopup", kShown};
const gameui::PopupKind DysonPopups::Prestige{"DysonPrestigePopup", kShown};
const gameui::PopupKind DysonPopups::Storage{"DysonStoragePopup", kShown};
const gameui::PopupKind DysonPopups::GeneratorInfo{"DysonGeneratorInfoPopup", kShown};

DysonEvent::StoragePopup DysonStorageGreeting::Flow() {
  DysonEvent::StoragePopup flow;
  // Both callbacks and the queued show hold the same flag, so a greeting that waits in the queue
  // already counts as open.
  auto waiting = waiting_;
  flow.open = [waiting, open = is_open] { return *waiting || (open && open()); };
  flow.show = [waiting, showing = popup_showing, open_now = open_now, enqueue = enqueue] {
    if (!(showing && showing())) return open_now && open_now();
    if (!enqueue) return false;
    *waiting = true;
    // The flag is set before this call, so a queue that runs the callback straight away still ends
    // with it cleared.
    const bool queued = enqueue([waiting, open_now] {
      *waiting = false;
      if (open_now) open_now();
    });
    // A refused greeting must not stay marked as waiting, or open would keep answering true.
    if (!queued) *waiting = false;
    return queued;
  };
  return flow;
}

HookHandles DysonPopups::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

// Keeps only the event's address, so Uninstall has to run before the event is destroyed. The event
// is recorded even when popups is null.
void DysonPopups::Install(DysonEvent& event, gameui::GamePopupController* popups) {
  Current& c = Now();
  c.event = &event;
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

// Clears the event alone; no template is removed here.
void DysonPopups::Uninstall() {
  Current& c = Now();
  c.event = nullptr;
}

DysonEvent* DysonPopups::Event() { return Now().event; }

DysonStorageGreeting DysonPopups::Greeting() {
  DysonStorageGreeting g;
  g.popup_showing = [] {
    gameui::GamePopupController* p = Popups();
    return p && p->ActivePopup() != nullptr;
  };
  g.open_now = [] {
    gameui::GamePopupController* p = Popups();
    // A queued greeting that comes after the store was paid some other way shows nothing.
    DysonEvent* e = Event();
    return p && e && e->economy().Stored().Sign() > 0 && p->Open(Storage, {}, false);
  };
  g.enqueue = [](std::function<void()> show) {
    gameui::GamePopupController* p = Popups();
    return p && p->EnqueuePopup(std::move(show), 0, kStorageQueuePriority, std::string(kStorageQueueKey));
  };
  g.is_open = [] { return DysonStoragePopup::IsOpen(); };
  return g;
}

bool DysonPopups::OpenGeneratorInfo(std::int32_t generator) {
  gameui::GamePopupController* p = Popups();
  if (!p || !Event()) return false;
  return p->Open(GeneratorInfo, {}, false, gameui::HandOver(generator));
}

bool DysonPopups::OpenUpgrades() {
  gameui::GamePopupController* p = Popups();
  // Refuses while any popup is active, unlike OpenGeneratorInfo, which leaves that case to the
  // controller.
  if (!p || !Event() || p->ActivePopup()) return false;
  return p->Open(Upgrades, {}, false);
}

}  // namespace orv::events
