#include "engine/render/sprite_atlas.h"

#include <algorithm>
#include <climits>

#include "engine/platform/log.h"

namespace orv {

SpriteAtlas::SpriteAtlas(int page_size, int padding)
    : page_size_(std::clamp(page_size, 64, 4096)), padding_(std::clamp(padding, 0, 16)) {}

SpriteAtlas& SpriteAtlas::Shared() {
  // Never freed: its textures must not outlive the renderer's registries at exit.
  static auto* atlas = new SpriteAtlas(1024, 2);
  return *atlas;
}

void SpriteAtlas::Clear() {
  pages_.clear();
  sprites_.clear();
}

SpritePtr SpriteAtlas::Find(const std::string& key) const {
  auto it = sprites_.find(key);
  return it == sprites_.end() ? nullptr : it->second;
}

SpriteAtlas::PageState& SpriteAtlas::NewPage(int width, int height, bool shared) {
  PageState& p = pages_.emplace_back();
  p.texture = Texture2D::Create(width, height, false);
  p.texture->name = "SpriteAtlas page " + std::to_string(pages_.size() - 1);
  p.texture->SetWrapMode(WrapMode::Clamp);
  p.texture->SetFilterMode(FilterMode::Bilinear);
  // Nothing reads a page back and blocks reach its GPU copy on their own, so a page's pixels
  // live on the GPU alone once uploaded (the icon page alone is 4 MB).
  p.texture->KeepOnGpuOnly();
  p.skyline.push_back({0, 0, width});
  p.shared = shared;
  return p;
}

bool SpriteAtlas::FindSpot(const PageState& page, int w, int h, int* x, int* y, std::size_t* at) {
  const int width = page.texture->Width(), height = page.texture->Height();
  int best_y = INT_MAX, best_x = INT_MAX;
  std::size_t best_i = 0;
  const auto& sky = page.skyline;
  for (std::size_t i = 0; i < sky.size(); ++i) {
    const int px = sky[i].x;
    if (px + w > width) break;
    // The block rests on the highest segment it spans (segments cover the width without gaps).
    int py = 0;
    for (std::size_t j = i; j < sky.size() && sky[j].x < px + w; ++j) py = std::max(py, sky[j].y);
    if (py + h > height) continue;
    if (py < best_y || (py == best_y && px < best_x)) {
      best_y = py;
      best_x = px;
      best_i = i;
    }
  }
  if (best_y == INT_MAX) return false;
  *x = best_x;
  *y = best_y;
  *at = best_i;
  return true;
}

void SpriteAtlas::Commit(PageState& page, std::size_t at, int x, int y, int w, int h) {
  auto& sky = page.skyline;
  sky.insert(sky.begin() + static_cast<std::ptrdiff_t>(at), Skyline{x, y + h, w});
  // Trim the segments the new one now covers.
  for (std::size_t i = at + 1; i < sky.size();) {
    const int end = sky[i - 1].x + sky[i - 1].width;
    if (sky[i].x >= end) break;
    const int shrink = end - sky[i].x;
    if (sky[i].width <= shrink) {
      sky.erase(sky.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    sky[i].x += shrink;
    sky[i].width -= shrink;
    break;
  }
  // Neighbours at the same height become one segment.
  for (std::size_t i = 0; i + 1 < sky.size();) {
    if (sky[i].y == sky[i + 1].y) {
      sky[i].width += sky[i + 1].width;
      sky.erase(sky.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      ++i;
    }
  }
}

bool SpriteAtlas::Place(PageState& page, int w, int h, int* x, int* y) {
  std::size_t at = 0;
  if (!FindSpot(page, w, h, x, y, &at)) return false;
  Commit(page, at, *x, *y, w, h);
  return true;
}

SpritePtr SpriteAtlas::Blit(PageState& page, int x, int y, const Item& item) {
  Texture2D& tex = *page.texture;
  const PixelImage& img = item.image;
  const int pad = padding_;
  // The image, then its edge pixels repeated into the padding (corners included), written as one
  // block.
  const int bw = img.width + 2 * pad, bh = img.height + 2 * pad;
  std::vector<Color32> block(static_cast<std::size_t>(bw) * bh);
  for (int dy = 0; dy < bh; ++dy) {
    const int sy = std::clamp(dy - pad, 0, img.height - 1);
    for (int dx = 0; dx < bw; ++dx)
      block[static_cast<std::size_t>(dy) * bw + dx] = img.At(std::clamp(dx - pad, 0, img.width - 1), sy);
  }
  tex.UpdateBlock32(x, y, bw, bh, block);  // only the block goes to a page already uploaded
  const Rect rect(static_cast<float>(x + pad), static_cast<float>(y + pad), static_cast<float>(img.width),
                  static_cast<float>(img.height));
  SpritePtr sprite = Sprite::Create(page.texture, rect, item.pivot, item.pixels_per_unit, item.border);
  sprite->name = item.key;
  sprites_[item.key] = sprite;
  return sprite;
}

std::vector<SpritePtr> SpriteAtlas::AddGroup(const std::vector<Item>& items) {
  std::vector<SpritePtr> out(items.size());
  // New images, tallest first: the skyline packs them tighter that way.
  std::vector<std::size_t> order;
  int area = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SpritePtr s = Find(items[i].key)) {
      out[i] = s;
      continue;
    }
    const PixelImage& img = items[i].image;
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
      continue;
    order.push_back(i);
    area += (img.width + 2 * padding_) * (img.height + 2 * padding_);
  }
  if (order.empty()) return out;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].image.height > items[b].image.height; });

  auto fits_shared = [&](std::size_t i) {
    return items[i].image.width + 2 * padding_ <= page_size_ && items[i].image.height + 2 * padding_ <= page_size_;
  };
  // Try every shared page with the whole group, then a fresh one; what still does not fit (a
  // group larger than a page, or an oversized image) is placed one by one.
  auto try_page = [&](PageState& page) {
    PageState trial = page;  // the skyline only; pixels are written after every block fits
    std::vector<std::pair<int, int>> spots;
    for (std::size_t i : order) {
      int x = 0, y = 0;
      if (!fits_shared(i) ||
          !Place(trial, items[i].image.width + 2 * padding_, items[i].image.height + 2 * padding_, &x, &y))
        return false;
      spots.emplace_back(x, y);
    }
    page.skyline = trial.skyline;
    for (std::size_t k = 0; k < order.size(); ++k) out[order[k]] = Blit(page, spots[k].first, spots[k].second, items[order[k]]);
    return true;
  };
  const bool all_fit = std::all_of(order.begin(), order.end(), fits_shared) && area <= page_size_ * page_size_;
  if (all_fit) {
    for (PageState& page : pages_)
      if (page.shared && try_page(page)) return out;
    if (try_page(NewPage(page_size_, page_size_, true))) return out;
  }
  for (std::size_t i : order) {
    const int w = items[i].image.width + 2 * padding_, h = items[i].image.height + 2 * padding_;
    int x = 0, y = 0;
    PageState* target = nullptr;
    if (fits_shared(i)) {
      for (PageState& page : pages_)
        if (page.shared && Place(page, w, h, &x, &y)) {
          target = &page;
          break;
        }
      if (!target) {
        target = &NewPage(page_size_, page_size_, true);
        Place(*target, w, h, &x, &y);
      }
    } else {
      if (w > 4096 || h > 4096) {
        log::Warn("SpriteAtlas", "image \"" + items[i].key + "\" is larger than any page; not packed");
        continue;
      }
      target = &NewPage(w, h, false);
      Place(*target, w, h, &x, &y);
    }
    out[i] = Blit(*target, x, y, items[i]);
  }
  return out;
}

SpritePtr SpriteAtlas::Add(const std::string& key, const PixelImage& image, Vec2 pivot, float pixels_per_unit,
                           Vec4 border) {
  if (SpritePtr s = Find(key)) return s;
  std::vector<Item> one;
  one.push_back({key, image, pivot, pixels_per_unit, border});
  return AddGroup(one)[0];
}

SpritePtr SpriteAtlas::Pack(const SpritePtr& source) {
  if (!source) return nullptr;
  auto* tex = dynamic_cast<Texture2D*>(source->GetTexture().get());
  const std::string key = source->name.empty() && tex ? "texture:" + std::to_string(tex->Id()) : source->name;
  if (SpritePtr s = Find(key)) return s;
  for (const PageState& p : pages_)
    if (p.texture.get() == tex) return source;  // already on a page
  if (!tex || !tex->IsReadable()) return source;
  const Rect r = source->GetRect();
  const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
  PixelImage img{static_cast<int>(r.width), static_cast<int>(r.height), {}};
  if (img.width <= 0 || img.height <= 0) return source;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.pixels[static_cast<std::size_t>(y) * img.width + x] = tex->GetPixel32(x0 + x, y0 + y);
  SpritePtr packed = Add(key, img, source->NormalizedPivot(), source->PixelsPerUnit(), source->Border());
  return packed ? packed : source;
}

SpritePtr SpriteAtlas::White() {
  // 4 x 4 so that bilinear sampling anywhere inside stays pure white.
  PixelImage img{4, 4, std::vector<Color32>(16, Color32(255, 255, 255, 255))};
  return Add("atlas:white", img);
}

}  // namespace orv
