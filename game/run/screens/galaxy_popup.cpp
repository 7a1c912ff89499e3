/*
 * Lets the player browse the galaxies and travel to an unlocked one. The galaxy on view is the
 * browser's central state: the arrows change it, and Render brings it into range and redraws
 * everything from it. Travel takes one of two ways: when a prestige is possible the prestige popup
 * moves the run, otherwise the player confirms and TravelToGalaxy does it. CanTravelTo guards the
 * button, each pass of Travel and the move itself, because the state can change while a dialog is
 * open.
 */
#include "game/run/screens/galaxy_popup.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/popup_hooks.h"
#include "game/state/balance.h"
#include "game/state/notation.h"
#include "game/ui/game_popup_controller.h"

namespace orv::run {
namespace kit = ui::kit;

// Without a handler the answer is no, which sends Travel to the confirmation dialog.
bool GalaxyTravel::CanPrestige() { return CanPrestigeHandler && CanPrestigeHandler(); }

// An installed handler decides alone, even when it answers false; the popup controller's hook is
// asked only in its absence. With neither, the run counts as outside an event.
bool GalaxyTravel::InEventEconomy() {
  if (InEventEconomyHandler) return InEventEconomyHandler();
  return gameui::GamePopupController::InEventEconomy && gameui::GamePopupController::InEventEconomy();
}

bool GalaxyTravel::CanTravelTo(std::int32_t galaxy) {
  return SectorProgress::IsGalaxyUnlocked(galaxy) && galaxy != SectorProgress::Galaxy() && !InEventEconomy();
}

bool GalaxyTravel::TravelToGalaxy(std::int32_t galaxy, double extra_mult) {
  if (!CanTravelTo(galaxy)) return false;
  // A handler takes over the whole move, and only it receives the multiplier; the steps below do
  // not use it.
  if (TravelHandler) return TravelHandler(galaxy, extra_mult);
  const std::int32_t from = SectorProgress::Galaxy();
  // Must come before TravelTo, while the current planet still belongs to the galaxy being left.
  // The planet in progress is not finished: on planet 12 the best completed one is 11.
  SectorProgress::NoteCompletedIn(from, SectorProgress::Current() - 1);
  SectorProgress::TravelTo(galaxy);
  // Cleared before the rebuild is requested, so that the new galaxy does not start from the run of
  // the old one.
  RunState::Clear();
  if (PlanetMiningSetup::Instance) PlanetMiningSetup::Instance->RequestRebuild();
  return true;
}

namespace {

ui::Button* ArrowButton(kit::Parent parent, const char* name, const char* glyph, float x) {
  kit::ButtonElement b = kit::Button(parent, glyph, kit::Accent::Action, kit::ButtonKind::Secondary).Name(name);
  if (auto* r = b.rect()) {
    r->setAnchors({0.5f, 1}, {0.5f, 1});
    r->setSizeDelta({88, 88});
    r->setAnchoredPosition({x, -170});
  }
  return b.button();
}

// A heading over its value on a card, one of the three statistics of a galaxy.
ui::Label* Stat(kit::Parent parent, float y, Ref<ui::Label>* header, kit::Accent accent) {
  // Both labels start empty: the value is returned for Render to fill, the heading goes out
  // through the parameter for the template to localize.
  const kit::Theme& th = kit::Theme::Current();
  kit::ImageElement card = kit::Card(parent, "Stat").Anchors({0, 1}, {1, 1}).Pos(0, y).Size(-64, 96);
  kit::LabelElement h = kit::Label(card, "", kit::TextStyle::Body).Name("Header");
  h.Fill(ui::Padding{24, 260, 0, 0}).Align(ui::HAlign::Left).Color(th.palette.text_muted).AutoSize();
  kit::LabelElement v = kit::Label(card, "", kit::TextStyle::Number).Name("Value");
  v.Fill(ui::Padding{300, 24, 0, 0}).Align(ui::HAlign::Right).Color(th.AccentColor(accent));
  *header = h.label();
  return v.label();
}

}  // namespace

Template GalaxyPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("GalaxyPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<GalaxyPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, 860);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 72, sp.l).AutoSize();
    kit::ButtonElement x = kit::CornerCloseButton(panel);

    // The galaxy's name between the arrows that step through them.
    popup->PreviousGalaxyButton = ArrowButton(panel, "Previous", "<", -240);
    popup->NextGalaxyButton = ArrowButton(panel, "Next", ">", 240);
    kit::Icon(panel, kIconPlanet, 96).Anchors({0.5f, 1}, {0.5f, 1}).Pos(0, -170).Color(th.palette.gems);
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Title).Name("Name");
    name.Anchors({0, 1}, {1, 1}).Pos(0, -270).Size(-2 * sp.l, 64);

    // The cards are 96 high and 106 apart, which leaves gaps of 10. A fourth one would land at
    // -688, on top of the warning text.
    popup->HealthMultText = Stat(panel, -370, &popup->HpMultiplierHeaderText, kit::Accent::Warning);
    popup->IncomeMultText = Stat(panel, -476, &popup->IncomeMultHeaderText, kit::Accent::Credits);
    popup->HighestReachedText = Stat(panel, -582, &popup->HighestPlanetHeaderText, kit::Accent::Action);

    kit::LabelElement warning = kit::Label(panel, "", kit::TextStyle::Small).Name("Warning");
    warning.Anchors({0, 1}, {1, 1}).Pos(0, -680).Size(-2 * sp.l, 88).Wrap().Align(ui::HAlign::Center).Color(th.palette.warning);

    kit::ButtonElement travel = kit::FooterButton(panel, kit::Accent::Gems, "Travel");

    popup->CloseButton = x.button();
    popup->TravelButton = travel.button();
    popup->TravelButtonText = travel.caption();
    popup->TitleText = title.label();
    popup->NameText = name.label();
    popup->WarningText = warning.label();
    // These texts are the same for every galaxy and are set once; Render writes those that depend
    // on the galaxy on view.
    if (popup->TitleText) Loc::Set(*popup->TitleText, "Popups.Galaxy.Title");
    if (popup->HpMultiplierHeaderText) Loc::Set(*popup->HpMultiplierHeaderText, "Popups.Galaxy.HpMultiplierHeader");
    if (popup->HighestPlanetHeaderText) Loc::Set(*popup->HighestPlanetHeaderText, "Popups.Galaxy.HighestPlanetHeader");
    if (popup->IncomeMultHeaderText) Loc::Set(*popup->IncomeMultHeaderText, "Popups.Galaxy.IncomeMultiplierHeader");
    if (popup->TravelButtonText) Loc::Set(*popup->TravelButtonText, "Common.Travel");
    return root;
  };
}

// One past the highest unlocked galaxy, so that the player can look at the next goal. With 2
// unlocked, galaxy 3 can be viewed but not travelled to.
std::int32_t GalaxyPopup::LastBrowsableGalaxy() { return SectorProgress::HighestUnlockedGalaxy() + 1; }

void GalaxyPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { Close(); });
  if (PreviousGalaxyButton) kit::Rebind(PreviousGalaxyButton->onClick, this, [this] { Step(-1); });
  if (NextGalaxyButton) kit::Rebind(NextGalaxyButton->onClick, this, [this] { Step(+1); });
  // The galaxy is read at the click, so the button follows the browsing done since Init.
  if (TravelButton) kit::Rebind(TravelButton->onClick, this, [this] { Travel(shown_, false); });
  SectorProgress::MarkGalaxiesSeen();
  // Keeps a repeated Init from connecting twice, which would redraw twice for each change.
  if (!listening_) {
    SectorProgress::GalaxyChanged().Connect(this, [this] { OnGalaxyChanged(); });
    listening_ = true;
  }
  shown_ = SectorProgress::Galaxy();
  // Taken along with the first drawing, so that Update redraws only after the planet has really
  // changed.
  last_planet_ = SectorProgress::Current();
  Render();
}

// May leave the range for a moment: a step back from galaxy 1 gives 0, which Render turns into 1
// again.
void GalaxyPopup::Step(std::int32_t delta) {
  shown_ += delta;
  Render();
}

// A galaxy unlocked while the browser is open is on view already, so it is marked as seen at once.
// The player stays on the galaxy being browsed.
void GalaxyPopup::OnGalaxyChanged() {
  SectorProgress::MarkGalaxiesSeen();
  Render();
}

void GalaxyPopup::Render() {
  // Worked out anew each time, as an unlock can extend the range while the popup is open.
  const std::int32_t last = LastBrowsableGalaxy();
  shown_ = std::clamp(shown_, 1, last);
  const std::int32_t g = shown_;
  const bool unlocked = SectorProgress::IsGalaxyUnlocked(g);
  if (NameText) {
    // The lock has a glyph of its own in the icon sheet.
    Loc::SetText(*NameText, Loc::Galaxy(g) + (unlocked ? "" : " " + kit::SpriteTag(kIconLock)));
  }
  if (HealthMultText) Loc::SetText(*HealthMultText, GameUtilities::FormatMultiplier(Balance::GalaxyHealthMult(g)));
  if (IncomeMultText) Loc::SetText(*IncomeMultText, GameUtilities::FormatMultiplier(Balance::GalaxyIncomeMult(g)));
  if (HighestReachedText) {
    const std::int32_t reached = SectorProgress::HighestReachedIn(g);
    Loc::SetText(*HighestReachedText, reached < 1 ? NotReachedText : Loc::Planet(reached));
  }
  // The current galaxy needs no warning. For other unlocked ones the text depends on whether
  // leaving can include a prestige, and for a locked one it names the galaxy before it: for galaxy
  // 3 that is 2.
  if (WarningText) {
    if (unlocked && g == SectorProgress::Galaxy()) {
      Loc::SetText(*WarningText, "");
    } else if (unlocked && GalaxyTravel::CanPrestige()) {
      Loc::Set(*WarningText, "Popups.Galaxy.TravelWarning");
    } else if (unlocked) {
      Loc::Set(*WarningText, "Popups.Galaxy.NoPrestigeWarning", GalaxyTravel::kPrestigeFromPlanet);
    } else {
      Loc::Set(*WarningText, "Popups.Galaxy.LockedWarning", Balance::GalaxyUnlockPlanet, g - 1);
    }
  }
  if (TravelButton) TravelButton->setInteractable(GalaxyTravel::CanTravelTo(g));
  if (PreviousGalaxyButton) PreviousGalaxyButton->setInteractable(g > 1);
  if (NextGalaxyButton) NextGalaxyButton->setInteractable(g < last);
}

void GalaxyPopup::Travel(std::int32_t target, bool confirmed) {
  // Checked again on the confirmed pass, since the target may have become unreachable while the
  // dialog was open.
  if (!GalaxyTravel::CanTravelTo(target)) return;
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  Ref<GalaxyPopup> self(this);
  if (GalaxyTravel::CanPrestige()) {
    // The prestige popup performs the prestige; the browser only goes once the run has moved.
    if (!popups) return;
    // The prestige popup is its screens' own; it takes the galaxy to travel to.
    popups->Open(
        kPrestigeInfoPopupId,
        [self, target] {
          // The galaxy itself tells whether the prestige went through: if the player backed out,
          // it is still the old one and the browser stays open.
          if (!self || SectorProgress::Galaxy() != target) return;
          if (auto* p = gameui::GamePopupController::Instance()) p->ClosePopup(self.get(), self->Callback());
        },
        false, gameui::HandOver(std::int32_t{target}));
    return;
  }
  if (!confirmed) {
    if (!popups) return;
    popups->ShowConfirmPopup(Loc::Get("Common.Travel"),
                             Loc::Get("Popups.Galaxy.TravelConfirmBody", GalaxyTravel::kPrestigeFromPlanet),
                             Loc::Get("Common.Travel"), Loc::Get("Common.Cancel"), [self, target](bool ok) {
                               // The second pass goes through the checks from the top, so a
                               // prestige that became possible meanwhile still takes the other
                               // way. The target is the one confirmed, whatever galaxy is on view
                               // by then.
                               if (ok && self) self->Travel(target, true);
                             });
    return;
  }
  // Closes only after a move that succeeded, and names this popup rather than whichever one is
  // active. The multiplier is 1 because no prestige is involved.
  if (GalaxyTravel::TravelToGalaxy(target, 1.0) && popups) popups->ClosePopup(this, Callback());
}

void GalaxyPopup::Close() { PopupFactory::CloseActivePopup(true, Callback()); }

// The signal connected in Init tells of galaxies, not planets, so the planet is polled. A new one
// can change the highest planet reached, the warning and the unlocked range; comparing first
// avoids a redraw on every frame.
void GalaxyPopup::Update() {
  const std::int32_t planet = SectorProgress::Current();
  if (planet == last_planet_) return;
  last_planet_ = planet;
  Render();
}

// The signal outlives the popup and its handler holds a raw pointer, so the connection must end
// here.
void GalaxyPopup::OnDestroy() { SectorProgress::GalaxyChanged().Disconnect(this); }

HookHandle GalaxyPopup::InstallPopup(gameui::GamePopupController& popups) { return popups.Install(Kind, MakeTemplate()); }

const gameui::PopupKind GalaxyPopup::Kind{"GalaxyPopup", {}};

}  // namespace orv::run
