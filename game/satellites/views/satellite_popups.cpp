/*
 * Builds and runs three popups: the details of one satellite, the observatory's stock, and the
 * reward for a completed constellation. Each MakeTemplate returns a builder that lays out the
 * widgets and stores references to them in the popup component. Init then binds the buttons,
 * connects to the satellite system's change signal and calls Refresh, which rewrites the content
 * from the current state. The handlers change that state through SatelliteSystem or
 * SatelliteObservatory and do not edit the texts themselves. The satellite or constellation shown
 * has to be set before Init, which marks it as seen.
 */
#include "game/satellites/views/satellite_popups.h"

#include <algorithm>
#include <cmath>

#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_observatory.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/satellite_texts.h"
#include "game/satellites/views/satellite_look.h"
#include "game/seams/popup_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::satellites {

namespace kit = ui::kit;

namespace {
// The shop's offer popup, opened by its kind's id so the satellites name no shop screen.
constexpr std::string_view kOfferPopup = "OfferPopup";
// Multiplied into each part of the figure, this leaves 45% of its brightness and its full opacity.
constexpr Color kLockedTint{0.45f, 0.45f, 0.45f, 1};

// Turns a colour into six hex digits for a rich text tag, without alpha: 1.0, 0.55, 0.25 becomes
// FF8C40. The clamp keeps each channel to two digits, so the text fits the buffer with its
// terminator.
std::string Hex(const Color& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

// Resolves a text that may come without a key: then the first argument is taken as it stands, or
// an empty string if there is none. With a key, the arguments go into the localized text.
std::string Lookup(const KeyText& t) {
  if (t.key.empty()) return t.args.empty() ? std::string() : t.args.front();
  std::vector<fmt::Arg> args;
  for (const auto& a : t.args) args.emplace_back(a);
  return Loc::Get(t.key, args);
}

std::string CurrencyTag() { return kit::SpriteTag(kIconSatelliteCurrency); }

// For text that is already put together, as opposed to a key given to Loc::Set. A label that does
// not exist is skipped.
void Write(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}


// A header and a value on one card row of the observatory.
Ref<ui::Label> ValueRow(kit::Parent list, std::string_view header_key) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  kit::ImageElement card = kit::Card(list, "Row").Preferred(-1, 52);
  kit::LabelElement h = kit::Label(card, "", kit::TextStyle::Small).Name("Header");
  // The header stays 260 clear of the right edge and the value below starts 300 from the left, so
  // both can share one card; they size themselves to what room they have.
  h.Fill(ui::Padding{sp.m, 260, 0, 0}).Align(ui::HAlign::Left).AutoSize();
  if (ui::Label* l = h.label()) Loc::Set(*l, header_key);
  kit::LabelElement v = kit::Label(card, "", kit::TextStyle::Number).Name("Value");
  v.Fill(ui::Padding{300, sp.m, 0, 0}).Align(ui::HAlign::Right).AutoSize();
  // Only the value is returned, because the header's text is settled by its key and Refresh never
  // touches it.
  return v.label();
}

// ---- templates -----------------------------------------------------------------------------------

// The popup's one fit: it scales the whole popup to its room (its rows do not give way). With a
// fit of the panel's own as well, the stack's room scale shrank it a second time.
gameui::PopupPanelFit* FitToRoom(GameObject* root, kit::ImageElement& panel, Vec2 size) {
  auto* fit = root->AddComponent<gameui::PopupPanelFit>();
  fit->Panel = panel.rect();
  fit->Authored = size;
  // The minimum equals the authored height, so the panel cannot be made shorter and scaling is the
  // only way left to fit it.
  fit->MinHeight = size.y;
  return fit;
}

}  // namespace

// Returns a builder, not an object: each call of it makes a new root with its own widgets. Name,
// rarity, stats and the equip caption stay empty here, since they depend on the satellite and are
// filled in by Refresh.
Template SatelliteInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("SatelliteInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<SatelliteInfoPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, 800);
    FitToRoom(root, panel, {640, 800});
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Title).Name("Name");
    name.Dock(ui::RectTransform::Edge::Top, 60, sp.l).AutoSize();
    kit::LabelElement rarity = kit::Label(panel, "", kit::TextStyle::Small).Name("Rarity");
    rarity.Anchor({0.5f, 1}).Size(560, 36).Pos(0, -sp.l - 64).Align(ui::HAlign::Center);
    kit::ImageElement tile = kit::Card(panel, "Tile").Anchor({0.5f, 1}).Size(240, 240).Pos(0, -150);
    GameObject* figure = ui::CreateUiObject("Figure", tile.transform());
    kit::Element(figure).Fill(0);
    // The lock in the tile's corner; Refresh shows it only for a satellite the player does not
    // own.
    GameObject* locked = kit::Icon(tile, kIconLock, 72).Anchor({1, 0}).Pos(-sp.s, sp.s).Color(th.palette.warning).object();
    kit::ImageElement content = kit::Card(panel, "Content").Anchor({0.5f, 1}).Size(560, SatelliteInfoPopup::kUnlockedHeight).Pos(0, -414);
    kit::LabelElement stats = kit::Label(content, "", kit::TextStyle::Body).Name("Stats");
    stats.Fill(ui::Padding{sp.m, sp.m, sp.s, sp.s}).Align(ui::HAlign::Left, ui::VAlign::Top).Wrap(true);
    // A strip at the foot of the stats card for the hint on how to get the satellite. Refresh
    // shows it only when the satellite is not owned, and changes the card's height along with it.
    GameObject* locked_root = ui::CreateUiObject("LockedRoot", content.transform());
    kit::Element(locked_root).Anchor({0.5f, 0}).Size(520, 96).Pos(0, sp.s);
    kit::LabelElement hint = kit::Label(locked_root, "", kit::TextStyle::Body).Name("LockedHint");
    hint.Fill(0).Align(ui::HAlign::Center).Wrap(true).Color(th.palette.text_muted);
    // Equip beside the astronomy button; alone, the astronomy button takes the middle (Refresh).
    kit::ButtonElement equip = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Primary).Name("Equip");
    // Two buttons of 264 centred at -144 and 144 leave a gap of 24 between them.
    equip.Anchor({0.5f, 0}).Size(264, sp.button_height).Pos(-144, sp.l);
    kit::ButtonElement astronomy = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Astronomy");
    astronomy.Anchor({0.5f, 0}).Size(264, sp.button_height).Pos(144, sp.l);
    if (ui::Label* c = astronomy.caption()) Loc::Set(*c, "UI.Satellites.Astronomy");
    kit::ButtonElement close = kit::CornerCloseButton(panel);
    // From here on the popup reaches its widgets only through these references; a widget left out
    // would simply be skipped by the null checks in Init and Refresh.
    popup->NameText = name.label();
    popup->RarityText = rarity.label();
    popup->StatsText = stats.label();
    popup->LockedText = hint.label();
    popup->EquipButton = equip.button();
    popup->EquipButtonText = equip.caption();
    popup->AstronomyButton = astronomy.button();
    popup->CloseButton = close.button();
    popup->Figure = figure;
    popup->LockedOverlay = locked;
    popup->LockedRoot = locked_root;
    popup->Content = content.object();
    return root;
  };
}

// Builds the tall arrangement. LateUpdate may switch to the wide one later, which is why the
// panel, the rows, the offer card and the collect button also hand over their rectangles.
Template ObservatoryPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("ObservatoryPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<ObservatoryPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(ObservatoryPopup::kTallSize);
    popup->Fit = FitToRoom(root, panel, ObservatoryPopup::kTallSize);
    popup->PanelRect = panel.rect();
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 60, sp.l).AutoSize();
    if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Satellites.Observatory");
    kit::GroupElement list = kit::Column(panel, sp.xs).Name("Rows");
    // Nine rows at 60 each, a card of 52 and room for the gap, make 540. Another row needs this
    // number raised as well.
    list.Anchor({0.5f, 1}).Size(596, 9 * 60).Pos(0, -sp.l - 76);
    popup->RowsRect = list.rect();
    list.ControlSize(true, true).Expand(true, false);
    // The rows appear in the order of these calls, from top to bottom.
    popup->CapacityText = ValueRow(list, "Popups.Observatory.Capacity");
    popup->RateText = ValueRow(list, "Popups.Observatory.Rate");
    popup->TimeToFullText = ValueRow(list, "Popups.Observatory.TimeToFull");
    popup->StarBonusText = ValueRow(list, "Popups.Observatory.StarBonus");
    popup->SatelliteBonusText = ValueRow(list, "Popups.Observatory.SatelliteBonus");
    popup->OfferMultText = ValueRow(list, "Popups.Observatory.OfferMult");
    popup->LargeOfferMultText = ValueRow(list, "Popups.Observatory.LargeOfferMult");
    popup->TotalMultText = ValueRow(list, "Common.TotalMult");
    popup->TotalRewardText = ValueRow(list, "Popups.Observatory.TotalReward");
    // The offer card above the collect button.
    kit::ImageElement card = kit::Card(panel, "OfferCard").Anchor({0.5f, 0}).Size(596, 236).Pos(0, sp.l + sp.button_height + sp.m);
    card.Color(th.palette.raised);
    kit::LabelElement offer_title = kit::Label(card, "", kit::TextStyle::Body).Name("OfferTitle");
    offer_title.Anchor({0.5f, 1}).Size(560, 44).Pos(0, -sp.s).Color(th.palette.gems);
    kit::LabelElement mult = kit::Label(card, "", kit::TextStyle::Number).Name("Multiplier");
    mult.Anchor({0, 1}).Size(180, 64).Pos(sp.m, -70).Align(ui::HAlign::Left).Color(th.palette.success);
    kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
    desc.Anchor({0, 1}).Size(360, 64).Pos(200, -70).Align(ui::HAlign::Left).Wrap(true).Color(th.palette.text_muted);
    if (ui::Label* l = desc.label()) Loc::Set(*l, "Popups.Observatory.OfferDesc");
    kit::LabelElement currency = kit::Label(card, "", kit::TextStyle::Number).Name("Currency");
    currency.Anchor({0, 0}).Size(170, 56).Pos(sp.m, sp.s).Align(ui::HAlign::Left);
    kit::LabelElement gems = kit::Label(card, "", kit::TextStyle::Number).Name("Gems");
    gems.Anchor({0, 0}).Size(170, 56).Pos(190, sp.s).Align(ui::HAlign::Left).Color(th.palette.gems);
    kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems, kit::ButtonKind::Primary).Name("Buy");
    buy.Anchor({1, 0}).Size(200, 64).Pos(-sp.m, sp.s);
    if (ui::Label* c = buy.caption()) Loc::Set(*c, "Popups.Observatory.OfferView");
    kit::ButtonElement collect = kit::FooterButton(panel, kit::Accent::Success, "Collect", 320);
    if (ui::Label* c = collect.caption()) Loc::Set(*c, "Common.Collect");
    kit::ButtonElement close = kit::CornerCloseButton(panel);
    popup->CollectRect = collect.rect();
    popup->OfferRect = card.rect();
    popup->CollectButton = collect.button();
    // The badge hangs on the collect button and so moves with it between the two arrangements.
    popup->CollectNotification = SatelliteLook::Badge(collect);
    popup->CloseButton = close.button();
    popup->OfferCard = card.object();
    popup->OfferTitleText = offer_title.label();
    popup->OfferMultiplierText = mult.label();
    popup->OfferCurrencyText = currency.label();
    popup->OfferGemsText = gems.label();
    popup->OfferButton = buy.button();
    return root;
  };
}

// The constellation is captured in the builder and set on the popup while it is built, so it is
// there before Init. Only the pointer is kept, so the constellation has to live as long as the
// template and the popup.
Template ConstellationCompletePopup::MakeTemplate(const SkyConstellation* constellation) {
  return [constellation] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("ConstellationCompletePopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<ConstellationCompletePopup>();
    popup->Constellation = constellation;
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, 800);
    FitToRoom(root, panel, {640, 800});
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, 60, sp.l).AutoSize();
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Body).Name("NewSatellite");
    name.Anchor({0.5f, 1}).Size(560, 44).Pos(0, -sp.l - 64).Align(ui::HAlign::Center).Color(th.palette.credits);
    kit::ImageElement tile = kit::Card(panel, "Tile").Anchor({0.5f, 1}).Size(220, 220).Pos(0, -156);
    GameObject* figure = ui::CreateUiObject("Figure", tile.transform());
    kit::Element(figure).Fill(0);
    kit::LabelElement satellite = kit::Label(panel, "", kit::TextStyle::Body).Name("Satellite");
    satellite.Anchor({0.5f, 1}).Size(560, 44).Pos(0, -392).Align(ui::HAlign::Center);
    kit::ImageElement content = kit::Card(panel, "Content").Anchor({0.5f, 1}).Size(560, 120).Pos(0, -448);
    kit::LabelElement stats = kit::Label(content, "", kit::TextStyle::Small).Name("Stats");
    stats.Fill(ui::Padding{sp.m, sp.m, sp.s, sp.s}).Align(ui::HAlign::Left, ui::VAlign::Top).Wrap(true);
    kit::LabelElement status = kit::Label(panel, "", kit::TextStyle::Small).Name("Status");
    // Sits just above the two buttons: their bottom margin, their height and a small gap are added
    // up to find its place.
    status.Anchor({0.5f, 0}).Size(560, 40).Pos(0, sp.l + sp.button_height + sp.s).Align(ui::HAlign::Center);
    kit::ButtonElement equip = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Primary).Name("Equip");
    equip.Anchor({0.5f, 0}).Size(264, sp.button_height).Pos(-144, sp.l);
    if (ui::Label* c = equip.caption()) Loc::Set(*c, "Common.Equip");
    kit::ButtonElement close = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Close");
    close.Anchor({0.5f, 0}).Size(264, sp.button_height).Pos(144, sp.l);
    if (ui::Label* c = close.caption()) Loc::Set(*c, "Common.Close");
    // This line is the same for each constellation, so it is set here; the title, the satellite
    // and its stats wait for Refresh.
    if (ui::Label* l = name.label()) Loc::Set(*l, "Popups.ConstellationComplete.NewSatellite");
    popup->ConstellationText = title.label();
    popup->NameText = satellite.label();
    popup->StatsText = stats.label();
    popup->StatusText = status.label();
    popup->Figure = figure;
    popup->EquipButton = equip.button();
    popup->CloseButton = close.button();
    return root;
  };
}

// Returns false when there is no popup controller or no constellation. It shows a template made on
// the spot instead of an installed kind, because the template itself carries the constellation.
bool ShowConstellationCompletePopup(const SkyConstellation* constellation) {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  if (!popups || !constellation) return false;
  popups->ShowPopup(ConstellationCompletePopup::MakeTemplate(constellation), {}, false);
  return true;
}

// Takes the callback that both buttons pass on when they close the popup, then marks the satellite
// as seen and draws the content.
void ConstellationCompletePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { PopupFactory::CloseActivePopup(true, Callback()); });
  if (EquipButton)
    kit::Rebind(EquipButton->onClick, this, [this] {
      // Equips before closing, so that whatever the callback starts already finds the result.
      if (Constellation) SatelliteSystem::Equip(Constellation->SatelliteId);
      PopupFactory::CloseActivePopup(true, Callback());
    });
  // Keeps the buttons and the status line right if the loadout changes while the popup is open.
  changed_ = SatelliteSystem::Changed.Connect(this, [this] { Refresh(); });
  if (Constellation) SatelliteSystem::MarkSeen(Constellation->SatelliteId);
  Refresh();
}

// Handles three cases: a satellite that is not equipped shows Equip beside Close, an equipped one
// shows Close alone, and a constellation whose satellite is not in the configuration shows only
// its title and Close.
void ConstellationCompletePopup::Refresh() {
  if (!Constellation) return;
  if (ConstellationText)
    Loc::Set(*ConstellationText, "Popups.ConstellationComplete.Title", Loc::ConstellationName(Constellation->Id));
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  const SatelliteDefinition* s = cfg ? cfg->GetSatellite(Constellation->SatelliteId) : nullptr;
  const bool equipped = s && SatelliteSystem::IsEquipped(s->Id);
  if (EquipButton) EquipButton->gameObject()->SetActive(s && !equipped);
  // Alone, Close takes the middle.
  if (CloseButton)
    if (auto* r = CloseButton->gameObject()->GetComponent<ui::RectTransform>())
      r->setAnchoredPosition({s && !equipped ? 144.0f : 0.0f, r->anchoredPosition().y});
  // The title and buttons are settled before this point, so the popup can still be closed when
  // there is no satellite to describe.
  if (!s) return;
  const Color rarity = SatelliteLook::RarityColor(s->Rarity);
  Write(NameText, "<color=#" + Hex(rarity) + ">" + Loc::SatelliteName(s->Id) + " [" + Loc::RarityName(s->Rarity) + "]</color>");
  if (GameObject* figure = Figure.get()) {
    // BuildUi only adds parts, so the old ones are removed first, or each refresh would stack
    // another figure on top. Counting down keeps the remaining indexes right even if a child
    // leaves the list at once.
    for (int i = figure->transform()->childCount() - 1; i >= 0; --i)
      Destroy(figure->transform()->GetChild(i)->gameObject());
    SatelliteLook::BuildUi(figure, s->Weapon, rarity, 200, Color::white());
  }
  std::string stats;
  // The line break goes in front of each line but the first, so the text neither starts nor ends
  // with an empty line.
  for (const KeyText& line : SatelliteTexts::Stats(*s)) stats += (stats.empty() ? "" : "\n") + Lookup(line);
  Write(StatsText, stats);
  if (StatusText) {
    Loc::Set(*StatusText, equipped ? "Popups.ConstellationComplete.InOrbit" : "Popups.ConstellationComplete.Waiting");
    StatusText->setColor(equipped ? kit::Theme::Current().palette.success : kit::Theme::Current().palette.text_muted);
  }
}

// Installs the two popups that have a fixed kind and returns their handles together for the caller
// to hold. The constellation popup is not among them, since its template needs a constellation.
HookHandles InstallSatellitePopups(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(SatelliteInfoPopup::Kind, SatelliteInfoPopup::MakeTemplate());
  held += popups.Install(ObservatoryPopup::Kind, ObservatoryPopup::MakeTemplate());
  return held;
}

// Installs the same two kinds without giving the caller handles to hold. ShowSatelliteInfoPopup
// calls this before each opening, so it has to bear being called repeatedly.
void InstallSatellitePopupTemplates(gameui::GamePopupController& popups) {
  popups.InstallKept(SatelliteInfoPopup::Kind, SatelliteInfoPopup::MakeTemplate());
  popups.InstallKept(ObservatoryPopup::Kind, ObservatoryPopup::MakeTemplate());
}

bool ShowSatelliteInfoPopup(const SatelliteDefinition* satellite,
                            std::function<void(const SatelliteDefinition*)> on_astronomy,
                            gameui::Popup::Action on_complete) {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  // Nothing is installed or opened without a controller or a satellite, and on_complete is not
  // called in that case.
  if (!popups || !satellite) return false;
  InstallSatellitePopupTemplates(*popups);
  // If the kind is not live even after the install, the plain Open decides the result, and neither
  // the satellite nor the callbacks are passed on.
  if (!popups->IsLive(SatelliteInfoPopup::Kind.id())) return popups->Open(SatelliteInfoPopup::Kind);  // logs it
  // The last argument prepares the popup: it sets the satellite and the astronomy handler, both of
  // which Init and the buttons rely on. The result is true once the request is made, whatever Open
  // returns.
  popups->Open(SatelliteInfoPopup::Kind, std::move(on_complete), false,
                   [satellite, cb = std::move(on_astronomy)](gameui::Popup& p) {
                     // Casting to a reference throws std::bad_cast if the kind's template ever
                     // builds a popup of another type.
                     auto& info = dynamic_cast<SatelliteInfoPopup&>(p);
                     info.Satellite = satellite;
                     info.OnAstronomyRequested = cb;
                   });
  return true;
}

// ---- the info popup ------------------------------------------------------------------------------

void SatelliteInfoPopup::Init(Action on_complete) {
  // Stored first, since each of the ways to close the popup below hands this callback on.
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  if (EquipButton) kit::Rebind(EquipButton->onClick, this, [this] { OnEquipClicked(); });
  if (AstronomyButton) kit::Rebind(AstronomyButton->onClick, this, [this] { OnAstronomyClicked(); });
  changed_ = SatelliteSystem::Changed.Connect(this, [this] { Refresh(); });
  // Opening the details counts as having seen the satellite. Without a satellite both this and
  // Refresh do nothing, and the popup stays blank.
  if (Satellite) SatelliteSystem::MarkSeen(Satellite->Id);
  Refresh();
}

// Redraws everything from whether the satellite is owned. Owned: full colours, the equip button,
// the astronomy button on the right. Not owned: a dimmed figure, the lock, the hint, and the
// astronomy button alone in the middle.
void SatelliteInfoPopup::Refresh() {
  if (!Satellite) return;
  const SatelliteDefinition& s = *Satellite;
  const bool owned = SatelliteSystem::IsOwned(&s);
  const Color rarity = SatelliteLook::RarityColor(s.Rarity);
  const std::string c = Hex(rarity);
  Write(NameText, "<color=#" + c + ">" + Loc::SatelliteName(s.Id) + "</color>");
  Write(RarityText, "<color=#" + c + ">[" + Loc::RarityName(s.Rarity) + "]</color>");
  // The figure is rebuilt and not recoloured, because the shade goes into each part as it is made.
  if (GameObject* figure = Figure.get()) {
    for (int i = figure->transform()->childCount() - 1; i >= 0; --i)
      Destroy(figure->transform()->GetChild(i)->gameObject());
    SatelliteLook::BuildUi(figure, s.Weapon, rarity, 220, owned ? Color::white() : kLockedTint);
  }
  if (GameObject* o = LockedOverlay.get()) o->SetActive(!owned);
  std::string stats;
  for (const KeyText& line : SatelliteTexts::Stats(s)) stats += (stats.empty() ? "" : "\n") + Lookup(line);
  Write(StatsText, stats);
  if (EquipButton) EquipButton->gameObject()->SetActive(owned);
  if (AstronomyButton)
    if (auto* r = AstronomyButton->gameObject()->GetComponent<ui::RectTransform>())
      r->setAnchoredPosition({owned ? 144.0f : 0.0f, r->anchoredPosition().y});
  if (GameObject* r = LockedRoot.get()) r->SetActive(!owned);
  if (GameObject* content = Content.get())
    if (auto* rect = content->GetComponent<ui::RectTransform>())
      rect->setSizeDelta({rect->sizeDelta().x, owned ? kUnlockedHeight : kLockedHeight});
  // The button works as a switch, so its caption names what a tap will do and not the present
  // state.
  if (owned && EquipButtonText)
    Loc::Set(*EquipButtonText, SatelliteSystem::IsEquipped(s.Id) ? "Common.Unequip" : "Common.Equip");
  // The hint names the constellation this satellite belongs to.
  if (!owned && LockedText) Loc::Set(*LockedText, "Popups.Satellite.LockedHint", Loc::ConstellationName(s.ConstellationId));
}

// Equips or unequips according to the state at the moment of the tap, then closes in either case
// with the usual callback.
void SatelliteInfoPopup::OnEquipClicked() {
  if (Satellite) {
    if (SatelliteSystem::IsEquipped(Satellite->Id)) SatelliteSystem::Unequip(Satellite->Id);
    else SatelliteSystem::Equip(Satellite->Id);
  }
  OnCloseClicked();
}

void SatelliteInfoPopup::OnAstronomyClicked() {
  // Copied into locals because the lambda runs as part of closing, when this popup may already be
  // gone; it must not capture this. The astronomy handler runs first and the popup's own callback
  // after it.
  const SatelliteDefinition* s = Satellite;
  auto astronomy = OnAstronomyRequested;
  Action done = Callback();
  PopupFactory::CloseActivePopup(true, [s, astronomy, done] {
    if (astronomy) astronomy(s);
    if (done) done();
  });
}

void SatelliteInfoPopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

// ---- the observatory -----------------------------------------------------------------------------

void ObservatoryPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  if (CollectButton) kit::Rebind(CollectButton->onClick, this, [this] { OnCollectClicked(); });
  if (OfferButton)
    kit::Rebind(OfferButton->onClick, this, [] {
      // Asked again at the tap, so an offer bought while the popup was open is not opened a second
      // time.
      const auto next = SatelliteTexts::NextOffer(PlayerData::HasSatelliteOffer(), PlayerData::HasLargeSatelliteOffer());
      // Offers stay shut while the player is away from their own planet.
      const bool away = gameui::GamePopupController::IsAwayFromOwnPlanet && gameui::GamePopupController::IsAwayFromOwnPlanet();
      // Opens only with a controller, an offer still to sell and the player at home; otherwise the
      // tap does nothing. The popup receives the offer's kind and the name of the place it was
      // opened from.
      if (auto* popups = gameui::GamePopupController::Instance(); popups && next && !away)
        popups->Open(kOfferPopup, {}, false, gameui::HandOver(*next, std::string("astronomy")));
    });
  changed_ = SatelliteSystem::Changed.Connect(this, [this] { Refresh(); });
  // The satellites and the boosts are connected separately, since a change to either can alter the
  // multipliers shown in the rows.
  boosts_ = PlayerData::BoostChanged.Connect(this, [this] { Refresh(); });
  // Remembers the current second, so that the first Update does not repeat the refresh made just
  // below.
  last_second_ = SatelliteObservatory::Now();
  Refresh();
}

// Chooses between the tall and the wide arrangement by the room there is, and moves the widgets
// only on the first pass or when the choice changes.
void ObservatoryPopup::LateUpdate() {
  auto* own = ui::RectTransform::On(gameObject());
  if (!own) return;
  const Rect room = own->rect();
  // A room this small has not been laid out yet; deciding on it would give a meaningless scale, so
  // this waits for a later frame.
  if (room.width <= 1 || room.height <= 1) return;
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const float margin = Fit ? Fit->Margin : 24;
  const float tall_scale = std::min({1.0f, (room.width - 2 * margin) / kTallSize.x, (room.height - 2 * margin) / kTallSize.y});
  // Wide needs both a landscape room and a tall panel that would shrink below 0.85. For a tall
  // panel 1000 high and a margin of 24, a landscape room 800 high gives at most 0.752 and turns
  // wide; one 1000 high gives up to 0.952 and can stay tall.
  const bool wide = room.width > room.height && tall_scale < 0.85f;
  if (laid_out_ && wide == wide_) return;
  laid_out_ = true;
  wide_ = wide;
  const Vec2 size = wide ? kWideSize : kTallSize;
  if (ui::RectTransform* r = PanelRect.get()) r->setSizeDelta(size);
  // Both anchors are put on one point, so the widget keeps its size and is only moved. The
  // position comes last because it is measured from the new anchor and pivot.
  auto place = [](ui::RectTransform* r, Vec2 anchor, Vec2 pivot, Vec2 pos) {
    if (!r) return;
    r->setAnchors(anchor, anchor);
    r->setPivot(pivot);
    r->setAnchoredPosition(pos);
  };
  // The same offset below the panel's top as the rows get in MakeTemplate; the two have to be
  // changed together.
  const float top = sp.l + 76;
  if (ui::RectTransform* r = RowsRect.get()) r->setSizeDelta({wide ? 560.0f : 596.0f, r->sizeDelta().y});
  if (wide) {
    // Rows to the left and offer card to the right, with their tops on one line.
    place(RowsRect.get(), {0, 1}, {0, 1}, {sp.l, -top});
    place(OfferRect.get(), {1, 1}, {1, 1}, {-sp.l, -top});
    // Under the card's column, on the rows' foot line.
    place(CollectRect.get(), {1, 0}, {0.5f, 0}, {-(sp.l + 298), sp.l});
  } else {
    // These three repeat the places given in MakeTemplate, so turning the screen back restores the
    // arrangement first built.
    place(RowsRect.get(), {0.5f, 1}, {0.5f, 1}, {0, -top});
    place(OfferRect.get(), {0.5f, 0}, {0.5f, 0}, {0, sp.l + sp.button_height + sp.m});
    place(CollectRect.get(), {0.5f, 0}, {0.5f, 0}, {0, sp.l});
  }
  // The fit still holds the old size, so it is told the new one and applied at once, which avoids
  // a frame with the new panel at the old scale.
  if (gameui::PopupPanelFit* fit = Fit.get()) {
    fit->Authored = size;
    fit->MinHeight = size.y;
    fit->Apply();
  }
}

void ObservatoryPopup::Update() {
  // The stock is derived from the clock: the rows tick once per second.
  const std::int64_t now = SatelliteObservatory::Now();
  // Many frames fall within one second; only the first of each goes on to rewrite the rows.
  if (now == last_second_) return;
  last_second_ = now;
  Refresh();
}

// Rewrites all rows from the observatory's present state. It runs at least once a second while the
// popup updates, and also on each change of the satellites or boosts.
void ObservatoryPopup::Refresh() {
  using Obs = SatelliteObservatory;
  ++refreshes_;
  const std::string t = CurrencyTag();
  Write(CapacityText, t + " " + std::to_string(Obs::StoredWhole()) + " / " + std::to_string(Obs::Cap()));
  // Shown as one unit of currency per interval, not as units per hour.
  Write(RateText, t + " 1 / " + Lookup(SatelliteTexts::Interval(Obs::IntervalSeconds())));
  // Rounded up, so that 0.4 seconds left reads as one second and not as zero before the stock is
  // full.
  Write(TimeToFullText, Obs::IsFull() ? Loc::Get("Popups.Observatory.Full")
                                      : Loc::Duration(std::ceil(Obs::SecondsUntilFull()), 2, true, true));
  Write(StarBonusText, "+" + SatelliteTexts::Percent(SatelliteSystem::ObservatoryStarBonusPercent()) + "%");
  Write(SatelliteBonusText, "+" + SatelliteTexts::Percent(SatelliteSystem::ObservatorySatelliteBonusPercent()) + "%");
  Write(OfferMultText, Lookup(SatelliteTexts::OfferMultiplier(Obs::OfferMultiplierFor(false))));
  Write(LargeOfferMultText, Lookup(SatelliteTexts::OfferMultiplier(Obs::OfferMultiplierFor(true))));
  Write(TotalMultText, GameUtilities::FormatMultiplier(Obs::TotalMultiplier()));
  Write(TotalRewardText, t + " " + fmt::Format(Obs::PendingReward(), "N0"));
  // Needs one whole unit: a stock that has only grown by a fraction cannot be collected yet.
  if (CollectButton) CollectButton->SetInteractable(Obs::StoredWhole() >= 1, true);
  if (auto* badge = CollectNotification.get()) badge->EnableNotification(SatelliteSystem::ShouldNotifyObservatory());
  // One card at most: the small offer first, the large one once the small is owned.
  const auto next = SatelliteTexts::NextOffer(PlayerData::HasSatelliteOffer(), PlayerData::HasLargeSatelliteOffer());
  // With both offers owned the card is hidden, and its texts are left alone by the return below.
  if (GameObject* card = OfferCard.get()) card->SetActive(next.has_value());
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (!next || !cfg) return;
  const bool large = *next == OfferPopupKind::LargeSatelliteOffer;
  const SatelliteOfferDef& d = large ? cfg->Data().LargeSatelliteOffer : cfg->Data().SatelliteOffer;
  if (OfferTitleText)
    Loc::Set(*OfferTitleText, large ? "Popups.Offer.LargeSatelliteOffer.Title" : "Popups.Offer.SatelliteOffer.Title");
  // Percent gives the number without a sign, as the bonus rows above add their own, so it serves
  // for the multiplier too.
  Write(OfferMultiplierText, "x" + SatelliteTexts::Percent(d.ObservatoryMultiplier));
  Write(OfferCurrencyText, t + " " + fmt::Format(static_cast<std::int64_t>(d.Currency), "N0"));
  if (ui::Label* g = OfferGemsText.get()) {
    // An offer without gems hides the label instead of showing a zero.
    g->gameObject()->SetActive(d.Gems > 0);
    Loc::SetText(*g, kit::SpriteTag(kIconGem) + " " + fmt::Format(static_cast<std::int64_t>(d.Gems), "N0"));
  }
}

// The popup stays open after collecting; the rows show the new stock at the next change signal, or
// with the next second at the latest.
void ObservatoryPopup::OnCollectClicked() { SatelliteObservatory::Collect(); }

void ObservatoryPopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

// The installs and Open all go by this kind, so its id is what ties an opening to the template
// above.
const gameui::PopupKind SatelliteInfoPopup::Kind{"SatelliteInfoPopup", {.order = gameui::InitOrder::ShowFirst}};

const gameui::PopupKind ObservatoryPopup::Kind{"ObservatoryPopup", {.order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::satellites
