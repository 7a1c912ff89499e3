#include "game/run/fx/credit_popup_spawner.h"

#include "game/localization/localization.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/reward_router.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::run {

namespace {

// Energy reads in whole units, every other kind with two decimals.
std::string AmountText(const std::string& format, const BigDouble& amount, bool energy) {
  return FillPlaceholder(format, Methods::NotateInt(amount, energy ? 0 : 2));
}

}  // namespace

void CreditPopupSpawner::Bind(const PlanetFrame* frame, RewardRouter* router) {
  if (router && router == router_ && frame == frame_) return;
  Unbind();
  frame_ = frame;
  router_ = router;
  if (!router_) return;
  credit_link_ = router_->CreditAwarded.Connect([this](int x, int y, const BigDouble& paid, BlockKind kind) {
    const bool ev = PlayerData::InEventEconomy();
    if (kind == BlockKind::Gold) Show(x, y, paid, ev ? EventGoldFormat : GoldFormat, GoldColor, 1);
    else Show(x, y, paid, ev ? EventFormat : Format, PlainColor, 0);
  });
  energy_link_ = router_->EnergyAwarded.Connect([this](int x, int y, std::int64_t amount) {
    if (amount <= 0) return;
    Show(x, y, static_cast<double>(amount), EnergyFormat.empty() ? "+" + Loc::Get("UI.FloatingText.Energy") : EnergyFormat,
         EnergyColor, 2);
  });
}

void CreditPopupSpawner::Unbind() {
  credit_link_.Disconnect();
  energy_link_.Disconnect();
  frame_ = nullptr;
  router_ = nullptr;
}

int CreditPopupSpawner::LiveCount() const {
  return static_cast<int>(std::count_if(popups_.begin(), popups_.end(), [](const Popup& p) { return p.Live; }));
}

std::optional<CreditPopupSpawner::View> CreditPopupSpawner::CurrentView() const {
  View v;
  v.Cam = ViewCamera ? ViewCamera : Camera::Main();
  v.Parent = Parent ? Parent : GetComponent<ui::RectTransform>();
  if (!v.Cam || !v.Parent || !frame_) return std::nullopt;
  const ui::Canvas* canvas = v.Parent->canvas();
  v.UiCam = canvas && canvas->renderMode() != ui::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
  return v;
}

const Matrix4x4& CreditPopupSpawner::ParentInverse(const Transform& parent) {
  const Matrix4x4& m = parent.localToWorldMatrix();
  if (!inverse_valid_ || std::memcmp(&m, &inverse_of_, sizeof(Matrix4x4)) != 0) {
    inverse_of_ = m;
    inverse_ = m.Inverse();
    inverse_valid_ = true;
  }
  return inverse_;
}

bool CreditPopupSpawner::Place(const View& view, Vec2 w, Vec2* local) {
  const Vec3 s = view.Cam->WorldToScreenPoint({w.x, w.y, 0});
  if (s.z < 0) return false;
  const Vec3 world = ui::ScreenPointToRectanglePlane(*view.Parent, {s.x, s.y}, view.UiCam);
  const Vec3 l = ParentInverse(*view.Parent->transform()).MultiplyPoint3x4(world);
  *local = {l.x, l.y};
  return true;
}

void CreditPopupSpawner::Show(int x, int y, const BigDouble& amount, const std::string& format, const Color& colour,
                              int kind) {
  const bool energy = kind == 2;
  if (!(amount > BigDouble(0))) return;
  const std::int64_t frame = Time::frameCount();
  if (frame != frame_of_count_) {
    frame_of_count_ = frame;
    shown_this_frame_ = 0;
    last_credit_ = last_energy_ = -1;
  }
  int& last = energy ? last_energy_ : last_credit_;
  if (shown_this_frame_ >= std::max(MaxPerFrame, 1) && last >= 0) {
    Popup& p = popups_[static_cast<std::size_t>(last)];
    if (p.Live && p.Kind == kind && p.Format == format) {
      Merge(p, amount);
      return;
    }
  }
  // Over the cap with no pop-up of this kind yet this frame, one still shows.
  const std::optional<View> view = CurrentView();
  if (!view) return;
  Vec2 local;
  const Vec2 cell = frame_->CellCenterToWorld(x, y);
  if (!Place(*view, cell, &local)) return;
  Vec2 at{local.x + Offset.x, local.y + Offset.y};
  // The floating texts over the cell reach down to half their line under its centre.
  const FloatingTextManager* texts = FloatingTextManager::Instance;
  Vec2 floor;
  if (texts && texts->Config().Enabled) {
    const float line = texts->AmountLineHeight();
    if (line > 0 && Place(*view, {cell.x, cell.y - line / 2}, &floor))
      at.y = std::min(at.y, StartUnderTexts(floor.y, FontSize * 1.5f, Rise, TextGap));
  }
  // Payments that land on a pop-up shown moments ago read as one pop-up (a blast's rings, ten
  // weapons on one spot); once a kind has MaxLive on screen, the youngest takes the rest.
  auto overlaps = [&](const Popup& p) {
    if (!p.Live || p.Age > MergeWindow) return false;
    const Vec2 now = p.Rect->anchoredPosition();
    return std::abs(now.x - at.x) < MergeBox.x && std::abs(now.y - at.y) < MergeBox.y;
  };
  // A young one of its kind where it lands takes it, before another kind's can push it aside.
  for (Popup& p : popups_) {
    if (p.Kind != kind || p.Format != format || !overlaps(p)) continue;
    Merge(p, amount);
    return;
  }
  // Any pop-up in the way where it has risen to, young or old, of any kind: this one starts a line
  // under it (away from the floating texts over the cell), so at peak fire the numbers stand apart
  // instead of piling on one another. Where three lines under are taken too, it adds into one of
  // its own kind in the way.
  auto in_the_way = [&](const Popup& p) {
    if (!p.Live) return false;
    const Vec2 now = p.Rect->anchoredPosition();
    return std::abs(now.x - at.x) < MergeBox.x && std::abs(now.y - at.y) < MergeBox.y;
  };
  bool blocked = true;
  for (int step = 0; step < 3 && blocked; ++step) {
    blocked = std::any_of(popups_.begin(), popups_.end(), in_the_way);
    if (blocked && step < 2) at.y -= MergeBox.y;
  }
  if (blocked) {
    for (Popup& p : popups_) {
      if (p.Kind != kind || p.Format != format || !in_the_way(p)) continue;
      Merge(p, amount);
      return;
    }
  }
  Popup* youngest = nullptr;
  int live_of_kind = 0;
  for (Popup& p : popups_) {
    if (!p.Live || p.Kind != kind || p.Format != format) continue;
    ++live_of_kind;
    if (!youngest || p.Age < youngest->Age) youngest = &p;
    // Where the pop-up has risen to by now, not where it started.
    if (!overlaps(p)) continue;
    Merge(p, amount);
    return;
  }
  if (youngest && live_of_kind >= std::max(MaxLive, 1)) {
    Merge(*youngest, amount);
    return;
  }
  std::size_t slot = popups_.size();
  for (std::size_t i = 0; i < popups_.size(); ++i)
    if (!popups_[i].Live) {
      slot = i;
      break;
    }
  if (slot == popups_.size()) {
    GameObject* go = ui::CreateUiObject("CreditPopup", view->Parent->transform());
    auto* rt = go->GetComponent<ui::RectTransform>();
    rt->setSizeDelta({400, FontSize * 1.5f});
    auto* label = go->AddComponent<ui::Label>();
    label->setFontSize(FontSize);
    label->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    Popup fresh;
    fresh.Label = label;
    fresh.Rect = rt;
    popups_.push_back(std::move(fresh));
  }
  Popup& p = popups_[slot];
  p.Amount = amount;
  p.Format = format;
  p.Age = 0;
  p.Energy = energy;
  p.Kind = kind;
  p.Live = true;
  p.TextStale = false;
  p.At = at;
  p.Label->gameObject()->SetActive(true);
  p.Rect->setAnchoredPosition(at);
  Loc::SetText(*p.Label, AmountText(format, amount, energy));
  p.Label->setColor(colour);
  ++shown_this_frame_;
  last = static_cast<int>(slot);
}

void CreditPopupSpawner::FlushTexts() {
  for (Popup& p : popups_) {
    if (!p.Live || !p.TextStale) continue;
    p.TextStale = false;
    Loc::SetText(*p.Label, AmountText(p.Format, p.Amount, p.Energy));
  }
}

void CreditPopupSpawner::Step(float dt) {
  FlushTexts();
  for (Popup& p : popups_) {
    if (!p.Live) continue;
    p.Age += dt;
    if (p.Age >= Life) {
      p.Live = false;
      p.TextStale = false;
      p.Label->gameObject()->SetActive(false);
      continue;
    }
    const Vec2 a = p.Rect->anchoredPosition();
    p.Rect->setAnchoredPosition({a.x, a.y + Rise * dt / Life});
    Color c = p.Label->color();
    const float t = p.Age / Life;
    c.a = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
    p.Label->setColor(c);
  }
}

Vec4 CreditPopupSpawner::ViewPadding(const Rect& rect, Vec2 view_min, Vec2 view_max) {
  // A view off the rectangle leaves an empty clip at its edge, never a negative one.
  const float x0 = std::clamp(view_min.x, rect.xMin(), rect.xMax()), x1 = std::clamp(view_max.x, x0, rect.xMax());
  const float y0 = std::clamp(view_min.y, rect.yMin(), rect.yMax()), y1 = std::clamp(view_max.y, y0, rect.yMax());
  return {x0 - rect.xMin(), y0 - rect.yMin(), rect.xMax() - x1, rect.yMax() - y1};
}

void CreditPopupSpawner::ClipToView() {
  ui::RectTransform* parent = Parent ? Parent : GetComponent<ui::RectTransform>();
  const Camera* cam = ViewCamera ? ViewCamera : Camera::Main();
  if (!parent || !cam) return;
  auto* mask = parent->GetComponent<ui::RectMask>();
  if (!mask) mask = parent->gameObject()->AddComponent<ui::RectMask>();
  const ui::Canvas* canvas = parent->canvas();
  const Camera* ui_cam =
      canvas && canvas->renderMode() != ui::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
  const Rect view = cam->PixelRect();
  Vec2 lo, hi;
  if (!ui::ScreenPointToLocalPointInRectangle(parent, {view.xMin(), view.yMin()}, ui_cam, &lo) ||
      !ui::ScreenPointToLocalPointInRectangle(parent, {view.xMax(), view.yMax()}, ui_cam, &hi))
    return;
  const Vec4 padding = ViewPadding(parent->rect(), lo, hi);
  if (padding != mask->padding) mask->padding = padding;
}

void CreditPopupSpawner::Update() { Step(Time::deltaTime()); }

}  // namespace orv::run
