/*
 * Puts the flying rewarded-ad tag over the asteroid field and pays what it grants. The shared
 * RewardedAdPickup decides when the tag appears and how it moves; Build hands it a set of
 * callbacks that answer its questions about the session, the field and the screen. Broken cells,
 * taps and frames are passed to the pickup, and Apply then copies its state onto the tag's
 * transforms. The field pointer follows the session's FieldBuilt signal, so callbacks answer with
 * an empty value while no field is bound.
 */
#include "game/events/asteroid/views/asteroid_rewarded_ad_offer_ui.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/events.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_session.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"
#include "game/run/player_ship.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

namespace kit = ui::kit;
using monetisation::OfferChannel;
using monetisation::OfferReward;
using monetisation::OfferRewardKind;
using monetisation::RewardedAdPickup;

namespace {

constexpr float kTagSize = 84;

// Queued popups count as busy too, not just the one on screen. With no popup controller nothing is
// busy.
bool PopupsBusy() {
  auto* p = gameui::GamePopupController::Instance();
  return p && (p->IsPopupActive() || p->IsPopupShowing() || !p->queue().empty());
}

}  // namespace

// Amounts of zero or less pay nothing, and reward kinds other than the event's gems and credits
// are ignored.
void AsteroidRewardedAdOfferUI::Pay(AsteroidEvent& event, const OfferReward& reward, bool inside) {
  switch (reward.Kind) {
    case OfferRewardKind::AsteroidGems:
      if (reward.Gems > 0) event.run().gems.AwardDirect(reward.Gems, "ad_reward");
      break;
    case OfferRewardKind::AsteroidCredits:
      // ACR of a run the player has left is not paid; the claim still counted.
      if (inside && reward.Credits > BigDouble(0))
        monetisation::IncomeWindow::PayUncounted([&] { event.run().economy.AwardAcr(reward.Credits); });
      break;
    default: break;
  }
}

// Builds two nested objects: FlyRoot takes the position, scale and rotation, and Bob inside it
// takes the small vertical offset. Keeping them apart lets Apply set each motion without mixing
// the two.
AsteroidRewardedAdOfferUI* AsteroidRewardedAdOfferUI::Build(kit::Parent parent, AsteroidEvent& event,
                                                            AsteroidSession* session, double now) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  kit::Element root = kit::Rect(parent, "AsteroidRewardedAdOffer").Fill();
  auto* ui = root.object()->AddComponent<AsteroidRewardedAdOfferUI>();
  ui->event_ = &event;
  ui->session_ = session;
  ui->rect_ = root.rect();
  GameObject* fly = ui::CreateUiObject("FlyRoot", root.transform());
  kit::Element(fly).Anchor({0.5f, 0.5f}).Size(kTagSize, kTagSize);
  GameObject* bob = ui::CreateUiObject("Bob", fly->transform());
  kit::Element(bob).Fill(0);
  // The event gem's crystal on the tag, with the ad mark under it.
  kit::ButtonElement tag = kit::Button(bob, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("OfferButton").Fill(0);
  kit::Icon(tag, kIconCrystal, 52).Name("Glyph");
  auto mark = kit::Image(tag, th.PillSprite(), pal.backdrop.WithAlpha(0.9f), "Ad").Anchor({0.5f, 0}).Size(60, 26).Pos(0, -6);
  kit::Label(mark, "AD", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.credits);
  ui->fly_ = ui::RectTransform::On(fly);
  ui->bob_ = ui::RectTransform::On(bob);
  // The callbacks below hold this reference and test it before use, because the button and the
  // pickup keep them beyond this call.
  Ref<AsteroidRewardedAdOfferUI> self(ui);
  tag.OnClick([self] {
    if (self) self->OnOfferClicked();
  });
  // The tag starts hidden; Apply shows it once the pickup is active.
  fly->SetActive(false);

  ui->config_ = monetisation::ActiveRewardedAdOfferConfig();
  RewardedAdPickup::Services s;
  // GamePaused is an optional hook, and when it is unset the game counts as not paused. A
  // component without a session is not playable.
  s.playable = [self] {
    return self && self->session_ && monetisation::AdRoasMode::IsActive() &&
           !(run::PlayerShip::GamePaused && run::PlayerShip::GamePaused());
  };
  s.main_screen_covered = [] { return false; };  // the event has no pages over its field
  s.popups_busy = &PopupsBusy;
  // The limit is copied into the callback, so that one needs no reference to the component.
  const std::int32_t limit = ui->config_.DailyLimit;
  s.daily_remaining = [limit] { return monetisation::RewardedOfferState::Remaining(OfferChannel::Asteroid, limit); };
  s.cell_layout = [self](int x, int y) -> std::optional<Vec2> {
    if (!self || !self->field_) return std::nullopt;
    const Vec2 w = self->field_->CellToWorld(x, y);
    return self->WorldToLayout({w.x, w.y, 0});
  };
  // The fleet can be empty, so the first ship is read only after that check; its flat position is
  // placed at z 0.
  s.ship_world = [self]() -> std::optional<Vec3> {
    if (!self || !self->session_ || self->session_->Fleet().Ships().empty()) return std::nullopt;
    const Vec2 p = self->session_->Fleet().Ships().front()->Position();
    return Vec3{p.x, p.y, 0};
  };
  s.world_layout = [self](Vec3 w) -> std::optional<Vec2> { return self ? self->WorldToLayout(w) : std::nullopt; };
  s.cell_size = [self] { return self && self->field_ ? 1.0f : 0.0f; };  // one world unit per cell
  ui->pickup_ = std::make_unique<RewardedAdPickup>(std::move(s), ui->config_, OfferChannel::Asteroid);
  ui->pickup_->Init(now);
  // The pickup is initialised and told of the entry with the same time, so both start from one
  // moment.
  ui->pickup_->EnteredEvent(now);
  const auto* me = static_cast<const Object*>(ui);
  // Income is recorded as it is awarded, with the real time, so the pickup can price a reward from
  // recent earnings. The bare pointer is held only until OnDestroy disconnects the link.
  ui->links_.push_back(event.run().AcrAwarded.Connect(me, [ui](const BigDouble& acr) {
    if (ui->pickup_) ui->pickup_->Income().Record(Time::realtimeSinceStartup(), acr);
  }));
  if (session) {
    ui->links_.push_back(session->FieldBuilt.Connect(me, [ui](AsteroidField& f) { ui->BindField(&f); }));
    // A field built before the link was made will not raise the signal again, so the current one
    // is bound directly.
    ui->BindField(session->Field());
  }
  return ui;
}

// The old grid's link is dropped first, so cells broken there no longer reach the pickup. A null
// field just leaves the component unbound.
void AsteroidRewardedAdOfferUI::BindField(AsteroidField* field) {
  grid_link_.Disconnect();
  field_ = field;
  if (field)
    grid_link_ = field->Grid().CellDestroyed.Connect(static_cast<const Object*>(this),
                                                     [this](int x, int y, double, BlockKind) { OnCellDestroyed(x, y); });
}

std::optional<Vec2> AsteroidRewardedAdOfferUI::WorldToLayout(Vec3 world) const {
  Camera* cam = Camera::Main();
  if (!cam || !rect_) return std::nullopt;
  const Vec3 screen = cam->WorldToScreenPoint(world);
  // A negative depth means the point lies behind the camera, where its projection would give a
  // misleading place on the screen.
  if (screen.z < 0) return std::nullopt;
  Vec2 local;
  // The HUD canvas draws as a screen overlay: no camera for its side of the conversion.
  if (!ui::ScreenPointToLocalPointInRectangle(rect_.get(), {screen.x, screen.y}, nullptr, &local)) return std::nullopt;
  return local;
}

void AsteroidRewardedAdOfferUI::OnCellDestroyed(int x, int y) {
  // The pickup is asked whether it is armed before any projection is done, so cells broken while
  // it is not armed cost almost nothing.
  if (!pickup_ || !field_ || !pickup_->armed()) return;
  Camera* cam = Camera::Main();
  if (!cam) return;
  const Vec2 w = field_->CellToWorld(x, y);
  const Vec3 screen = cam->WorldToScreenPoint({w.x, w.y, 0});
  const Vec2 size{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
  // When the pickup reports a change, the tag is updated at once rather than at the next Update.
  if (pickup_->OnCellDestroyed(x, y, screen, size, WorldToLayout({w.x, w.y, 0}))) Apply();
}

// A tap that yields no reward does nothing. Otherwise the tag takes on the pickup's new state
// before the claim popup opens.
void AsteroidRewardedAdOfferUI::OnOfferClicked() {
  if (!pickup_) return;
  const auto reward = pickup_->Tap(Time::realtimeSinceStartup(), true);
  if (!reward) return;
  Apply();
  monetisation::RewardedAdOfferPopup::Show(*reward, config_);
}

void AsteroidRewardedAdOfferUI::Update() {
  if (!pickup_) return;
  // The width is read again before each pickup frame, so a resized canvas changes the range the
  // pickup works with.
  if (rect_) pickup_->half_width = rect_->rect().width * 0.5f;
  pickup_->Frame(Time::realtimeSinceStartup(), Time::deltaTime());
  Apply();
}

void AsteroidRewardedAdOfferUI::Apply() {
  if (!fly_ || !pickup_) return;
  GameObject* fly = fly_->gameObject();
  const bool on = pickup_->active();
  // The active state is written only when it differs, and a hidden tag skips the transform work
  // below.
  if (fly->activeSelf() != on) fly->SetActive(on);
  if (!on) return;
  fly_->setAnchoredPosition(pickup_->position());
  const float s = pickup_->scale();
  fly_->transform()->setLocalScale({s, s, 1});
  fly_->transform()->setLocalRotationZ(pickup_->rotation());
  if (bob_) bob_->setAnchoredPosition({0, pickup_->bob()});
}

// The signals are cut before the field and session pointers are cleared, so no late signal reaches
// a component that is going away. The pickup's callbacks test the same pointers.
void AsteroidRewardedAdOfferUI::OnDestroy() {
  grid_link_.Disconnect();
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  field_ = nullptr;
  session_ = nullptr;
}

}  // namespace orv::events
