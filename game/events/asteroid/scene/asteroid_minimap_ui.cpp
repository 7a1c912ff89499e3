/*
 * Keeps a picture of the field with one pixel per cell and lays ship markers over it. Each new
 * field sets the rectangle to show, sizes the texture and paints a CPU copy in pixels_; broken
 * cells then clear single pixels in that copy, and LateUpdate uploads it when dirty_ is set.
 * Pixels, lookups and markers all subtract the origin of rect_ to get from a cell to the picture,
 * so rect_, tex_ and pixels_ must change together.
 */
#include "game/events/asteroid/scene/asteroid_minimap_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_factory.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {

namespace kit = ui::kit;

// Only one side grows, so the field is never cropped; the extra is split around it, which can make
// the origin negative. A 40 x 40 field at (10, 10) in a 200 x 100 image has a = 2, and 2 * 40 is
// not below 40, so W becomes 80 and the result is {-10, 10, 80, 40}.
AsteroidFieldGenerator::IntRect AsteroidMinimapUI::Letterbox(const AsteroidFieldGenerator::IntRect& f, float iw,
                                                             float ih) {
  const float a = iw > 0 && ih > 0 ? iw / ih : 1.0f;
  std::int32_t H = std::max(1, f.height), W = std::max(1, f.width);
  if (a * static_cast<float>(H) < static_cast<float>(W))
    H = static_cast<std::int32_t>(std::ceil(static_cast<float>(W) / a));
  else
    W = static_cast<std::int32_t>(std::ceil(a * static_cast<float>(H)));
  return {f.x - (W - f.width) / 2, f.y - (H - f.height) / 2, W, H};
}

void AsteroidMinimapUI::Bind(AsteroidSession* session) {
  Unbind();
  session_ = session;
  // Built once and reused by later binds. The tap reads session_ when it fires, so it follows a
  // rebind and does nothing while unbound.
  if (!image_) {
    kit::Card(this, "MinimapCard").Fill();
    GameObject* go = kit::Rect(this, "MinimapImage").Fill(6).object();
    image_ = go->AddComponent<ui::RawImage>();
    auto* tap = go->AddComponent<ui::Button>();
    tap->onClick.Connect(static_cast<const Object*>(this), [this] {
      if (session_) session_->ShowOverview();
    });
  }
  if (!session) return;
  built_ = session->FieldBuilt.Connect(static_cast<const Object*>(this), [this](AsteroidField& f) { OnFieldBuilt(f); });
  // A field that already exists was built before this connection, so it is painted here.
  if (AsteroidField* f = session->Field()) OnFieldBuilt(*f);
}

// The image and its last pixels stay; the null field_ is what stops LateUpdate.
void AsteroidMinimapUI::Unbind() {
  destroyed_.Disconnect();
  built_.Disconnect();
  field_ = nullptr;
  session_ = nullptr;
}

void AsteroidMinimapUI::OnFieldBuilt(AsteroidField& field) {
  // The previous field's breaks must stop first, or they would clear pixels in the new field's
  // picture.
  destroyed_.Disconnect();
  field_ = &field;
  ui::RectTransform* r = image_ ? image_->rectTransform() : nullptr;
  const Rect area = r ? r->rect() : Rect{0, 0, 1, 1};
  rect_ = Letterbox(field.Rect(), area.width, area.height);
  const int w = std::max(1, rect_.width), h = std::max(1, rect_.height);
  if (!tex_ || tex_->Width() != w || tex_->Height() != h) {
    tex_ = Texture2D::Create(w, h);
    tex_->SetFilterMode(FilterMode::Point);
    tex_->SetWrapMode(WrapMode::Clamp);
    if (image_) image_->setTexture(tex_);
  }
  pixels_.assign(static_cast<std::size_t>(w) * h, Color32{0, 0, 0, 0});
  destroyed_ = field.Grid().CellDestroyed.Connect(static_cast<const Object*>(this),
                                                  [this](int x, int y, double, BlockKind) {
                                                    const int px = x - rect_.x, py = y - rect_.y;
                                                    if (px < 0 || py < 0 || px >= rect_.width || py >= rect_.height) return;
                                                    pixels_[static_cast<std::size_t>(py) * rect_.width + px] = {0, 0, 0, 0};
                                                    dirty_ = true;
                                                    // Follows the field's own count so that LateUpdate
                                                    // sees no drift: 500 drawn and 3 broken leaves 497.
                                                    // A break outside the rectangle returns above
                                                    // without being counted.
                                                    --drawn_solid_;
                                                  });
  Repaint();
}

void AsteroidMinimapUI::Repaint() {
  if (!field_ || !tex_) return;
  const auto& flash = field_->Shape().Flash;
  const std::int32_t n = field_->Size();
  for (std::int32_t i = 0; i < rect_.height; ++i)
    for (std::int32_t j = 0; j < rect_.width; ++j) {
      const std::int32_t x = rect_.x + j, y = rect_.y + i;
      Color32 c{0, 0, 0, 0};
      // The letterboxed rectangle can reach past the n x n grid, so the bounds are tested before
      // the cell and its flash colour are read; pixels out there stay transparent.
      if (x >= 0 && y >= 0 && x < n && y < n && field_->IsSolid(x, y)) {
        const Color f = flash[static_cast<std::size_t>(x + y * n)];
        c = Color32::FromColor({f.r * kRegionTone, f.g * kRegionTone, f.b * kRegionTone, 1});
      }
      pixels_[static_cast<std::size_t>(i) * rect_.width + j] = c;
    }
  dirty_ = true;
  drawn_solid_ = field_->SolidCount();
  ++repaints_;
}

Color32 AsteroidMinimapUI::PixelOf(std::int32_t x, std::int32_t y) const {
  const int px = x - rect_.x, py = y - rect_.y;
  if (px < 0 || py < 0 || px >= rect_.width || py >= rect_.height || pixels_.empty()) return {0, 0, 0, 0};
  return pixels_[static_cast<std::size_t>(py) * rect_.width + px];
}

int AsteroidMinimapUI::ShownMarkers() const {
  int n = 0;
  for (const auto& m : markers_)
    if (m && m->gameObject()->activeSelf()) ++n;
  return n;
}

// Uses field_ untested, relying on LateUpdate's check.
void AsteroidMinimapUI::PlaceShips() {
  const auto* ships = session_ ? &session_->Fleet().Ships() : nullptr;
  const std::size_t n = ships ? ships->size() : 0;
  ui::RectTransform* r = image_ ? image_->rectTransform() : nullptr;
  if (!r) return;
  // The marker list only grows; surplus markers are hidden below and shown again when the fleet
  // needs them.
  while (markers_.size() < n) {
    auto marker = kit::Image(image_->gameObject(), SpriteFactory::Circle(16), Color::white(), "ShipMarker").Size(14, 14);
    markers_.push_back(marker.Get<ui::Image>());
  }
  const Rect area = r->rect();
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    ui::Image* m = markers_[i].get();
    if (!m) continue;
    m->gameObject()->SetActive(i < n);
    if (i >= n) continue;
    const AsteroidShip* ship = (*ships)[i];
    const Vec2 c = field_->WorldToCell(ship->Position());
    // With rect_.x = -10 and width 80, cell x = 30 gives u = 40 / 80 = 0.5. The clamp holds a ship
    // outside the rectangle at the picture's edge.
    const float u = std::clamp((c.x - rect_.x) / std::max(1.0f, static_cast<float>(rect_.width)), 0.0f, 1.0f);
    const float v = std::clamp((c.y - rect_.y) / std::max(1.0f, static_cast<float>(rect_.height)), 0.0f, 1.0f);
    m->rectTransform()->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    m->rectTransform()->setAnchoredPosition({area.x + area.width * u, area.y + area.height * v});
    m->setColor(ship->Def().Color.c);
  }
}

void AsteroidMinimapUI::LateUpdate() {
  if (!field_) return;
  // Comes before the upload, so a repaint reaches the texture in the same frame.
  if (drawn_solid_ != field_->SolidCount()) Repaint();
  if (dirty_ && tex_) {
    tex_->SetPixels32(pixels_);
    tex_->Apply();
    dirty_ = false;
    ++uploads_;
  }
  PlaceShips();
}

void AsteroidMinimapUI::OnDestroy() {
  Unbind();
  tex_.reset();
}

}  // namespace orv::events
