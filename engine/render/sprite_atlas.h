#pragma once
// A runtime sprite atlas: generated images (factory sprites, icons, panels) packed into a few
// shared pages, so that everything drawn from one page with the same material merges into one
// draw call. Each packed sprite keeps its size, pivot, pixels per unit and nine-slice border; only
// its texture and uv rectangle change.
//
// Images are packed with a skyline packer and surrounded by `padding` pixels that repeat their
// edge, so bilinear sampling at a sprite's border never picks up a neighbour. An image too large
// for a shared page gets a page of its own. Pages are Texture2Ds uploaded on their next
// draw, so packing works without a GL context; once uploaded a page keeps its pixels on the GPU
// alone (Texture2D::KeepOnGpuOnly) and stops being readable. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/texture.h"

namespace orv {

class SpriteAtlas {
 public:
  explicit SpriteAtlas(int page_size = 1024, int padding = 2);
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  // The atlas the interface kit and the icon sheet pack into.
  static SpriteAtlas& Shared();

  // Packs an image under `key`; a key packed before returns its sprite unchanged (the image is
  // not looked at). Null for an empty image.
  SpritePtr Add(const std::string& key, const PixelImage& image, Vec2 pivot = {0.5f, 0.5f},
                float pixels_per_unit = 100.0f, Vec4 border = {});
  // Packs a group of images onto one page (a sprite sheet must share one texture). Keys packed
  // before are returned as they are, which may be another page; callers that need one page pack
  // a group once under fresh keys.
  struct Item {
    std::string key;
    PixelImage image;
    Vec2 pivot{0.5f, 0.5f};
    float pixels_per_unit = 100.0f;
    Vec4 border{};
  };
  std::vector<SpritePtr> AddGroup(const std::vector<Item>& items);
  // Copies a sprite drawn into a readable texture of its own (the sprite factory's) into a page,
  // keyed by the sprite's name (or its texture id when unnamed). The source is returned as it is
  // when its texture cannot be read.
  SpritePtr Pack(const SpritePtr& source);
  // The sprite packed under `key`, or null.
  SpritePtr Find(const std::string& key) const;
  // A small white block on the first page: plain coloured rectangles drawn with it batch with the
  // packed sprites instead of switching to the shared white texture.
  SpritePtr White();

  int PageCount() const { return static_cast<int>(pages_.size()); }
  const Texture2DPtr& Page(int index) const { return pages_[static_cast<std::size_t>(index)].texture; }
  int SpriteCount() const { return static_cast<int>(sprites_.size()); }
  int PageSize() const { return page_size_; }
  // Drops every page and sprite (sprites handed out keep their textures alive).
  void Clear();

 private:
  struct Skyline {
    int x, y, width;
  };
  struct PageState {
    Texture2DPtr texture;
    std::vector<Skyline> skyline;
    bool shared = true;  // false: a page sized for one large image
  };
  // Where a w x h block (padding included) fits on a page; false when it does not.
  static bool FindSpot(const PageState& page, int w, int h, int* x, int* y, std::size_t* at);
  static void Commit(PageState& page, std::size_t at, int x, int y, int w, int h);
  PageState& NewPage(int width, int height, bool shared);
  // Places one block on `page`, or false.
  bool Place(PageState& page, int w, int h, int* x, int* y);
  SpritePtr Blit(PageState& page, int x, int y, const Item& item);

  int page_size_;
  int padding_;
  std::vector<PageState> pages_;
  std::map<std::string, SpritePtr> sprites_;
};

}  // namespace orv
