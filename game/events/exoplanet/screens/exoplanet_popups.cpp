#include "game/events/exoplanet/screens/exoplanet_popups.h"

#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};

struct Current {
  ExoplanetEvent* event = nullptr;
};

Current& Now() {
  static Current c;
  return c;
}

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

template <class Put>
void EachTemplate(Put&& put) {
  put(ExoplanetPopups::Shop, ExoplanetShopPopup::MakeTemplate());
  put(ExoplanetPopups::Upgrades, ExoplanetUpgradesPopup::MakeTemplate());
  put(ExoplanetPopups::Prestige, ExoplanetPrestigePopup::MakeTemplate());
  put(ExoplanetPopups::Storage, ExoplanetStoragePopup::MakeTemplate());
  put(ExoplanetPopups::GeneratorInfo, ExoplanetGeneratorInfoPopup::MakeTemplate());
}

}  // namespace

const gameui::PopupKind ExoplanetPopups::Shop{"ExoplanetShopPopup", kShown};
const gameui::PopupKind ExoplanetPopups::Upgrades{"ExoplanetUpgradesPopup", kShown};
const gameui::PopupKind ExoplanetPopups::Prestige{"ExoplanetPrestigePopup", kShown};
const gameui::PopupKind ExoplanetPopups::Storage{"ExoplanetStoragePopup", kShown};
const gameui::PopupKind ExoplanetPopups::GeneratorInfo{"ExoplanetGeneratorInfoPopup", kShown};

ExoplanetEvent::StoragePopup ExoplanetStorageGreeting::Flow() {
  ExoplanetEvent::StoragePopup flow;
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

HookHandles ExoplanetPopups::InstallTemplates(gameui::GamePopupController& popups) {
  HookHandles held;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { held += popups.Install(kind, std::move(templ)); });
  return held;
}

void ExoplanetPopups::Install(ExoplanetEvent& event, gameui::GamePopupController* popups) {
  Current& c = Now();
  c.event = &event;
  if (!popups) return;
  EachTemplate([&](const gameui::PopupKind& kind, gameui::TemplateRef templ) { popups->InstallKept(kind, std::move(templ)); });
}

void ExoplanetPopups::Uninstall() {
  Current& c = Now();
  c.event = nullptr;
}

ExoplanetEvent* ExoplanetPopups::Event() { return Now().event; }

ExoplanetStorageGreeting ExoplanetPopups::Greeting() {
  ExoplanetStorageGreeting g;
  g.popup_showing = [] {
    gameui::GamePopupController* p = Popups();
    return p && p->ActivePopup() != nullptr;
  };
  g.open_now = [] {
    gameui::GamePopupController* p = Popups();
    // A queued greeting that comes after the store was paid some other way shows nothing.
    ExoplanetEvent* e = Event();
    return p && e && e->economy().Stored().Sign() > 0 && p->Open(Storage, {}, false);
  };
  g.enqueue = [](std::function<void()> show) {
    gameui::GamePopupController* p = Popups();
    return p && p->EnqueuePopup(std::move(show), 0, kStorageQueuePriority, std::string(kStorageQueueKey));
  };
  g.is_open = [] { return ExoplanetStoragePopup::IsOpen(); };
  return g;
}

bool ExoplanetPopups::OpenGeneratorInfo(std::int32_t generator) {
  gameui::GamePopupController* p = Popups();
  if (!p || !Event()) return false;
  return p->Open(GeneratorInfo, {}, false, gameui::HandOver(generator));
}

bool ExoplanetPopups::OpenUpgrades() {
  gameui::GamePopupController* p = Popups();
  if (!p || !Event() || p->ActivePopup()) return false;
  return p->Open(Upgrades, {}, false);
}

bool ExoplanetPopups::Open(const gameui::PopupKind& kind) {
  gameui::GamePopupController* p = Popups();
  return p && Event() && p->Open(kind, {}, false);
}

}  // namespace orv::events
