/*
 * Shows the lobby by building a small view from the event system and the ad's state, then writing
 * it into the widgets that Build made. GatesLobbyViewOf decides the captions and which buttons
 * answer; Refresh applies them on the system's and the economy's signals, after taps and ad
 * callbacks, and once a second for the countdown. Update also compares the canvas size and the HUD
 * buttons' edge with the last layout and calls Lay when one differs. The start button spends a
 * token through TryStartRun or, with none left in a current run, goes to TakeFreeToken. A pending
 * ad blocks all four buttons, in the view and again in their click handlers.
 */
#include "game/events/gates/screens/gates_lobby_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "game/events/gates/gates_ads.h"
#include "game/state/player_data.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "game/events/gates/screens/gates_screens.h"
#include "game/localization/localization.h"
#include "game/ui/rect_place.h"

namespace orv::gates {
namespace {

namespace kit = ui::kit;


// Refresh runs at least once a second, so unchanged text is left alone. A null label is skipped.
void SetText(ui::Label* l, const std::string& text) {
  if (l && l->text() != text) Loc::SetText(*l, text);
}

}  // namespace

// Keeps no state between calls, so a caller that needs just offers_ad may leave out the ad state:
// that field depends on the system alone.
GatesLobbyView GatesLobbyViewOf(events::GatesEventSystem& system, const GatesAdState& ad) {
  GatesLobbyView v;
  v.free = !ad.pending;
  v.level = Loc::Get("Events.Gates.Level", system.NextLevel());
  // Zero stands for "no countdown": without a current run next_token stays empty and Refresh hides
  // the timer line.
  const std::int64_t next = system.HasCurrentRun() ? system.economy().SecondsToNext() : 0;
  if (next > 0)
    v.next_token = Loc::Get("Events.Gates.Lobby.NextToken", Loc::Duration(static_cast<double>(next), 3, false, true));
  v.offers_ad = system.HasCurrentRun() && system.Tokens() <= 0;
  // With a token in stock the ad's readiness does not matter, and ad_mark keeps its default of
  // false.
  if (!v.offers_ad) {
    const std::int32_t max = system.economy().Pool().MaxTokens();
    v.start = Loc::Get("Events.Gates.Lobby.Start") + "\n" + Loc::Get("Events.Gates.Lobby.Tokens", system.Tokens(), max);
    v.can_start = system.CanPlay() && v.free;
    return v;
  }
  const std::int32_t left = system.economy().AdsLeftToday();
  v.ad_mark = !ad.no_ads;
  v.start = Loc::Get("Events.Gates.Lobby.FreeToken", left, system.economy().Pool().DailyAdLimit);
  // The offer stays readable while it cannot be taken. With 2 ads left and none loaded, the
  // caption still shows the 2 but the button is off; a no-ads owner could take it at once. With 0
  // left it is off for both.
  v.can_start = v.free && left >= 1 && (ad.no_ads || ad.loaded);
  return v;
}

// All sizes are shares of the width, measured from the bar's centre. For 1000: the exit is centred
// at -390 and 180 wide, so it ends at -300; the start is at -122 and 320 wide, ending at 38; the
// shop is at 390 and begins at 300; the upgrades get the space between, centred at 169 and 226
// wide.
GatesBarLayout GatesLayBar(float width) {
  // Keeps the shares positive for a canvas that has no width yet.
  const float w = std::max(width, 1.0f);
  const float edge = 0.02f * w, gap = 0.018f * w;
  GatesBarLayout l;
  l.exit = {-w / 2 + edge + 0.09f * w, 0.18f * w};
  const float exit_right = l.exit.x + l.exit.width / 2;
  l.start = {exit_right + gap + 0.16f * w, 0.32f * w};
  // The shop is the exit's mirror image; the upgrades sit midway between the start and the shop.
  l.shop = {-l.exit.x, l.exit.width};
  const float start_right = l.start.x + l.start.width / 2, shop_left = l.shop.x - l.shop.width / 2;
  // The upgrades take what is left after a gap on both sides, so widening the exit or the start
  // narrows this button; the floor of 0 keeps the width from going negative.
  l.upgrades = {(start_right + shop_left) / 2, std::max(0.0f, shop_left - start_right - 2 * gap)};
  return l;
}

// Also grants the token after a watched ad. The run and the day's limit are checked here again,
// because either may have changed while the ad was showing.
bool GatesTakeFreeTokenWithoutAd(events::GatesEventSystem& system) {
  if (!system.HasCurrentRun() || system.economy().AdsLeftToday() < 1) return false;
  system.economy().GrantAdTokens();
  return true;
}

// The switch names each refusal without a default; the return after it covers a value outside the
// enumerators.
std::string GatesRefusalText(const events::GatesStart& start) {
  using R = events::GatesStartRefusal;
  switch (start.refusal) {
    case R::TooLate: return start.Text();
    case R::NoToken: return Loc::Get("Events.Gates.Lobby.NoTokens");
    case R::CannotPlay: return Loc::Get("Events.Gates.Lobby.CannotPlay");
    case R::None:
    case R::NotInside:
    case R::Busy: return {};
  }
  return {};
}

GatesLobbyUI* GatesLobbyUI::Build(Transform* root, events::GatesEventSystem* system) {
  if (!root || !system) return nullptr;
  const kit::Theme& t = kit::Theme::Current();
  GameObject* go = kit::Rect(root, "GatesLobby").Fill().object();
  // The object is inactive while it is being built, so that OnEnable finds system_ and the widgets
  // in place. OnEnable returns without connecting its signals when system_ is null.
  go->SetActive(false);
  auto* ui = go->AddComponent<GatesLobbyUI>();
  ui->system_ = system;

  ui->root_ = ui::RectTransform::On(go);
  auto head = kit::Panel(go, "Header").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-24, 190).Pos(0, -8);
  ui->header_ = head.rect();
  ui->title_ = kit::Label(head, Loc::Get("Events.Gates.Title"), kit::TextStyle::Title).Anchors({0, 1}, {1, 1})
                   .Pivot({0.5f, 1}).Size(-32, 56).Pos(0, -12).FontSize(44).label();
  ui->level_ = kit::Label(head, "", kit::TextStyle::Title).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-32, 52)
                   .Pos(0, -74).FontSize(38).Color(t.palette.action).label();
  ui->tokens_timer_ = kit::Label(head, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-32, 40)
                          .Pos(0, -132).Align(ui::HAlign::Center).label();
  ui->refusal_line_ = kit::Label(go, "", kit::TextStyle::Body).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-48, 80)
                          .Pos(0, 150).Color(t.palette.warning).Wrap().label();
  ui->refusal_rect_ = ui::RectTransform::On(ui->refusal_line_->gameObject());

  // The bottom bar: exit, start, upgrades and shop, placed by Lay.
  auto bar = kit::Panel(go, "TabBar").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 124).Pos(0, 12);
  ui->bar_ = bar.rect();
  kit::ButtonElement start = kit::Button(bar, "", kit::Accent::Action).Name("StartButton");
  start.Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f}).Size(220, 100).Pos(0, 0);
  // The click handlers hold a plain pointer to the lobby; the buttons sit under the lobby's own
  // object.
  start.OnClick([ui] { ui->OnStartClicked(); });
  ui->start_ = start.button();
  ui->start_rect_ = start.rect();
  ui->start_caption_ = start.caption();
  // The ad mark in the caption's colour: the icon sheet's own cyan would vanish on the button.
  kit::ImageElement mark = kit::Icon(start, kIconPlay, 40).Name("AdMark").Anchor({0, 0.5f}).Pos(14, 0);
  if (ui::Image* img = mark.image(); img && ui->start_caption_) img->setColor(ui->start_caption_->color());
  ui->ad_mark_ = mark.object();
  // Starts hidden, as ad_mark does in a default view; Refresh changes the caption's padding just
  // when this state flips.
  mark.object()->SetActive(false);
  kit::ButtonElement exit = kit::Button(bar, Loc::Get("Events.Gates.Exit"), kit::Accent::Warning, kit::ButtonKind::Secondary)
                                .Name("ExitButton");
  exit.Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f}).Size(120, 88).Pos(0, 0);
  // Leaving is refused while an ad is pending, even if the button has not been redrawn as disabled
  // yet.
  exit.OnClick([ui, system] {
    if (!ui->AdState().pending) system->Leave();
  });
  ui->exit_ = exit.button();
  ui->exit_rect_ = exit.rect();
  kit::ButtonElement shop = kit::Button(bar, Loc::Get("Events.Gates.Shop.Button"), kit::Accent::Gems, kit::ButtonKind::Secondary)
                                .Name("ShopButton");
  shop.Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f}).Size(120, 88).Pos(0, 0);
  shop.OnClick([ui] {
    if (!ui->AdState().pending) OpenGatesShop();
  });
  ui->shop_ = shop.button();
  ui->shop_rect_ = shop.rect();
  kit::ButtonElement upgrades = kit::Button(bar, Loc::Get("Events.Gates.Upgrades.Button"), kit::Accent::Action,
                                            kit::ButtonKind::Secondary)
                                    .Name("UpgradesButton");
  upgrades.Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f}).Size(160, 88).Pos(0, 0);
  // This button's width is whatever GatesLayBar has left over, so its caption stays on one line
  // and shrinks to fit.
  if (ui::Label* c = upgrades.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
  upgrades.OnClick([ui] {
    if (!ui->AdState().pending) OpenGatesUpgrades();
  });
  ui->upgrades_ = upgrades.button();
  ui->upgrades_rect_ = upgrades.rect();
  go->SetActive(true);
  return ui;
}

// ad_ is null until the first ad is asked for, which counts as not pending.
GatesAdState GatesLobbyUI::AdState() const {
  return {.no_ads = PlayerData::HasNoAds(), .loaded = ads::RewardedAds::IsRewardedVideoLoaded(),
          .pending = ad_ && ad_->Pending()};
}

// May be called at any time and as often as needed: it reads everything anew, and each widget is
// skipped if it is gone.
void GatesLobbyUI::Refresh() {
  if (!system_) return;
  const GatesLobbyView v = GatesLobbyViewOf(*system_, AdState());
  if (ui::Button* b = exit_.get()) b->setInteractable(v.free);
  if (ui::Button* b = shop_.get()) b->setInteractable(v.free);
  if (ui::Button* b = upgrades_.get()) b->setInteractable(v.free);
  SetText(level_.get(), v.level);
  SetText(start_caption_.get(), v.start);
  if (GameObject* mark = ad_mark_.get(); mark && mark->activeSelf() != v.ad_mark) {
    mark->SetActive(v.ad_mark);
    // The caption makes room for the mark beside it.
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    if (ui::Label* c = start_caption_.get())
      kit::Element(c->gameObject()).Fill(ui::Padding{v.ad_mark ? 58.0f : sp.s, sp.s, sp.xs, sp.xs});
  }
  if (ui::Label* l = tokens_timer_.get()) {
    SetText(l, v.next_token);
    l->gameObject()->SetActive(!v.next_token.empty());
  }
  if (ui::Button* b = start_.get()) b->setInteractable(v.can_start);
  // A refusal is told until the next tap on start.
  if (ui::Label* l = refusal_line_.get()) {
    SetText(l, refusal_);
    l->gameObject()->SetActive(!refusal_.empty());
  }
}

// Pending is checked first, so a second tap cannot start a run or another ad behind the one
// showing. The stock is read at the tap and not taken from the last drawn caption, which may be up
// to a second old.
void GatesLobbyUI::OnStartClicked() {
  if (!system_ || AdState().pending) return;
  if (GatesLobbyViewOf(*system_).offers_ad) return TakeFreeToken();
  const events::GatesStart started = system_->TryStartRun();
  // A successful start gives an empty text, which also clears the line of an earlier refusal.
  refusal_ = GatesRefusalText(started);
  Refresh();
}

// With no token left the start button offers one for a rewarded ad (at once for a no-ads owner).
void GatesLobbyUI::TakeFreeToken() {
  // The reward callback captures this pointer instead of reading system_, since it may run when
  // the lobby no longer exists.
  events::GatesEventSystem* system = system_;
  if (system->economy().AdsLeftToday() < 1) return;
  refusal_.clear();
  if (PlayerData::HasNoAds()) {
    GatesTakeFreeTokenWithoutAd(*system);
    return Refresh();
  }
  if (!ad_) ad_ = std::make_unique<ads::RewardedAdFlow>(events::gates::kTokensAd);
  // A Ref and not a plain this, so both callbacks can tell whether the lobby still stands before
  // redrawing it.
  Ref<GatesLobbyUI> self(this);
  const bool started = ad_->TryStart(
      [self, system] {
        // The reward may arrive after the lobby is gone; the token is the run's all the same.
        GatesTakeFreeTokenWithoutAd(*system);
        if (GatesLobbyUI* l = self.get()) l->Refresh();
      },
      [self] {
        if (GatesLobbyUI* l = self.get()) l->Refresh();
      });
  // Redraws at once so the buttons go off while the ad is pending, without waiting for the next
  // second.
  if (started) Refresh();
}

// The Refresh after connecting catches up with changes made while the lobby was disabled.
void GatesLobbyUI::OnEnable() {
  if (!system_) return;
  changed_ = system_->StateChanged.Connect([this] { Refresh(); });
  tokens_changed_ = system_->economy().Changed.Connect([this] { Refresh(); });
  Refresh();
}

// Both signals capture this, so they are cut here and connected again by OnEnable.
void GatesLobbyUI::OnDisable() {
  changed_.Disconnect();
  tokens_changed_.Disconnect();
  if (ad_) ad_->Dispose();
}

void GatesLobbyUI::OnDestroy() {
  if (ad_) ad_->Dispose();
}

// Must record every value that Update compares (orientation, width, header edge); one left out
// would make Update lay out again each frame.
void GatesLobbyUI::Lay(bool wide, float root_width) {
  laid_ = wide ? 1 : 0;
  constexpr auto place = &gameui::PlaceRect;
  constexpr float kSide = 440, kBar = 640, kShipRoom = 80;
  float bar_width = root_width - 24;
  // On a canvas 1200 wide: 600 - 80 - 12 = 508. With the 12 margin the bar begins at 680, 80 right
  // of the middle. Below 1064 the minimum of 440 wins and the bar comes nearer the middle.
  if (wide) {
    // The bar stops short of the middle, where the army waits at the field's foot.
    bar_width = std::clamp(root_width / 2 - kShipRoom - 12, kSide, kBar);
    place(header_.get(), {0, 1}, {0, 1}, {0, 1}, {kSide, 190}, {12, -8});
    place(bar_.get(), {1, 0}, {1, 0}, {1, 0}, {bar_width, 124}, {-12, 12});
    place(refusal_rect_.get(), {1, 0}, {1, 0}, {1, 0}, {bar_width, 80}, {-12, 150});
  } else {
    // Right of the game's HUD buttons in the corner, so neither stands over the playfield.
    const float scale = root_ ? root_->transform()->lossyScale().x : 1;
    // The HUD's edge comes in screen pixels and is divided by the canvas scale. 200 pixels at
    // scale 2 give 100 + 12 = 112; the header then runs from 112 to 12 short of the right edge.
    // Without HUD buttons, or with a zero scale, the margin is 12.
    const float left = header_left_pixels_ > 0 && scale > 0 ? std::max(12.0f, header_left_pixels_ / scale + 12) : 12.0f;
    place(header_.get(), {0, 1}, {1, 1}, {1, 1}, {-(left + 12), 190}, {-12, -8});
    place(bar_.get(), {0, 0}, {1, 0}, {0.5f, 0}, {-24, 124}, {0, 12});
    place(refusal_rect_.get(), {0, 0}, {1, 0}, {0.5f, 0}, {-48, 80}, {0, 150});
  }
  laid_width_ = root_width;
  laid_header_left_ = header_left_pixels_;
  const GatesBarLayout l = GatesLayBar(bar_width);
  auto slot = [&](ui::RectTransform* r, const GatesBarSlot& s, float h) {
    place(r, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {s.width, h}, {s.x, 0});
  };
  slot(exit_rect_.get(), l.exit, 88);
  slot(start_rect_.get(), l.start, 100);
  slot(upgrades_rect_.get(), l.upgrades, 88);
  slot(shop_rect_.get(), l.shop, 88);
}

// The layout is checked each frame, before the once-a-second return, so a rotation or a moved HUD
// column shows at once. The initial -1 values force the first Lay. Unscaled time keeps the
// countdown going when the game's time scale is zero.
void GatesLobbyUI::Update() {
  if (ui::RectTransform* r = root_.get()) {
    const Vec2 size = r->size();
    // A square canvas counts as portrait.
    const bool wide = size.x > size.y;
    if (laid_ != (wide ? 1 : 0) || laid_width_ != size.x || laid_header_left_ != header_left_pixels_) Lay(wide, size.x);
  }
  // The free token's ad button follows the ad the frame it loads or goes.
  const bool ad_changed = ad_watch_.Changed(PlayerData::HasNoAds(), ads::RewardedAds::IsRewardedVideoLoaded());
  // The token timer counts down by the second.
  const double now = Time::unscaledTimeAsDouble();
  if (now < next_refresh_ && !ad_changed) return;
  next_refresh_ = now + 1;
  Refresh();
}

}  // namespace orv::gates
