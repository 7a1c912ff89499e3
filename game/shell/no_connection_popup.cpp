/*
 * Builds the popup's object tree on demand and lets its retry button close it, with a new time
 * fetch after the close. Showing is shared by all instances and names the open popup: Awake sets
 * it, and Close clears it before asking the popup stack to close, so a second Close returns at
 * once.
 */
#include "game/shell/no_connection_popup.h"

#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/shell_look.h"
#include "game/shell/time_controller.h"

namespace orv {

Template NoConnectionPopup::MakeTemplate(Ref<TimeController> time, bool time_refused) {
  // The texts are looked up when the object is created, not when the template is made.
  return [time, time_refused]() -> GameObject* {
    using namespace shell_look;
    GameObject* root = ui::CreateUiObject("NoConnectionPopup");
    root->GetComponent<ui::RectTransform>()->Stretch();
    auto* popup = root->AddComponent<NoConnectionPopup>();
    popup->time = time;

    ui::RectTransform* panel = Box("Panel", root->transform(), {600, 420});
    PanelImage(panel);
    popup->titleText = Text(Box("Title", panel->transform(), {540, 70}, {0, 140}),
                            Loc::Get("Popups.NoConnection.Title"), kTitleSize, kText, true);
    popup->descriptionText = Text(Box("Description", panel->transform(), {540, 150}, {0, 20}),
                                  Loc::Get(time_refused ? "Popups.NoConnection.TimeRefused"
                                                        : "Popups.NoConnection.Description"),
                                  kBodySize, kTextDim);
    ui::Button* retry = ActionButton("Retry", panel->transform(), Loc::Get("Common.Retry"), {280, 88}, {0, -135});
    popup->retryButton = retry;
    popup->retryButtonText = retry->GetComponentInChildren<ui::Label>();
    Ref<NoConnectionPopup> self(popup);
    retry->onClick.Connect([self] {
      if (self) self->OnRetryClicked();
    });
    return root;
  };
}

void NoConnectionPopup::Awake() { Showing = this; }

void NoConnectionPopup::OnDestroy() {
  // Another popup may have taken Showing over by now, and its entry must stay.
  if (Showing.get() == this) Showing.reset();
}

void NoConnectionPopup::OnRetryClicked() { Close(true); }

void NoConnectionPopup::Close(bool retry) {
  if (Showing.get() != this) return;  // already closing
  Showing.reset();
  if (retryButton) retryButton->setInteractable(false);
  // The callback captures this copy rather than the popup, so the retry does not depend on the
  // popup still existing when it runs.
  Ref<TimeController> t = time;
  PopupFactory::CloseActivePopup(true, [t, retry] {
    if (retry && t) t->FetchTime();
  });
}

}  // namespace orv
