/*
 * Keeps the map's texels in a CPU array and sends them to the texture from LateUpdate, so many
 * changes in one frame cost one upload. OnFieldBuilt places the square over the planet, picks the
 * tones and has Repaint fill the array; from then on the grid's CellDestroyed signal brings single
 * cells through OnCellAlive. Both writers only mark what changed. Build has to run before the
 * first OnFieldBuilt, as the image is handed the texture only when one is made.
 */
#include "game/events/terraform/scene/terraform_minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/kit/kit.h"
#include "game/events/terraform/scene/terraform_field_view.h"

namespace orv::events {

namespace kit = ui::kit;

// Channels of about 0.418 and up reach the cap and come out as the tone itself; with tone 0.66,
// 0.3 becomes 0.74 and then 0.488.
Color TerraformMinimapUI::BarrenTone(Color c, float tone) {
  const auto ch = [tone](float v) { return std::min(v * 2.2f + 0.08f, 1.0f) * tone; };
  return {ch(c.r), ch(c.g), ch(c.b), 1};
}

void TerraformMinimapUI::Build() {
  if (image_) return;
  kit::Card(this, "MinimapCard").Fill();
  GameObject* go = kit::Rect(this, "MinimapImage").Fill(6).object();
  auto* image = go->AddComponent<ui::RawImage>();
  image->raycastTarget = false;
  image_ = image;
}

void TerraformMinimapUI::OnFieldBuilt(terraform::TerraformFieldView& view, Color barren) {
  // The old field is let go even when the new view has none; the last picture then stays in place.
  Unbind();
  terraform::TerraformField* field = view.Field();
  if (!field) return;
  field_ = &view;
  const terraform::TerraformLayout& l = field->Layout();
  // With a radius of 10.3, a is 12 and the side 25; a centre at 32.5 then gives columns 20 to 44.
  const int a = static_cast<int>(std::ceil(field->Radius())) + 1;
  side_ = 2 * a + 1;
  x0_ = static_cast<int>(std::floor(l.Center().x)) - a;
  y0_ = static_cast<int>(std::floor(l.Center().y)) - a;
  if (!tex_ || tex_->Width() != side_) {
    tex_ = Texture2D::Create(side_, side_);
    tex_->name = "TerraformMinimap";
    tex_->SetFilterMode(FilterMode::Point);
    tex_->SetWrapMode(WrapMode::Clamp);
    ++made_;
    if (ui::RawImage* image = image_.get()) image->setTexture(tex_);
  }
  barren_ = Color32::FromColor(BarrenTone(barren, RegionTone));
  empty_ = Color32::FromColor(EmptyColor);
  destroyed_ = field->Grid().CellDestroyed.Connect(static_cast<const Object*>(this),
                                                   [this](int x, int y, double, BlockKind) { OnCellAlive(x, y); });
  Repaint();
}

void TerraformMinimapUI::Unbind() {
  destroyed_.Disconnect();
  field_.reset();
}

void TerraformMinimapUI::Repaint() {
  terraform::TerraformFieldView* view = field_.get();
  terraform::TerraformField* f = view ? view->Field() : nullptr;
  if (!f || side_ <= 0) return;
  const int size = f->Layout().Size();
  pixels_.assign(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_), empty_);
  for (int i = 0; i < side_; ++i)
    for (int j = 0; j < side_; ++j) {
      const int x = x0_ + j, y = y0_ + i;
      // The square may hang over the grid's edge. Without this test x = -1 in row 3 of a 64-cell
      // grid would read cell 191, the end of row 2.
      if (x < 0 || y < 0 || x >= size || y >= size) continue;
      const int cell = y * size + x;
      Color32& p = pixels_[static_cast<std::size_t>(i) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(j)];
      if (f->IsAlive(cell)) p = f->CellColor(cell);
      else if (f->IsPlanet(cell)) p = barren_;
    }
  dirty_ = true;
  dirty_all_ = true;
}

void TerraformMinimapUI::OnCellAlive(int x, int y) {
  terraform::TerraformFieldView* view = field_.get();
  terraform::TerraformField* f = view ? view->Field() : nullptr;
  const int j = x - x0_, i = y - y0_;
  if (!f || j < 0 || i < 0 || j >= side_ || i >= side_ || pixels_.empty()) return;
  const int size = f->Layout().Size();
  if (x >= size || y >= size) return;
  pixels_[static_cast<std::size_t>(i) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(j)] =
      f->CellColor(y * size + x);
  if (!dirty_ || dirty_rect_.empty()) {
    dirty_rect_ = {j, i, 1, 1};
  } else {
    // Grows the rectangle to the smallest one holding both: {3, 4, 1, 1} joined by texel (6, 2)
    // becomes {3, 2, 4, 3}. The far edges are taken first, since they need the old x and y.
    const int x1 = std::max(dirty_rect_.x + dirty_rect_.width, j + 1), y1 = std::max(dirty_rect_.y + dirty_rect_.height, i + 1);
    dirty_rect_.x = std::min(dirty_rect_.x, j);
    dirty_rect_.y = std::min(dirty_rect_.y, i);
    dirty_rect_.width = x1 - dirty_rect_.x;
    dirty_rect_.height = y1 - dirty_rect_.y;
  }
  dirty_ = true;
}

Color32 TerraformMinimapUI::TexelAt(int j, int i) const {
  if (j < 0 || i < 0 || j >= side_ || i >= side_ || pixels_.empty()) return {0, 0, 0, 0};
  return pixels_[static_cast<std::size_t>(i) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(j)];
}

void TerraformMinimapUI::LateUpdate() {
  if (!dirty_ || !tex_) return;
  dirty_ = false;
  // A cell come alive sends its block alone: the whole map a frame while the planet is painted
  // alive was a full upload inside the frame's update.
  if (dirty_all_ || dirty_rect_.empty()) {
    tex_->SetPixels32(pixels_);
    tex_->Apply();
  } else {
    const TextureRegion r = dirty_rect_;
    // The block's rows are packed at the region's own width, so they are copied out of the
    // side_-wide array one by one.
    block_.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int i = 0; i < r.height; ++i)
      std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>((r.y + i) * side_ + r.x), r.width,
                  block_.begin() + static_cast<std::ptrdiff_t>(i * r.width));
    tex_->SetPixels32(r.x, r.y, r.width, r.height, block_);
    tex_->Apply(r);
  }
  dirty_all_ = false;
  dirty_rect_ = {};
  ++uploads_;
}

void TerraformMinimapUI::OnDestroy() {
  // The handler captures this, so the signal is cut before the component goes.
  Unbind();
  tex_.reset();
}

}  // namespace orv::events
