/*
 * Shows the boost model's state on a HUD card and turns taps into ads. Build makes the parts and
 * wires them; after that Update asks the model each frame what to show, while boost and mode
 * changes go through Refresh, which also renews the title. Redraw remembers the layout and the
 * second it last drew, so the roots and the countdown text are touched only on a change. A tap
 * leads to the ladder's confirmation or to an ordinary ad, as the model decides.
 */
#include "game/monetisation/views/boost_ad_button_ui.h"

#include <cmath>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/hud/run_layout.h"

namespace orv::monetisation {

namespace kit = ui::kit;

BoostAdButtonUI* BoostAdButtonUI::Build(GameObject* parent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  const kit::Spacing& sp = th.spacing;
  kit::ImageElement card = kit::Card(parent, "BoostAdButton").Size(224, 112);
  card.Raycast(true);
  auto* button = card.object()->AddComponent<ui::Button>();
  // Inset by 4 on each side, the overlay covers 216 x 104 of the 224 x 112 card. It takes no
  // raycasts, so the card stays the tap target.
  kit::ImageElement fill = kit::Image(card, th.ButtonSprite(), pal.success.WithAlpha(0.3f), "Fill").Fill(ui::Padding{4, 4, 4, 4});
  fill.Raycast(false);
  if (ui::Image* img = fill.image()) {
    img->setType(ui::ImageType::Filled);
    img->setFillMethod(ui::FillMethod::Horizontal);
    img->setFillAmount(0);
  }
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Title");
  // Under anchors stretched across the card the negative width is an inset: the title is 2 * xs
  // narrower than the card, half of that on each side.
  title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xs, 48).Pos(0, -sp.xs).Align(ui::HAlign::Center).AutoSize();
  title.Color(pal.success);
  // This root and the two below fill the same card and put their labels on the same bottom strip,
  // so they would overlap if shown together; Redraw keeps at most one active.
  kit::Element normal = kit::Rect(card, "Normal").Fill(0);
  kit::LabelElement added = kit::Label(normal, "", kit::TextStyle::Small).Name("AddedMinutes");
  added.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.xs, 44).Pos(0, sp.xs).Align(ui::HAlign::Center).AutoSize();
  kit::Element remaining = kit::Rect(card, "Remaining").Fill(0);
  kit::LabelElement left = kit::Label(remaining, "", kit::TextStyle::Number).Name("TimeLeft");
  left.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.xs, 44).Pos(0, sp.xs).Align(ui::HAlign::Center).AutoSize();
  kit::Element no_ads = kit::Rect(card, "NoAds").Fill(0);
  kit::LabelElement permanent = kit::Label(no_ads, "", kit::TextStyle::Small).Name("Permanent");
  permanent.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.xs, 44).Pos(0, sp.xs).Align(ui::HAlign::Center).AutoSize();
  permanent.Color(pal.text_muted);
  auto* ui = card.object()->AddComponent<BoostAdButtonUI>();
  ui->Button = button;
  ui->FillOverlay = fill.image();
  ui->NormalRoot = normal.object();
  ui->RemainingRoot = remaining.object();
  ui->NoAdsRoot = no_ads.object();
  ui->TitleText = title.label();
  ui->AddedMinutesText = added.label();
  ui->RemainingText = left.label();
  ui->NoAdsText = permanent.label();
  ui->Awake();  // the parts exist only now
  return ui;
}

BoostAdButtonUI* BoostAdButtonUI::BuildOnHud(GameObject* hud) {
  BoostAdButtonUI* b = Build(hud);
  if (auto* r = b->gameObject()->GetComponent<ui::RectTransform>()) {
    // Anchors and pivot share the top right corner, so side_pos is the offset from the HUD's
    // corner to the button's own.
    r->setAnchorMin({1, 1});
    r->setAnchorMax({1, 1});
    r->setPivot({1, 1});
    // Where the run's layout puts the side widget on this canvas (the gameplay scene keeps it
    // there as the canvas changes).
    const auto* canvas = ui::RectTransform::On(hud);
    const Rect area = canvas ? canvas->rect() : Rect{};
    // Each side falls back by itself when the canvas is absent or has no size yet: a 1080 x 0 rect
    // is laid out as 1080 x 1280.
    r->setAnchoredPosition(gameui::LayOutRun({area.width > 0 ? area.width : 720, area.height > 0 ? area.height : 1280}, 0, true).side_pos);
  }
  return b;
}

// Does nothing while Button is unset, so Build calls it again once the parts are assigned.
void BoostAdButtonUI::Awake() {
  if (!Button) return;
  kit::Rebind(Button->onClick, this, [this] { OnTap(); });
  if (AddedMinutesText)
    Loc::Set(*AddedMinutesText, "UI.BoostAd.AddedMinutes", kit::SpriteTag(kIconPlay) + " +",
             std::to_string(Model.add_seconds_per_ad / 60));
  if (NoAdsText) Loc::Set(*NoAdsText, "UI.BoostAd.Permanent", Model.SpeedLabel());
  ApplyTitle();
}

void BoostAdButtonUI::OnEnable() {
  Listen(PlayerData::BoostChanged, [this] { Refresh(); });
  Listen(AdRoasMode::Changed, [this] { Refresh(); });
  // The boost or the mode may have changed before the button was listening, so the first state is
  // read here.
  Refresh();
}

void BoostAdButtonUI::Refresh() {
  ApplyTitle();
  last_layout_ = -1;  // redraw the roots
  Redraw(PlayerData::BoostSecondsRemainingFor(Model.Source()));
}

void BoostAdButtonUI::ApplyTitle() {
  const std::string title = AdRoasMode::IsActive()
                                ? Loc::Get(Model.event ? Model.event->title : "UI.BoostAd.CreditTitle",
                                           AdRoasMode::FormatMult(Model.Ladder().Current()))
                                : Loc::Get("UI.BoostAd.Title", Model.SpeedLabel());
  // The finished string is compared, so a new rung, speed or language all count as a change.
  // Without a label nothing is remembered, and a label set later still gets its title.
  if (title == last_title_ || !TitleText) return;
  last_title_ = title;
  Loc::SetText(*TitleText, title);
}

void BoostAdButtonUI::Update() { Redraw(PlayerData::BoostSecondsRemainingFor(Model.Source())); }

void BoostAdButtonUI::Redraw(float remaining) {
  const auto s = Model.Evaluate(remaining, PlayerData::HasNoAds(), AdRoasMode::IsActive());
  if (Button) Button->setInteractable(s.interactable);
  if (FillOverlay) FillOverlay->setFillAmount(s.fill);
  const auto layout = static_cast<std::int32_t>(s.layout);
  if (layout != last_layout_) {
    last_layout_ = layout;
    // Forgetting the second makes the countdown text be written when its root comes back, even if
    // the same second was shown before.
    last_sec_shown_ = -1;
    if (NormalRoot) NormalRoot->SetActive(s.layout == BoostAdButton::Layout::Normal);
    if (RemainingRoot) RemainingRoot->SetActive(s.layout == BoostAdButton::Layout::Remaining);
    if (NoAdsRoot) NoAdsRoot->SetActive(s.layout == BoostAdButton::Layout::NoAds);
  }
  if (s.layout != BoostAdButton::Layout::Remaining || !RemainingText) return;
  // Rounding up gives one text write a second: 749.8 and 749.1 both give 750, and the next write
  // comes when 749.0 is reached.
  const auto secs = static_cast<std::int32_t>(std::ceil(remaining));
  if (secs == last_sec_shown_) return;
  last_sec_shown_ = secs;
  Loc::SetText(*RemainingText, kit::SpriteTag(kIconClock) + " " + GameUtilities::FormatBoostTime(remaining));
}

void BoostAdButtonUI::OnTap() {
  // The time left and both modes are read once, so the second question to the model below is asked
  // about the same state as the first.
  const float r = PlayerData::BoostSecondsRemainingFor(Model.Source());
  const bool no_ads = PlayerData::HasNoAds(), ad_roas = AdRoasMode::IsActive();
  auto tap = Model.OnTap(r, no_ads, ad_roas, AnyPopupOpen && AnyPopupOpen());
  if (tap == BoostAdButton::Tap::OpenLadderPopup) {
    // The callback owns a copy of the model, so the reward can still be granted if the button is
    // gone by the time the ad ends.
    const BoostAdButton model = Model;
    if (OpenLadderPopup &&
        OpenLadderPopup(Model.LadderKind(),
                        [model](float earned) { model.GrantLadder(earned); }))
      return;
    // Reached when the opener is unset or returns false. The model is asked again with no popup
    // reported open and its last argument true, and an ad is requested only if it now answers
    // ShowRewarded.
    tap = Model.OnTap(r, no_ads, ad_roas, false, true);
  }
  if (tap == BoostAdButton::Tap::ShowRewarded) Model.RequestOrdinaryAd();
}

}  // namespace orv::monetisation
