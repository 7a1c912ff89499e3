#pragma once
// The base of the gates event's own popups on the framework's panel: redrawn after any change of
// the run's currencies and store or of the event's state.
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/gates/gates_event_system.h"

namespace orv::gates {

class GatesPanelPopup : public events::EventPanelPopup {
 protected:
  void Subscribe() override {
    events::GatesEventSystem* e = events::GatesEventSystem::Instance();
    if (!e) return;
    auto mark = [this] { MarkDirty(); };
    Watch(e->economy().Changed.Connect(this, mark));
    Watch(e->StateChanged.Connect(this, mark));
  }
};

}  // namespace orv::gates
