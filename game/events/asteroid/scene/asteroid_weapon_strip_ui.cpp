/*
 * Builds one card per weapon row plus the unlock row, then keeps them in step with the running
 * event. Bind stores the event, session and ship and calls Rebuild, which replaces the cards and
 * ends in Refresh to fill in their text. After that the run's Changed signal leads to Refresh and
 * FleetChanged to Rebuild, while Update moves the cooldown gauges each frame and rechecks the
 * prices on a timer. The Row entries in rows_ hold handles into the cards, so they are valid only
 * until the next Rebuild.
 */
#include "game/events/asteroid/scene/asteroid_weapon_strip_ui.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/label.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/asteroid/asteroid_weapon.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {
// Star i starts at 200 + 22 * i, so the fifth one starts at 288 and ends at 308.
constexpr float kStarsLeft = 200, kStarPitch = 22, kStarSize = 20;  // after the longest weapon name
// The cooldown gauge at the row's foot, and the room between it and the line of text above.
constexpr float kGaugeBottom = 6, kGaugeHeight = 6, kGaugeGap = 6, kGaugeRight = 292, kInfoWidth = 360;
}  // namespace

void AsteroidWeaponStripUI::Bind(AsteroidEvent& event, AsteroidSession* session, std::int32_t ship) {
  event_ = &event;
  session_ = session;
  ship_ = ship;
  // Signals are connected on the first Bind only. Binding again for another ship reuses them,
  // since both handlers read ship_ when they run; connecting again would repeat the work for every
  // signal.
  if (links_.empty()) {
    links_.push_back(event.run().Changed.Connect(static_cast<const Object*>(this), [this] { Refresh(); }));
    links_.push_back(event.run().FleetChanged.Connect(static_cast<const Object*>(this), [this] { Rebuild(); }));
  }
  Rebuild();
}

float AsteroidWeaponStripUI::Height() const {
  // Three weapons and an unlock row make n = 4, so the height is 4 * 70 + 3 * 4 = 292. The max
  // keeps an empty strip at 0 instead of -4.
  const auto n = static_cast<float>(rows_.size() + (unlock_.kind == AsteroidUnlockRow::Kind::Hidden ? 0 : 1));
  return n * kRowHeight + std::max(0.0f, n - 1) * kRowGap;
}

void AsteroidWeaponStripUI::Rebuild() {
  if (!event_) return;
  // The children are gathered before the first Destroy, so the walk by index doesn't depend on
  // when a destroyed child leaves the parent.
  std::vector<GameObject*> old;
  for (int i = 0; i < transform()->childCount(); ++i)
    if (Transform* child = transform()->GetChild(i)) old.push_back(child->gameObject());
  for (GameObject* go : old) Destroy(go);
  rows_.clear();
  const AsteroidEconomy& e = event_->run().economy;
  // The weapon list and the unlock row are settled before any card is made, because the loops
  // below and Height both depend on them.
  weapons_ = AsteroidStripModel::WeaponsOf(e, ship_);
  unlock_ = AsteroidStripModel::Unlock(e, event_->config(), ship_);
  const kit::Theme& theme = kit::Theme::Current();
  float top = 0;
  // Stacks cards downwards from the strip's top edge: the first is placed at y = 0, the second at
  // -74, the third at -148. Each call moves top on, so cards must be placed in the order they are
  // to appear.
  auto place = [&](kit::Parent p, const char* name) {
    auto card = kit::Card(p, name).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -top).Size(0, kRowHeight);
    top += kRowHeight + kRowGap;
    return card;
  };
  for (std::int32_t w : weapons_) {
    Row r;
    r.weapon = w;
    auto card = place(this, "WeaponRow");
    // Two lines of text on the left (the name with its stars, then level and damage a second),
    // and the cooldown on a line of its own under them: a trough darker than the row with the fill
    // in it, so it reads as a gauge and not as the text's underline.
    r.name = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Pos(16, -3).Size(kStarsLeft - 20, 26)
                 .Align(ui::HAlign::Left);
    r.info = kit::Label(card, "", kit::TextStyle::Small).Color(theme.palette.text_muted).Anchors({0, 0}, {0, 0})
                 .Pivot({0, 0}).Pos(16, kGaugeBottom + kGaugeHeight + kGaugeGap).Size(kInfoWidth, 24).Align(ui::HAlign::Left);
    // The milestone stars after the name, the way to the next under them.
    for (int i = 0; i < kStarImages; ++i)
      r.stars.push_back(kit::Icon(card, kIconPrestige, kStarSize).Anchors({0, 1}, {0, 1}).Pivot({0, 1})
                            .Pos(kStarsLeft + kStarPitch * static_cast<float>(i), -5).Raycast(false));
    // The track is 22 * 4 + 20 = 108 wide, which ends it level with the right edge of the last
    // star.
    auto star_track = kit::Box(card, theme.palette.panel, "StarTrack").Anchors({0, 1}, {0, 1}).Pivot({0, 1})
                          .Pos(kStarsLeft, -28).Size(kStarPitch * (kStarImages - 1) + kStarSize, 3);
    r.star_fill = kit::Box(star_track, theme.palette.credits, "StarFill").Fill();
    r.star_fill.FillAmount(0);
    // Across the row up to the info button, whatever the strip's width.
    auto track = kit::Box(card, theme.palette.backdrop, "Cooldown").Anchors({0, 0}, {1, 0}).Pivot({0, 0})
                     .Pos(16, kGaugeBottom).Size(-(16 + kGaugeRight), kGaugeHeight);
    r.cooldown = kit::Box(track, theme.palette.action, "CooldownFill").Fill(1);
    r.cooldown.FillAmount(0);
    r.upgrade = kit::Button(card, "", kit::Accent::Credits).Anchor({1, 0.5f}).Pos(-8, 0).Size(210, kRowHeight - 10);
    ui::Label* cap = r.upgrade.caption();
    // The price is written into the upgrade button's own caption, so Refresh can change it without
    // touching the button.
    r.cost = kit::LabelElement(cap ? cap->gameObject() : nullptr);
    // The main weapons' hold-to-repeat: a tap buys one level, a hold buys at a rising rate.
    auto* hold = r.upgrade.object()->AddComponent<weapons::HoldRepeatButton>();
    hold->Repeated.Connect(static_cast<const Object*>(this), [this, w] { Upgrade(w); });
    // Letting go after a hold can raise a click as well. ConsumeClickSuppression reports that
    // case, and the early return keeps the release from buying one more level than the hold did.
    r.upgrade.OnClick([this, w, hold = Ref<weapons::HoldRepeatButton>(hold)] {
      if (hold && hold->ConsumeClickSuppression()) return;
      Upgrade(w);
    });
    auto info = kit::Button(card, "i", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({1, 0.5f}).Pos(-226, 0)
                    .Size(50, kRowHeight - 14);
    info.OnClick([w] { AsteroidHudHooks::OpenWeaponInfo.Emit(w); });
    rows_.push_back(r);
  }
  if (unlock_.kind != AsteroidUnlockRow::Kind::Hidden) {
    auto card = place(this, "UnlockRow");
    unlock_button_ = kit::Button(card, unlock_.text, kit::Accent::Action, kit::ButtonKind::Secondary).Fill(4);
    const std::int32_t ship = ship_;
    // The ship is fixed when the card is built, but unlock_ is read at the moment of the tap. If
    // Refresh has changed the row from Unlock to SlotsFull meanwhile, the tap opens the upgrades
    // and not the weapon pick.
    unlock_button_.OnClick([this, ship] {
      if (unlock_.OpensPick()) AsteroidHudHooks::OpenWeaponPick.Emit(ship);
      else AsteroidHudHooks::OpenUpgrades.Emit();
    });
  }
  // Only the height changes; the width stays as it was. This has to follow the building of the
  // rows, as Height counts rows_.
  if (auto* r = GetComponent<ui::RectTransform>()) r->setSizeDelta({r->sizeDelta().x, Height()});
  // The cards were made with empty labels and empty gauges, so this first Refresh gives them their
  // text, star colours and button states.
  Refresh();
}

// Taps and hold repeats both end here. TryLevelUp decides whether the purchase goes through, so a
// repeat that arrives after the wallet has run low needs no check of its own.
void AsteroidWeaponStripUI::Upgrade(std::int32_t weapon) {
  if (event_) event_->run().economy.TryLevelUp(weapon);
}

// Updates the existing cards in place and never adds or removes one; a change in which weapons are
// listed needs Rebuild.
void AsteroidWeaponStripUI::Refresh() {
  if (!event_) return;
  const AsteroidEconomy& e = event_->run().economy;
  for (Row& r : rows_) {
    const AsteroidStripRow v = AsteroidStripModel::Row(e, event_->config(), r.weapon);
    r.name.Text(v.name);
    // Colors is asked for one colour per star image. The loop stops at the shorter of the two
    // lists, so a mismatch leaves the remaining stars as they were.
    const std::vector<Color> colors = laps_.Colors(v.stars, kStarImages);
    for (std::size_t i = 0; i < r.stars.size() && i < colors.size(); ++i) r.stars[i].Color(colors[i]);
    r.star_fill.FillAmount(v.star_progress01);
    r.info.Text(v.level + "   " + v.dps);
    r.cost.Text(v.cost);
    r.upgrade.Interactable(v.affordable);
  }
  if (unlock_button_) {
    unlock_ = AsteroidStripModel::Unlock(e, event_->config(), ship_);
    unlock_button_.Text(unlock_.text).Interactable(unlock_.interactable);
  }
}

// Colours are read back from the images, so the result is what is drawn now and not what the model
// would give. Without a row for the weapon the list is empty.
std::vector<Color> AsteroidWeaponStripUI::StarColors(std::int32_t weapon) const {
  std::vector<Color> out;
  for (const Row& r : rows_)
    if (r.weapon == weapon)
      for (const auto& s : r.stars)
        if (auto* img = s.Get<ui::Image>()) out.push_back(img->color());
  return out;
}

float AsteroidWeaponStripUI::StarFill(std::int32_t weapon) const {
  for (const Row& r : rows_)
    if (r.weapon == weapon)
      if (auto* img = r.star_fill.Get<ui::Image>()) return img->fillAmount();
  return -1;
}

float AsteroidWeaponStripUI::CooldownShown(std::int32_t weapon) const {
  for (const Row& r : rows_)
    if (r.weapon == weapon)
      if (auto* img = r.cooldown.Get<ui::Image>()) return img->fillAmount();
  return -1;
}

void AsteroidWeaponStripUI::Update() {
  if (!event_) return;
  // The running weapon on this ship (or on any ship) fills the cooldown; none leaves it empty.
  for (Row& r : rows_) {
    // Without a session, or when the fleet has no such weapon running, live is null and the gauge
    // drops to 0.
    const AsteroidWeapon* live = session_ ? session_->Fleet().FindWeapon(r.weapon, ship_) : nullptr;
    r.cooldown.FillAmount(live ? live->CooldownProgress01() : 0);
  }
  // Counts down in unscaled time, so the check goes on at the same pace when the game's time scale
  // changes. It starts at 0, which makes the first Update with an event check at once.
  wallet_check_ -= Time::unscaledDeltaTime();
  if (wallet_check_ <= 0) {
    // The timer restarts from the full interval and drops any overshoot: a frame of 0.5 s causes
    // one check, not two.
    wallet_check_ = kWalletCheckSeconds;
    const AsteroidEconomy& e = event_->run().economy;
    for (Row& r : rows_) r.upgrade.Interactable(e.Wallet() >= e.LevelCost(r.weapon));
  }
}

void AsteroidWeaponStripUI::OnDestroy() {
  // The connected handlers capture this component, so they must be cut before it goes away.
  // Clearing the list also lets a later Bind connect again.
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

}  // namespace orv::events
