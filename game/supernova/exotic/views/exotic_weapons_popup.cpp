/*
 * Builds and runs the popup for the current exotic weapon: its stars and what they give, a live
 * preview, the shard bar and the packs on offer. MakeTemplate lays the panel out from top to
 * bottom and records a tall and a wide place for its movable parts; Init then wires buttons and
 * signals and calls ShowWeapon. From there weapon_ and star_ decide what RefreshAll draws, and
 * star taps, state changes and a closed evolution choice all lead back to it. Parts of the foot
 * that come and go pass through FitFoot, which resizes the panel. OfferEvolution only sets a time,
 * and Update opens the choice once it has come.
 */
#include "game/supernova/exotic/views/exotic_weapons_popup.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/exotic/views/exotic_ui.h"
#include "game/ui/popup_panel_fit.h"
#include "game/supernova/exotic/views/exotic_evolution_popup.h"
#include "game/supernova/exotic/views/exotic_calendar_popup.h"

namespace orv::exotic {

namespace kit = ui::kit;

namespace {
constexpr float kWidth = 680;
constexpr float kPreviewWidth = 600, kPreviewHeight = 300;
constexpr float kStarSize = 84;
// Two columns on a landscape screen: the weapon's name, its preview and stars (and the evolve
// button) on the left, what the star gives, the shard bar and the offers on the right.
constexpr float kWideLeft = 520, kWideRight = kPreviewWidth, kWideGap = 24;
// The wide panel is 24 + 520 + 24 + 600 + 24 = 1192 across. Column positions count from the
// panel's middle, so the left one is centred at -596 + 24 + 260 = -312 and the right one at 596 -
// 24 - 300 = 272, which leaves 24 between their edges at -52 and -28.
constexpr float kWideWidth = kWideGap + kWideLeft + kWideGap + kWideRight + kWideGap;
constexpr float kWideLeftX = -kWideWidth / 2 + kWideGap + kWideLeft / 2;
constexpr float kWideRightX = kWideWidth / 2 - kWideGap - kWideRight / 2;

}  // namespace

Template ExoticWeaponsPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("ExoticWeaponsPopup");
    // The root fills its parent because ApplyShape measures this rectangle as the room available;
    // only the panel inside it takes a fixed size.
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<ExoticWeaponsPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    kit::ButtonElement close = head.close;
    // The calendar opposite the close button.
    kit::ButtonElement calendar = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Calendar");
    calendar.Icon(kIconClock).Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Size(72, 72).Pos(sp.m, -sp.m);
    // y is the distance from the panel's top, counted downward and negated when a part is placed.
    // Each row has to move it on by its height and gap, or the next one lands on top of it.
    float y = head.content_top;

    // The weapon's name on the left, the week's time on the right.
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Body).Name("WeaponName");
    name.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kPreviewWidth, 44).Pos(0, -y).Align(ui::HAlign::Left).Color(ExoticUi::Green);
    kit::LabelElement time = kit::Label(panel, "", kit::TextStyle::Small).Name("Time");
    time.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kPreviewWidth, 44).Pos(0, -y).Align(ui::HAlign::Right).Color(pal.text_muted);
    // Both texts take the same rectangle in either shape; only their alignment keeps them apart.
    popup->AddPart(name.rect(), {kWideLeftX, -y}, {kWideLeft, 44});
    popup->AddPart(time.rect(), {kWideLeftX, -y}, {kWideLeft, 44});
    y += 44 + sp.s;
    const float wide_left_top = y;

    // The preview: one image, or two with their option names under them.
    kit::ImageElement frame = kit::Card(panel, "PreviewFrame").Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1});
    frame.Size(kPreviewWidth, kPreviewHeight).Pos(0, -y);
    kit::Box(frame, Color{0.02f, 0.02f, 0.06f, 1}, "Backdrop").Fill(6);
    // Single and Split cover the same area of the frame, and RefreshPreview switches on one and
    // hides the other.
    kit::Element single = kit::Rect(frame, "Single").Fill(6);
    auto* single_image = single.object()->AddComponent<ui::RawImage>();
    single_image->raycastTarget = false;
    kit::Element split = kit::Rect(frame, "Split").Fill(6);
    auto half_view = [&](float x0, float x1, const char* nm, Ref<ui::Label>& caption) {
      kit::Element v = kit::Rect(split, nm).Anchors({x0, 0}, {x1, 1}).Pivot({0.5f, 0.5f});
      if (ui::RectTransform* r = v.rect()) {
        // Side by side with a small gap, the option's name under each.
        r->setOffsetMin({x0 > 0 ? 3.0f : 0.0f, 40});
        r->setOffsetMax({x0 > 0 ? 0.0f : -3.0f, 0});
      }
      auto* img = v.object()->AddComponent<ui::RawImage>();
      img->raycastTarget = false;
      kit::LabelElement cap = kit::Label(split, "", kit::TextStyle::Small).Name(std::string(nm) + "Caption");
      cap.Anchors({x0, 0}, {x1, 0}).Pivot({0.5f, 0}).Size(0, 40).Pos(0, 0).Align(ui::HAlign::Center).Color(ExoticUi::Green);
      caption = cap.label();
      return img;
    };
    popup->PreviewLeft = half_view(0, 0.5f, "Left", popup->LeftOptionText);
    popup->PreviewRight = half_view(0.5f, 1, "Right", popup->RightOptionText);
    kit::LabelElement state = kit::Label(frame, "", kit::TextStyle::Small).Name("State");
    state.Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Size(220, 36).Pos(sp.s + 6, -sp.s - 6).Color(pal.warning);
    // The preview keeps its shape a little smaller beside the other column.
    constexpr float kWidePreviewHeight = kPreviewHeight * kWideLeft / kPreviewWidth;
    // 600 by 300 becomes 520 by 260, still two to one, so ApplyShape can resize the frame and
    // leave a running stage as it is.
    popup->AddPart(frame.rect(), {kWideLeftX, -wide_left_top}, {kWideLeft, kWidePreviewHeight});
    y += kPreviewHeight + sp.m;

    // The five stars; an evolution star carries a small mark.
    kit::GroupElement stars = kit::Row(panel, sp.s).Name("Stars");
    stars.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kStars * kStarSize + (kStars - 1) * sp.s, kStarSize).Pos(0, -y);
    stars.ControlSize(false, false).Expand(false, false);
    for (int i = 0; i < kStars; ++i) {
      kit::ButtonElement b = kit::Button(stars, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Star" + std::to_string(i + 1));
      b.Size(kStarSize, kStarSize).Preferred(kStarSize, kStarSize);
      kit::ImageElement selected = kit::Box(b, pal.action.WithAlpha(0.3f), "Selected").Fill(4);
      // A white star, so the owned tint reads as the tint itself.
      kit::ImageElement star = kit::Icon(b, kIconPrestige, 52);
      star.image()->setSprite(ExoticUi::StarSprite());
      kit::ImageElement mark = kit::Icon(b, kIconUpgrade, 26).Anchors({1, 1}, {1, 1}).Pos(-16, -16).Name("EvolutionMark");
      mark.Color(ExoticUi::Green);
      // Index i stands for star i + 1 in these arrays; Init and RefreshStars count on the same
      // offset.
      popup->StarButtons[static_cast<std::size_t>(i)] = b.button();
      popup->StarImages[static_cast<std::size_t>(i)] = star.image();
      popup->StarFrames[static_cast<std::size_t>(i)] = selected.image();
      popup->EvolutionMarks[static_cast<std::size_t>(i)] = mark.image();
    }
    const float wide_stars_top = wide_left_top + kWidePreviewHeight + sp.m;
    // Only the row is registered, since its buttons are children and move along. It has the same
    // size in both shapes.
    popup->AddPart(stars.rect(), {kWideLeftX, -wide_stars_top}, stars.rect()->sizeDelta());
    // Where the left column ends without its foot; PanelHeight adds the evolve button or the
    // bottom padding to this.
    popup->wide_left_end_ = wide_stars_top + kStarSize + sp.m;
    y += kStarSize + sp.m;

    // The right column from the top of the left one's preview, by the same steps as the tall one.
    const float wide_shift = y - wide_left_top;
    auto right = [&](auto& e) {
      if (ui::RectTransform* r = e.rect()) popup->AddPart(r, {kWideRightX, r->anchoredPosition().y + wide_shift}, r->sizeDelta());
    };
    // Places a line at y, registers it for the right column and moves y past it, so the calls must
    // come in the order the lines stand on the panel.
    auto line = [&](const char* nm, kit::TextStyle style, float h, Color colour) {
      kit::LabelElement l = kit::Label(panel, "", style).Name(nm);
      l.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kPreviewWidth, h).Pos(0, -y).Wrap().Align(ui::HAlign::Center).Color(colour);
      right(l);
      y += h + sp.s;
      return l.label();
    };
    popup->DescriptionText = line("Description", kit::TextStyle::Body, 84, pal.text);
    popup->DamageText = line("Damage", kit::TextStyle::Number, 40, pal.action);

    // The shard bar toward the next star or mastery step.
    kit::LabelElement label = kit::Label(panel, "", kit::TextStyle::Small).Name("ProgressLabel");
    label.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kPreviewWidth, 34).Pos(0, -y).Align(ui::HAlign::Left).Color(pal.text_muted);
    right(label);
    y += 34;
    kit::ImageElement track = kit::Box(panel, pal.raised, "Track").Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1});
    track.Size(kPreviewWidth, 40).Pos(0, -y);
    kit::ImageElement fill = kit::Box(track, ExoticUi::Green.WithAlpha(0.85f), "Fill").Fill(0).FillAmount(0);
    kit::LabelElement amount = kit::Label(track, "", kit::TextStyle::Small).Name("Amount");
    amount.Fill(0).Align(ui::HAlign::Center).Color(pal.text);
    // The fill and the amount are children of the track, so this one entry moves all three.
    right(track);
    y += 40 + sp.m;
    popup->SourceText = line("Source", kit::TextStyle::Small, 64, pal.text_muted);

    // The offers, in one strip: the pack on sale, or once both are owned the three shard packs.
    // The pack's text keeps to the left of its buy button, with three lines of description at the
    // smallest size a long language may need.
    constexpr float kOfferHeight = 136, kBuyWidth = 180, kPackNameHeight = 40;
    // Across the card run a margin of sp.m, the text, a gap of sp.s, the 180 wide button and
    // another margin of sp.m; the text gets what is left of the 600.
    const float pack_text_w = kPreviewWidth - sp.m - kBuyWidth - sp.m - sp.s;
    const float pack_desc_top = sp.s + kPackNameHeight + 2;
    kit::ImageElement pack = kit::Card(panel, "Pack").Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1});
    pack.Size(kPreviewWidth, kOfferHeight).Pos(0, -y);
    kit::LabelElement pack_name = kit::Label(pack, "", kit::TextStyle::Body).Name("Name");
    pack_name.Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Size(pack_text_w, kPackNameHeight).Pos(sp.m, -sp.s).Color(pal.credits);
    pack_name.Align(ui::HAlign::Left).Wrap(false).AutoSize();
    kit::LabelElement pack_desc = kit::Label(pack, "", kit::TextStyle::Small).Name("Description");
    pack_desc.Anchors({0, 1}, {0, 1}).Pivot({0, 1}).Size(pack_text_w, kOfferHeight - pack_desc_top - sp.xs);
    pack_desc.Pos(sp.m, -pack_desc_top).Wrap().AutoSize().Align(ui::HAlign::Left, ui::VAlign::Top).Color(pal.text_muted);
    kit::ButtonElement pack_buy = kit::Button(pack, "", kit::Accent::Credits).Name("Buy");
    pack_buy.Anchors({1, 0.5f}, {1, 0.5f}).Pivot({1, 0.5f}).Size(kBuyWidth, 72).Pos(-sp.m, 0);
    kit::GroupElement shard_row = kit::Row(panel, sp.s).Name("ShardPacks");
    // The shard packs stand in the very place of the single pack. RefreshPacks shows at most one
    // of the two, so y counts the strip once.
    shard_row.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(kPreviewWidth, kOfferHeight).Pos(0, -y);
    shard_row.ControlSize(false, false).Expand(false, false);
    const float shard_w = (kPreviewWidth - 2 * sp.s) / 3;
    for (int i = 0; i < 3; ++i) {
      kit::ImageElement card = kit::Card(shard_row, "ShardPack" + std::to_string(i)).Size(shard_w, kOfferHeight);
      card.Preferred(shard_w, kOfferHeight);
      kit::LabelElement nm = kit::Label(card, "", kit::TextStyle::Small).Name("Name");
      nm.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-sp.s, 36).Pos(0, -6).Align(ui::HAlign::Center).Color(ExoticUi::Green);
      kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Credits).Name("Buy");
      buy.Anchors({0.5f, 0}, {0.5f, 0}).Pivot({0.5f, 0}).Size(shard_w - 2 * sp.s, 60).Pos(0, sp.s);
      popup->ShardPackNameTexts[static_cast<std::size_t>(i)] = nm.label();
      popup->ShardPackPriceTexts[static_cast<std::size_t>(i)] = buy.caption();
      popup->ShardPackBuyButtons[static_cast<std::size_t>(i)] = buy.button();
    }
    right(pack);
    right(shard_row);
    y += kOfferHeight + sp.m;
    popup->PackRoot = pack.object();
    popup->ShardPacksRoot = shard_row.object();
    popup->PackNameText = pack_name.label();
    popup->PackDescriptionText = pack_desc.label();
    popup->PackPriceText = pack_buy.caption();
    popup->PackBuyButton = pack_buy.button();

    kit::ButtonElement evolve = kit::FooterButton(panel, kit::Accent::Success, "Evolve");
    // The foot holds the offer strip and the evolve button only while they show (FitFoot).
    popup->foot_top_ = y - kOfferHeight - sp.m;
    popup->offer_height_ = kOfferHeight + sp.m;
    popup->evolve_height_ = sp.button_height + sp.l;
    popup->foot_pad_ = sp.l - sp.m;  // the offer strip's own gap below it counts
    popup->wide_shift_ = wide_shift;
    // The button keeps its y in both shapes and only moves across to the left column.
    if (ui::RectTransform* r = evolve.rect()) popup->AddPart(r, {kWideLeftX, r->anchoredPosition().y}, r->sizeDelta());
    // This is the tall panel with its whole foot, the same as foot_top_ + offer_height_ +
    // evolve_height_. FitFoot replaces it with the height the shown parts need.
    const float height = y + sp.button_height + sp.l;
    panel.Size(kWidth, height);
    popup->Panel = panel.rect();
    // Every part sits at a fixed place from the top, so a short portrait screen scales the panel
    // whole; a landscape one takes the two columns (ApplyShape).
    if (gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(root, panel.rect(), {kWidth, height})) {
      fit->MinHeight = height;
      popup->Fit = fit;
    }

    popup->CloseButton = close.button();
    popup->CalendarButton = calendar.button();
    popup->EvolveButton = evolve.button();
    popup->TitleText = title.label();
    popup->WeaponNameText = name.label();
    popup->TimeText = time.label();
    popup->StateText = state.label();
    popup->ProgressLabelText = label.label();
    popup->ProgressAmountText = amount.label();
    popup->ProgressFill = fill.image();
    popup->SingleRoot = single.object();
    popup->SplitRoot = split.object();
    popup->PreviewSingle = single_image;
    if (ui::Label* l = title.label()) Loc::Set(*l, "Popups.Exotic.Title");
    if (ui::Label* c = evolve.caption()) Loc::Set(*c, "Popups.Exotic.Evolve");
    return root;
  };
}

void ExoticWeaponsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { PopupFactory::CloseActivePopup(true, Callback()); });
  if (EvolveButton) kit::Rebind(EvolveButton->onClick, this, [this] { OpenEvolution(); });
  if (CalendarButton)
    kit::Rebind(CalendarButton->onClick, this, [this] {
      // An offer the calendar covered comes again once it closes.
      if (auto* popups = gameui::GamePopupController::Instance())
        popups->Open(ExoticCalendarPopup::Kind, [ref = Ref<ExoticWeaponsPopup>(this)] {
          if (ExoticWeaponsPopup* p = ref.get()) p->OfferEvolution();
        });
    });
  for (int i = 0; i < kStars; ++i)
    if (ui::Button* b = StarButtons[static_cast<std::size_t>(i)].get())
      kit::Rebind(b->onClick, this, [this, i] { SelectStar(i + 1); });
  if (SourceText) Loc::Set(*SourceText, "Popups.Exotic.Source", ExoticSystem::UnlockGalaxy());
  if (PackBuyButton) kit::Rebind(PackBuyButton->onClick, this, [this] { BuyPack(); });
  for (int i = 0; i < 3; ++i)
    if (ui::Button* b = ShardPackBuyButtons[static_cast<std::size_t>(i)].get())
      kit::Rebind(b->onClick, this, [i] { monetisation::OfferElementUI::Buy(ExoticSystem::ShardPackProductId(i)); });
  // The flag keeps a second Init from connecting the signals again, which would run every refresh
  // twice for one change.
  if (!subscribed_) {
    subscribed_ = true;
    ExoticSystem::Changed.Connect(this, [this] { OnChanged(); });
    PlayerData::ExoticPacksChanged.Connect(this, [this] { RefreshPacks(); });
    StoreFront::ProductsReady.Connect(this, [this] { RefreshPacks(); });
  }
  // The offers depend on neither weapon_ nor star_, so they can be filled before ShowWeapon sets
  // both and draws the rest.
  RefreshPacks();
  ExoticSystem::MarkWeekSeen();
  ShowWeapon(ExoticSystem::CurrentWeapon());
}

void ExoticWeaponsPopup::ShowWeapon(AttackKind kind) {
  weapon_ = kind;
  ExoticSystem::MarkStarsSeen(kind);
  // owned_ is the star count last shown, by which OnChanged tells a new star from a mere change in
  // shards. A weapon with no stars still selects star 1, so a locked weapon has a preview and a
  // description.
  owned_ = ExoticSystem::Stars(kind);
  star_ = std::clamp(owned_, 1, kStars);
  RefreshAll();
  OfferEvolution();
}

// A choice the stars have opened is offered a moment after the popup shows it: the shown
// weapon's first, else the first weapon of the rotation with one open.
void ExoticWeaponsPopup::OfferEvolution() {
  // While the evolution popup is open nothing new is scheduled; its closing callback clears the
  // flag and then asks again.
  if (choice_open_) return;
  AttackKind weapon = weapon_;
  std::int32_t tier = ExoticSystem::PendingEvolutionTier(weapon);
  // The loop runs only when the shown weapon has no open choice, and stops at the first weapon
  // that has one. If none has, tier stays negative and no offer is made.
  for (std::size_t i = 0; tier < 0 && i < ExoticSystem::WeaponOrder.size(); ++i) {
    weapon = ExoticSystem::WeaponOrder[i];
    tier = ExoticSystem::PendingEvolutionTier(weapon);
  }
  if (tier < 0) return;
  choice_weapon_ = weapon;
  // Update opens the choice 0.35 seconds from now. Another call before then starts the wait
  // afresh.
  offer_at_ = Time::realtimeSinceStartup() + 0.35f;
}

// The star need not be owned. Selecting it changes only what is shown, and RefreshInfo labels a
// star beyond the owned ones as a preview.
void ExoticWeaponsPopup::SelectStar(std::int32_t star) {
  star_ = std::clamp(star, 1, kStars);
  RefreshAll();
}

// RefreshStars comes before RefreshPreview because it ends in FitFoot, which settles the panel's
// shape; the frame then has its place and size before a stage is made for it.
void ExoticWeaponsPopup::RefreshAll() {
  if (WeaponNameText) Loc::SetText(*WeaponNameText, Loc::WeaponName(weapon_));
  RefreshTime();
  RefreshStars();
  RefreshInfo();
  RefreshProgress();
  RefreshPreview();
}

void ExoticWeaponsPopup::RefreshTime() {
  if (TimeText) Loc::Set(*TimeText, "Common.EndsIn", ExoticUi::TimeLeft(ExoticSystem::SecondsLeftInWeek()));
}

void ExoticWeaponsPopup::RefreshStars() {
  const std::int32_t owned = ExoticSystem::Stars(weapon_);
  for (int i = 0; i < kStars; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ui::Image* img = StarImages[k].get()) img->setColor(i < owned ? ExoticUi::Green : ExoticUi::Dim);
    if (ui::Image* f = StarFrames[k].get()) f->gameObject()->SetActive(i + 1 == star_);
    if (ui::Image* m = EvolutionMarks[k].get()) m->gameObject()->SetActive(ExoticSystem::TierOfStar(i + 1) >= 0);
  }
  // The evolve button waits for a choice the weapon's stars have opened.
  if (EvolveButton) EvolveButton->gameObject()->SetActive(ExoticSystem::PendingEvolutionTier(weapon_) >= 0);
  // This has to follow the evolve button's SetActive, since PanelHeight reads the button's state
  // to decide how much foot to leave.
  FitFoot();
}

float ExoticWeaponsPopup::PanelHeight() const { return PanelHeight(wide_); }

float ExoticWeaponsPopup::PanelHeight(bool wide) const {
  const bool offer = (PackRoot && PackRoot->activeSelf()) || (ShardPacksRoot && ShardPacksRoot->activeSelf());
  const bool evolve = EvolveButton && EvolveButton->gameObject()->activeSelf();
  if (!wide) return foot_top_ + (offer ? offer_height_ : 0) + (evolve ? evolve_height_ : foot_pad_);
  // The evolve button stands under the stars; the right column ends under its last part.
  const float left = wide_left_end_ + (evolve ? evolve_height_ : foot_pad_);
  // The right column's parts were lifted by wide_shift_, so its end comes up by the same amount.
  const float right = foot_top_ - wide_shift_ + (offer ? offer_height_ : 0) + foot_pad_;
  return std::max(left, right);
}

// The tall place is read from the rectangle as it stands, so a part must have its final position
// and size before it is registered. A null rectangle is skipped.
void ExoticWeaponsPopup::AddPart(ui::RectTransform* r, Vec2 wide_pos, Vec2 wide_size) {
  if (r) parts_.push_back({r, r->anchoredPosition(), r->sizeDelta(), wide_pos, wide_size});
}

// Two columns where the room is wider than tall and too short for the one column at full size.
bool ExoticWeaponsPopup::ApplyShape() {
  // Returns true only when the shape has changed, which tells Update that the height must be
  // worked out again. Without registered parts or a measured room the present shape stays; the
  // negated comparisons also turn away a room whose size is not a number.
  auto* own = ui::RectTransform::On(gameObject());
  if (!own || parts_.empty()) return false;
  const Rect room = own->rect();
  if (!(room.width > 1) || !(room.height > 1)) return false;
  const float margin = Fit ? Fit->Margin : 24;
  // With a margin of 24, a room of 1300 by 700 leaves 1252 by 652. It is wide enough for the 1192
  // of two columns and wider than 1.2 times its height (840), so the columns are used if the
  // single one needs more than 652. The test does not look at the present shape, so it cannot flip
  // back and forth in an unchanged room.
  const bool wide = room.width > room.height * 1.2f && room.height - 2 * margin < PanelHeight(false) &&
                    room.width - 2 * margin >= kWideWidth;
  if (wide == wide_) return false;
  wide_ = wide;
  for (const Part& p : parts_) {
    ui::RectTransform* r = p.rect.get();
    if (!r) continue;
    r->setAnchoredPosition(wide ? p.wide_pos : p.tall_pos);
    r->setSizeDelta(wide ? p.wide_size : p.tall_size);
  }
  return true;
}

// The panel ends under its last shown part, so a hidden offer or evolve button leaves no gap.
void ExoticWeaponsPopup::FitFoot() {
  // Until the template has measured the foot there is no height to work from. After that the
  // height is set on every call, whether or not ApplyShape changed anything, because a foot part
  // may have come or gone within the same shape.
  if (foot_top_ <= 0) return;
  ApplyShape();
  const float h = PanelHeight();
  if (gameui::PopupPanelFit* fit = Fit.get()) {
    // Authored and MinHeight are set together before Apply, so the fit works from the new width
    // and height at once.
    fit->Authored = {wide_ ? kWideWidth : kWidth, h};
    fit->MinHeight = h;
    fit->Apply();
  } else if (ui::RectTransform* r = Panel.get()) {
    r->setSizeDelta({r->sizeDelta().x, h});
  }
}

void ExoticWeaponsPopup::RefreshInfo() {
  const std::int32_t tier = ExoticSystem::TierOfStar(star_);
  std::string text;
  // Four cases: the first star describes the weapon itself, a star without an evolution gives the
  // general power text, a chosen evolution shows its name and description, and an open one names
  // both options. The order matters, as Evolution is asked only for a real tier.
  if (star_ <= 1) {
    text = Loc::WeaponDescription(weapon_);
  } else if (tier < 0) {
    text = Loc::Get("Popups.Exotic.StarPower");
  } else if (const std::int32_t chosen = ExoticSystem::Evolution(weapon_, tier); chosen > 0) {
    text = ExoticUi::EvolutionName(weapon_, tier, chosen) + ": " + ExoticUi::EvolutionDescription(weapon_, tier, chosen);
  } else {
    text = Loc::Get("Popups.Exotic.EvolutionChoose", ExoticUi::EvolutionName(weapon_, tier, 1),
                    ExoticUi::EvolutionName(weapon_, tier, 2));
  }
  if (DescriptionText) Loc::SetText(*DescriptionText, text);
  // The damage is that of the selected star, so tapping a star not yet owned shows what it would
  // give.
  if (DamageText) Loc::Set(*DamageText, "Popups.Exotic.Damage", ExoticUi::DamageMultiplier(ExoticSystem::DamageAtStar(star_)));
  const std::int32_t owned = ExoticSystem::Stars(weapon_);
  if (StateText) {
    // With two stars owned, selecting the third shows the preview label and selecting the second
    // hides it. With none owned it reads locked at any star.
    const bool show = owned == 0 || owned < star_;
    StateText->gameObject()->SetActive(show);
    if (show) Loc::Set(*StateText, owned == 0 ? "Popups.Exotic.Locked" : "Popups.Exotic.Preview");
  }
}

void ExoticWeaponsPopup::RefreshProgress() {
  std::int64_t have = 0, need = 0;
  // StepProgress also fills have and need, so it must run before the amount text is made.
  const float fill = ExoticSystem::StepProgress(weapon_, have, need);
  if (ProgressFill) ProgressFill->setFillAmount(std::clamp(fill, 0.0f, 1.0f));
  if (ProgressLabelText) Loc::SetText(*ProgressLabelText, ExoticUi::ProgressLabel(weapon_));
  if (ProgressAmountText) Loc::SetText(*ProgressAmountText, std::to_string(have) + " / " + std::to_string(need));
}

void ExoticWeaponsPopup::ClearPreview() {
  Ref<ExoticPreviewStage> none;
  // The first stage serves the left half and the single view alike. It is cleared with the left
  // image, and the single image is then blanked with an empty reference, as no stage is left to
  // destroy.
  ExoticPreviewStage::Clear(stages_[0], PreviewLeft.get());
  ExoticPreviewStage::Clear(stages_[1], PreviewRight.get());
  ExoticPreviewStage::Clear(none, PreviewSingle.get());
  // Forgetting the key makes the next RefreshPreview spawn stages again even for the same build.
  shown_key_ = -1;
}

ExoticPreviewStage* ExoticWeaponsPopup::Show(ui::RawImage* image, std::int32_t star, std::int32_t evo1,
                                             std::int32_t evo2, int slot) {
  // The slot serves twice: it sets the two simultaneous stages apart in the scene and is the index
  // under which ClearPreview finds them.
  ExoticPreviewStage* stage = ExoticPreviewStage::SpawnInto(image, weapon_, star, evo1, evo2, 1.6f, slot);
  stages_[static_cast<std::size_t>(slot)] = stage;
  return stage;
}

void ExoticWeaponsPopup::RefreshPreview() {
  const ExoticUi::Preview p = ExoticUi::PreviewFor(weapon_, star_);
  // With an unchanged key the running stages stay, so a refresh caused by new shards does not
  // start the shot loop over.
  if (p.key == shown_key_) return;
  ClearPreview();
  // The key is stored after ClearPreview, which resets it; the other way round every refresh would
  // rebuild the preview.
  shown_key_ = p.key;
  if (GameObject* s = SingleRoot.get()) s->SetActive(!p.split);
  if (GameObject* s = SplitRoot.get()) s->SetActive(p.split);
  if (!p.split) {
    Show(PreviewSingle.get(), p.star, p.evo1, p.evo2, 0);
    return;
  }
  ExoticPreviewStage* a = Show(PreviewLeft.get(), p.star, p.left1, p.left2, 0);
  ExoticPreviewStage* b = Show(PreviewRight.get(), p.star, p.right1, p.right2, 1);
  ExoticPreviewStage::Pair(a, b);
  if (LeftOptionText) Loc::SetText(*LeftOptionText, ExoticUi::EvolutionName(weapon_, p.tier, 1));
  if (RightOptionText) Loc::SetText(*RightOptionText, ExoticUi::EvolutionName(weapon_, p.tier, 2));
}

namespace {
// The price label and the purchase both take their product from here, so the pack whose price is
// shown is the one bought.
const char* PackProduct(bool epic) { return epic ? "brasko.epicexoticpack" : "brasko.exoticpack"; }
}  // namespace

void ExoticWeaponsPopup::RefreshPacks() {
  const std::int32_t offered = ExoticSystem::OfferedPack();
  // A negative offer means no single pack, and only then may the shard packs show. Of the other
  // values, 1 is the epic pack and the rest count as the plain one.
  const bool shard_packs = offered < 0 && ExoticSystem::ShardPacksOffered();
  if (GameObject* p = PackRoot.get()) p->SetActive(offered >= 0);
  if (GameObject* p = ShardPacksRoot.get()) p->SetActive(shard_packs);
  // The roots are switched first because PanelHeight measures the foot by which of them is active.
  FitFoot();
  if (offered >= 0) {
    const bool epic = offered == 1;
    if (PackNameText) Loc::Set(*PackNameText, epic ? "UI.Store.EpicExoticPackTitle" : "UI.Store.ExoticPackTitle");
    const std::int64_t shards = ExoticSystem::PackShards(epic);
    std::string desc = Loc::Get("UI.Store.ExoticPackDescription", ExoticUi::Multiplier(ExoticSystem::PackMultiplierOf(epic)));
    if (shards > 0) desc += " " + Loc::Get("UI.Store.ExoticPackShards", shards);
    if (PackDescriptionText) Loc::SetText(*PackDescriptionText, desc);
    if (PackPriceText) monetisation::OfferElementUI::SetPrice(*PackPriceText, PackProduct(epic));
  }
  if (shard_packs) {
    static constexpr const char* kNames[] = {"UI.Store.ShardPackSmall", "UI.Store.ShardPackMedium", "UI.Store.ShardPackLarge"};
    for (int i = 0; i < 3; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (ui::Label* l = ShardPackNameTexts[k].get()) Loc::Set(*l, kNames[i], ExoticSystem::ShardPackShards(i));
      if (ui::Label* l = ShardPackPriceTexts[k].get()) monetisation::OfferElementUI::SetPrice(*l, ExoticSystem::ShardPackProductId(i));
    }
  }
}

// A pack that can no longer be bought says why instead of asking the store.
void ExoticWeaponsPopup::BuyPack() {
  // The offer is asked for again at the press, as it may have changed since the card was drawn.
  // When no pack is left, the refusal is the locked one.
  const std::int32_t offered = ExoticSystem::OfferedPack();
  const bool epic = offered == 1;
  const ExoticRefusal why = offered < 0 ? ExoticRefusal::Locked : ExoticSystem::PackRefusal(epic);
  if (why != ExoticRefusal::None) {
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get(ExoticRefusalKey(why)));
    return;
  }
  monetisation::OfferElementUI::Buy(PackProduct(epic));
}

void ExoticWeaponsPopup::OnChanged() {
  // The offers come first because two of the branches below return early, and they may have
  // changed in any case.
  RefreshPacks();
  if (ExoticSystem::CurrentWeapon() != weapon_) {
    ShowWeapon(ExoticSystem::CurrentWeapon());
    return;
  }
  const std::int32_t s = ExoticSystem::Stars(weapon_);
  if (s != owned_) {
    owned_ = s;
    // A new star moves the selection to it: with stars going from 2 to 3, star 3 is shown even if
    // the player was looking at star 5. When the count is unchanged, the last RefreshAll leaves
    // the selected star alone.
    star_ = std::clamp(s, 1, kStars);
    RefreshAll();
    OfferEvolution();
    return;
  }
  RefreshAll();
}

void ExoticWeaponsPopup::OpenEvolution() { OpenEvolutionOf(weapon_); }

void ExoticWeaponsPopup::OpenEvolutionOf(AttackKind weapon) {
  // The tier is read afresh, since the choice may have been settled between the offer and its
  // opening.
  const std::int32_t tier = ExoticSystem::PendingEvolutionTier(weapon);
  auto* popups = gameui::GamePopupController::Instance();
  if (tier < 0 || !popups) return;
  ClearPreview();
  // Pressing the evolve button before a scheduled offer comes due cancels that offer, so the same
  // choice does not open twice.
  offer_at_ = -1;
  choice_open_ = true;
  popups->Open(ExoticEvolutionPopup::Kind, [this, weapon, tier] {
    choice_open_ = false;
    // The selection goes to the star of the tier just handled, so the description and preview show
    // that evolution. A choice made for another weapon leaves the selection where it was.
    if (weapon == weapon_) star_ = std::clamp(ExoticSystem::EvolutionStar(tier), 1, kStars);
    RefreshAll();
    OfferEvolution();  // a second open tier comes next
  }, false, gameui::HandOver(weapon, std::int32_t{tier}));
}

void ExoticWeaponsPopup::Update() {
  // A turned or resized screen: the columns follow.
  if (ApplyShape()) FitFoot();
  const float now = Time::realtimeSinceStartup();
  if (offer_at_ >= 0 && now >= offer_at_) {
    // The time is cleared before the checks, so an offer is tried once and not on every frame. One
    // that came due under the calendar is scheduled again by the calendar's closing callback.
    offer_at_ = -1;
    // Only while this popup is the one on top (a calendar or a warning over it waits).
    const auto* popups = gameui::GamePopupController::Instance();
    if (!hidden() && popups && popups->ActivePopup() == this) OpenEvolutionOf(choice_weapon_);
  }
  if (now < next_tick_) return;
  // The countdown text is renewed about once a second, as building it every frame would gain
  // nothing.
  next_tick_ = now + 1;
  RefreshTime();
}

// The stages stand in the scene far from the popup and are not parts of its panel, so they are
// ended here by hand; otherwise they would go on firing for images that are gone.
void ExoticWeaponsPopup::OnDestroy() { ClearPreview(); }

const gameui::PopupKind ExoticWeaponsPopup::Kind{"ExoticWeaponsPopup", {.order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::exotic
