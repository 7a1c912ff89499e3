/*
 * Shows the four upgrade tracks as cards and sells their next level for gate gems. RowOf reads the
 * economy and settles each row's texts and block reason; Render stores the rows in shown_, fits
 * the card height to them, then paints and binds the buttons. A successful buy calls Render again,
 * so levels, prices and the balance refresh together. Panel height depends on both the column
 * layout and the card height, so LayOut and FitCards each recompute it from the other's current
 * value.
 */
#include "game/events/gates/screens/gates_upgrades_popup.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "game/localization/localization.h"
#include "game/ui/cost_text_tint.h"

namespace orv::gates {
namespace {

namespace kit = ui::kit;

constexpr GatesUpgradeTrack kTracks[4] = {GatesUpgradeTrack::StartingDrones, GatesUpgradeTrack::Damage,
                                          GatesUpgradeTrack::FireRate, GatesUpgradeTrack::Armor};
// Indexed by the enum's numeric value, not by position in kTracks, so the order must follow the
// GatesUpgradeTrack values. The names are part of the localization keys.
constexpr const char* kTrackNames[4] = {"StartingDrones", "Damage", "FireRate", "Armor"};
constexpr int kCards = 4;
constexpr float kCardHeight = 170;

float CardsTop() {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return 72 + sp.l + 40 + sp.m;
}

// As tall as `rows` of cards need, so no band stays empty at the foot.
float PanelHeight(int rows, float card) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  // There is one gap fewer than rows: four cards of 170 take 680 plus three gaps.
  return CardsTop() + static_cast<float>(rows) * card + static_cast<float>(rows - 1) * sp.s + sp.l;
}

// A card of one-line descriptions only: the detail line stands right under the buy button (the
// taller of the two beside each other), its 32 and 12 from the foot, after a small gap.
float OneLineCardHeight() {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return std::max(sp.s + sp.button_height, events::EventPanelPopup::kDescriptionTop + 34) + 4 + 32 + 12;
}

std::string ContentKey(GatesUpgradeTrack t, const char* part) {
  // The mask keeps the index inside the four names; a value of 4 would wrap to the first.
  return std::string("Content.Gates.Upgrade.") + kTrackNames[static_cast<int>(t) & 3] + part;
}

// The first matching block wins: maxed, then no joined run, then too few gems. A player without a
// run is therefore told to join, not how many gems are lacking.
GatesUpgradeRow RowOf(events::GatesEventSystem& system, GatesUpgradeTrack t) {
  events::GatesEconomy& eco = system.economy();
  const GatesConfig& c = system.config().Gameplay;
  GatesUpgradeRow r;
  r.track = t;
  r.name = Loc::Get(ContentKey(t, ".Name"));
  r.description = Loc::Get(ContentKey(t, ".Desc"));
  const std::int32_t level = eco.Owned().Get(t);
  const std::int32_t cap = eco.UpgradeCap();
  r.level = std::to_string(level) + "/" + std::to_string(cap);
  r.cost = eco.NextCost(t);
  const std::string now = GatesUpgradeEffect(c, t, level);
  // Leaves before the price and the level + 1 effect are built, as a track at its cap has no next
  // level to describe.
  if (eco.IsMaxed(t)) {
    r.block = GatesUpgradeBlock::Maxed;
    r.effect = Loc::Get("Events.Gates.Upgrades.EffectMaxed", now);
    r.button = Loc::Get("Common.Max");
    return r;
  }
  r.effect = now + " \u2192 " + GatesUpgradeEffect(c, t, level + 1);
  const std::string price = Loc::Get("Events.Gates.Upgrades.Cost", GatesGemsText(r.cost));
  std::string reason;
  if (!system.HasCurrentRun() || !system.IsJoined()) {
    r.block = GatesUpgradeBlock::NoRun;
    reason = Loc::Get("Events.Gates.Upgrades.JoinFirst");
  } else if (const std::int32_t gems = eco.GateGems(); gems < r.cost) {
    r.block = GatesUpgradeBlock::Short;
    // Names the missing amount, not the price: a cost of 120 with 75 held shows 45. The
    // subtraction is done in 64 bits.
    reason = Loc::Get("Events.Gates.Upgrades.Short", GatesGemsText(std::int64_t{r.cost} - gems));
  }
  // An unblocked row keeps a one-line button; otherwise the reason goes under the price in smaller
  // type.
  r.button = reason.empty() ? price : price + "\n<size=70%>" + reason + "</size>";
  return r;
}

}  // namespace

std::string GatesGemsText(std::int64_t amount) { return kit::SpriteTag(kIconCrystal) + std::to_string(amount); }

std::string GatesUpgradeEffect(const GatesConfig& config, GatesUpgradeTrack track, std::int32_t level) {
  const std::string text = events::GatesEconomy::EffectText(config, track, level);
  return track == GatesUpgradeTrack::Armor ? Loc::Get("Events.Gates.Upgrades.ArmorEffect", text) : text;
}

GatesUpgradesView GatesUpgradesViewOf(events::GatesEventSystem& system) {
  GatesUpgradesView v;
  v.balance = GatesGemsText(system.economy().GateGems());
  for (int i = 0; i < 4; ++i) v.rows[static_cast<std::size_t>(i)] = RowOf(system, kTracks[i]);
  return v;
}

Template GatesUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("GatesUpgradesPopup");
    auto* popup = root->AddComponent<GatesUpgradesPopup>();
    const float top = CardsTop();
    kit::ImageElement panel = popup->BuildFrame(root, {640, PanelHeight(kCards, kCardHeight)}, false);
    popup->SetTitle("Events.Gates.Upgrades.Title");
    // The balance takes the timer's line under the title.
    popup->BalanceText = popup->TimerText;
    // Cleared only after BalanceText has taken the ref, so the label now belongs to the balance
    // alone.
    popup->TimerText = Ref<ui::Label>();
    if (ui::Label* l = popup->BalanceText.get()) l->setColor(kit::Theme::Current().palette.gems);
    popup->BuildCards(panel, top, sp.l, kCards, kCardHeight, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = top + 2 * kCardHeight + sp.s + sp.l;
    return root;
  };
}

// Remembers the column mode because FitCards needs it when it resizes the panel later. The row
// count rounds up, so four cards in two columns take two rows and five would take three.
void GatesUpgradesPopup::LayOut(bool wide) {
  wide_ = wide;
  LayOutCardColumns(wide);
  // Two columns of cards on a wide screen take half the rows.
  SetPanelHeight(PanelHeight(wide ? (kCards + 1) / 2 : kCards, CardHeight()));
}

void GatesUpgradesPopup::FitCards() {
  // Every card keeps room for two lines of description while any needs them (a translation).
  int lines = 0;
  for (std::size_t i = 0; i < shown_.rows.size(); ++i) lines = std::max(lines, DescriptionLines(i, shown_.rows[i].description));
  // Only a maximum of exactly one line gives the compact card; any other count keeps the full 170.
  const float height = lines == 1 ? OneLineCardHeight() : kCardHeight;
  // Render comes through here on every refresh, so an unchanged height leaves the layout alone.
  if (height == CardHeight()) return;
  SetCardHeight(height);
  SetPanelHeight(PanelHeight(wide_ ? (kCards + 1) / 2 : kCards, height));
}

void GatesUpgradesPopup::Render() {
  events::GatesEventSystem* e = events::GatesEventSystem::Instance();
  if (!e) return;
  shown_ = GatesUpgradesViewOf(*e);
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, shown_.balance);
  // Needs the new shown_, since it measures the descriptions stored there.
  FitCards();
  for (std::size_t i = 0; i < shown_.rows.size(); ++i) {
    const GatesUpgradeRow& r = shown_.rows[i];
    ShowCard(i, r.name + "  <size=80%>" + r.level + "</size>", r.description, r.effect, r.button, r.Interactable());
    if (i >= Cards.size()) continue;
    // The flag has the opposite sense to Tinted: a maxed row passes true and keeps the normal
    // colour although its button is disabled.
    if (ui::Label* cost = Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.Tinted());
    if (ui::Button* b = Cards[i].Button.get()) {
      kit::Rebind(b->onClick, this, [this, i] {
        events::GatesEventSystem* now = events::GatesEventSystem::Instance();
        // The system is fetched again at click time instead of keeping the pointer from Render. A
        // refused buy leaves the cards as they are.
        if (now && i < shown_.rows.size() && now->economy().TryBuyUpgrade(shown_.rows[i].track)) Render();
      });
    }
  }
}

}  // namespace orv::gates
