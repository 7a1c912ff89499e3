/*
 * Opens an event popup for a mode and role by finding its template through the field name the
 * mode's screens give. Both open calls go through Usable, which yields a template only if the
 * controller, the name, the field and the prefab are all there; otherwise they return false and
 * on_complete is not called. The popup's data travels as a closure that HandOver builds and the
 * controller receives.
 */
#include "game/events/framework/views/event_popups.h"

#include <stdexcept>
#include <string>

#include "game/events/framework/views/event_screens.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {


// The argument types pick the interface: (mode, league) needs a popup deriving from
// PopupInput<EventModeId, std::int32_t>, in exactly that order. The values are copied into the
// closure, so the caller's may go away.
template <class... A>
std::function<void(gameui::Popup&)> HandOver(A... values) {
  return [=](gameui::Popup& popup) {
    auto* input = dynamic_cast<gameui::PopupInput<A...>*>(&popup);
    if (!input) throw std::runtime_error("the template's popup does not take this role's data");
    input->SetInput(values...);
  };
}

gameui::TemplateRef* Usable(EventModeId mode, EventPopupRole role, gameui::GamePopupController*& popups) {
  popups = gameui::GamePopupController::Instance();
  if (!popups) return nullptr;
  gameui::TemplateRef* field = EventPopups::Field(*popups, mode, role);
  if (!field || popups->PrefabMissing(*field, EventPopups::FieldName(mode, role))) return nullptr;
  return field;
}

}  // namespace

std::string_view EventPopups::FieldName(EventModeId mode, EventPopupRole role) {
  const EventScreens* screens = EventScreens::Of(mode);
  const auto r = static_cast<std::size_t>(role);
  return screens && r < screens->popup_fields.size() ? screens->popup_fields[r] : std::string_view();
}

gameui::TemplateRef* EventPopups::Field(gameui::GamePopupController& popups, EventModeId mode, EventPopupRole role) {
  const std::string_view name = FieldName(mode, role);
  return name.empty() ? nullptr : popups.Field(name);
}

bool EventPopups::Open(EventModeId mode, EventPopupRole role, Action on_complete, bool close_existing,
                       std::int32_t league) {
  gameui::GamePopupController* popups = nullptr;
  // Claim is turned away here because its popup takes a result and a preview flag; OpenClaim hands
  // those over.
  gameui::TemplateRef* field = role == EventPopupRole::Claim ? nullptr : Usable(mode, role, popups);
  if (!field) return false;
  auto handover = role == EventPopupRole::Rewards ? HandOver(mode, league) : HandOver(mode);
  popups->OpenKind(*field, gameui::InitOrder::ShowFirst, std::move(on_complete), close_existing, std::move(handover));
  return true;
}

bool EventPopups::OpenClaim(EventModeId mode, const std::optional<ResultRecord>& result, bool preview,
                            Action on_complete) {
  gameui::GamePopupController* popups = nullptr;
  gameui::TemplateRef* field = Usable(mode, EventPopupRole::Claim, popups);
  if (!field) return false;
  popups->OpenKind(*field, gameui::InitOrder::ShowFirst, std::move(on_complete), false,
                   HandOver(mode, result, preview));
  return true;
}

}  // namespace orv::events
