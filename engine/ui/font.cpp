/*
 * Turns characters into signed distance field glyphs packed in atlas pages, and picks which font
 * draws a character. GetGlyph renders on the spot; RequestGlyph can return a pending glyph and
 * queue its field for worker threads, whose results Deliver later packs through the same Store
 * path. Fonts, their glyph maps and the atlas pages belong to the main thread, and workers see
 * only copied job data. The fonts namespace keeps the named fonts, the default and the ordered
 * fallbacks, with a generation number that moves when the default or the fallback list is set or
 * reordered.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/platform/log.h"

namespace orv::ui {
namespace {

// Null when FreeType cannot start. The spread is set on both the outline ("sdf") and the bitmap
// ("bsdf") renderer, so either one would give fields of the same reach.
FT_Library NewLibrary() {
  FT_Library l = nullptr;
  if (FT_Init_FreeType(&l) != 0) return nullptr;
  FT_UInt spread = Font::kSpread;
  FT_Property_Set(l, "sdf", "spread", &spread);
  FT_Property_Set(l, "bsdf", "spread", &spread);
  return l;
}

// The main thread's library, made on first use and shared by the faces that fonts open. Workers
// make their own with NewLibrary.
FT_Library Library() {
  static FT_Library lib = NewLibrary();
  return lib;
}

// Marks the bold form in a glyph key. Unicode ends at 0x10FFFF, so the top bit is free: bold 'A'
// (0x41) becomes 0x80000041 and cannot meet another character's key.
constexpr std::uint32_t kBoldBit = 0x80000000u;

// Loads a glyph's outline (emboldened for synthetic bold) and renders its distance field into
// the slot. False when there is nothing to render.
bool RenderField(FT_Face face, FT_UInt index, bool bold) {
  // Reloading replaces whatever the face's slot held, so callers must take advances before this
  // call and copy the bitmap before the next load on the same face.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Outline units are 1/64 pixel: at a raster size of 100 the strength would be 4 pixels, or 256
    // units. Height grows by half as much as width, which keeps small counters open.
    const FT_Pos strength = static_cast<FT_Pos>(0.04f * static_cast<float>(Font::kRasterSize) * 64.0f);
    FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2);
  }
  // A space has a valid glyph but no contour points, so it ends here as false without being an
  // error.
  const bool has_outline = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0;
  return has_outline && FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0 && slot->bitmap.width > 0 &&
         slot->bitmap.rows > 0;
}

// Live fonts by serial, so a field finished after its font was dropped is discarded. Main thread.
std::map<std::uint64_t, Font*>& LiveFonts() {
  // Allocated and never freed, because fonts held by other statics may be destroyed at exit and
  // their destructors still erase themselves from this map.
  static auto* m = new std::map<std::uint64_t, Font*>();
  return *m;
}
// Padding between packed glyphs so bilinear sampling never bleeds into a neighbour.
constexpr int kGap = 1;

}  // namespace

// The FreeType side of a font. `face` is owned here and is null while closed, which is normal for
// a font loaded with keep_open off.
struct Font::Impl {
  FT_Face face = nullptr;
  int face_index = 0;
  // Remembers a failed reopening, so that later lookups return null at once and do not go back to
  // the file for every character.
  bool open_failed = false;
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
  // The face, opened again on first use when it was closed after loading; null when it cannot be.
  FT_Face Open(const std::string& path);
};

// Worker threads that render distance fields, each with its own FreeType library and faces (a
// face is not safe to share between threads). Jobs and results cross under one mutex; results
// are placed in the atlas on the main thread.
struct FontRasteriser {
  // Everything a worker needs, by value. It names the font by serial and not by pointer, since the
  // font may be gone before the job is done.
  struct Job {
    std::uint64_t serial;
    std::uint32_t key;
    std::string path;
    int face_index;
    FT_UInt index;
    bool bold;
  };
  // One is returned for every job, even when nothing could be rendered; then w stays 0 and the
  // bitmap empty.
  struct Result {
    std::uint64_t serial;
    std::uint32_t key;
    std::vector<std::uint8_t> bitmap;  // rows top-down, tightly packed
    int w = 0, h = 0, left = 0, top = 0;
  };

  // Guards `jobs` and `results` only. `started` and `enabled` have no lock and belong to the main
  // thread.
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Job> jobs;
  std::vector<Result> results;
  std::atomic<int> outstanding{0};  // queued or being rendered, not yet delivered
  // Goes up once for each Deliver that took in any results, so a caller can compare it with a
  // remembered value to learn that glyphs may have changed.
  std::atomic<std::uint64_t> arrivals{1};
  std::condition_variable done_cv;
  bool started = false;
  bool enabled = false;

  static FontRasteriser& Get() {
    static auto* r = new FontRasteriser();  // never destroyed: its threads run until exit
    return *r;
  }

  // Starts the workers at the first job, so a program that never queues one has no extra threads.
  // Two cores are left free, within 1 to 4 workers: 8 cores give 4, 4 give 2, and 2 or an unknown
  // count (0) give 1.
  void Start() {
    if (started) return;
    started = true;
    const unsigned hw = std::thread::hardware_concurrency();
    const unsigned n = std::clamp(hw > 2 ? hw - 2 : 1u, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) std::thread([this] { Run(); }).detach();
  }

  void Push(Job job) {
    Start();
    // Counted before the job is visible to a worker. The other way round, a result could be ready
    // while the count was still 0, and Deliver would return early without it.
    outstanding.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(mu);
      jobs.push_back(std::move(job));
    }
    cv.notify_one();
  }

  void Run() {
    FT_Library lib = NewLibrary();
    // Faces stay open for the life of the thread, one per file and face index, so later glyphs of
    // the same font skip opening the file.
    std::map<std::pair<std::string, int>, FT_Face> faces;
    for (;;) {
      Job job;
      {
        // The lock covers only taking the job; rendering runs without it, so workers do not hold
        // up each other or the main thread.
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return !jobs.empty(); });
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Result r;
      r.serial = job.serial;
      r.key = job.key;
      FT_Face& face = faces[{job.path, job.face_index}];
      if (!face && lib) {
        if (FT_New_Face(lib, job.path.c_str(), job.face_index, &face) != 0 ||
            FT_Set_Pixel_Sizes(face, 0, Font::kRasterSize) != 0)
          face = nullptr;
      }
      if (face && RenderField(face, job.index, job.bold)) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        r.w = static_cast<int>(bm.width);
        r.h = static_cast<int>(bm.rows);
        r.left = face->glyph->bitmap_left;
        r.top = face->glyph->bitmap_top;
        r.bitmap.resize(static_cast<std::size_t>(r.w) * r.h);
        // Source rows are `pitch` bytes apart and the copy packs them `w` apart. The copy is
        // needed because the slot is reused by this face's next glyph.
        for (int row = 0; row < r.h; ++row)
          std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch, r.w,
                      r.bitmap.data() + static_cast<std::size_t>(row) * r.w);
      }
      {
        // Pushed on failure too: Deliver lowers `outstanding` per result, so a silent failure
        // would leave Finish waiting for ever.
        std::lock_guard<std::mutex> lock(mu);
        results.push_back(std::move(r));
      }
      done_cv.notify_all();
    }
  }

  // Main thread only, since it writes to glyphs and atlas pages. Returns how many pending glyphs
  // were settled, including those whose field came back empty.
  int Deliver() {
    if (outstanding.load() == 0) return 0;
    std::vector<Result> ready;
    {
      std::lock_guard<std::mutex> lock(mu);
      // Takes the whole batch in one swap, so packing into the atlas happens without the lock and
      // workers can go on adding results.
      ready.swap(results);
    }
    int placed = 0;
    for (Result& r : ready) {
      // Lowered before the checks below, so results for dropped fonts or already rendered glyphs
      // are counted off as well.
      outstanding.fetch_sub(1);
      auto it = LiveFonts().find(r.serial);
      if (it == LiveFonts().end()) continue;
      Font* font = it->second;
      auto g = font->glyphs_.find(r.key);
      if (g == font->glyphs_.end() || !g->second.pending) continue;  // rendered at once meanwhile
      g->second.pending = false;
      // With no bitmap the glyph just stops being pending and keeps its advance, as a space does.
      if (r.w > 0) font->Store(g->second, r.bitmap.data(), r.w, r.w, r.h, r.left, r.top);
      ++placed;
    }
    if (!ready.empty()) arrivals.fetch_add(1);
    return placed;
  }

  // Blocks until every queued glyph has a result, then places them all. `outstanding` changes only
  // in Push and Deliver, so it stands still during the wait: with 5 outstanding and 3 results in,
  // it waits for 2 more.
  void Finish() {
    {
      std::unique_lock<std::mutex> lock(mu);
      done_cv.wait(lock, [&] { return static_cast<int>(results.size()) >= outstanding.load(); });
    }
    Deliver();
  }
};

Font::Font() {
  // Serials start at 1 and are not reused, so a late result cannot reach a newer font that happens
  // to sit at the same address.
  static std::uint64_t next = 0;
  serial_ = ++next;
  LiveFonts()[serial_] = this;
}

Font::~Font() { LiveFonts().erase(serial_); }

Font* Font::FromSerial(std::uint64_t serial) {
  auto it = LiveFonts().find(serial);
  return it == LiveFonts().end() ? nullptr : it->second;
}

// Does nothing when the face is already open. The pixel size must be set again on every opening,
// as it belongs to the face and not to the file.
FT_Face Font::Impl::Open(const std::string& path) {
  if (face || open_failed) return face;
  FT_Library lib = Library();
  if (!lib || FT_New_Face(lib, path.c_str(), face_index, &face) != 0) {
    face = nullptr;
  } else if (FT_Set_Pixel_Sizes(face, 0, kRasterSize) != 0) {
    FT_Done_Face(face);
    face = nullptr;
  }
  open_failed = face == nullptr;
  return face;
}

// Opens the face even when it will be closed again, to prove that the file is usable and to read
// the metrics. Returns null on any failure; a face without scalable outlines is refused too.
std::shared_ptr<Font> Font::Load(std::string name, const std::string& path, int face_index, bool keep_open) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), face_index, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, kRasterSize) != 0 || !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->impl_ = std::make_unique<Impl>();
  font->impl_->face = face;
  font->impl_->face_index = face_index;
  font->name_ = std::move(name);
  font->path_ = path;
  // Font metrics come in design units; dividing by the units per em makes them independent of
  // size. An ascender of 800 in a 1000-unit em is stored as 0.8.
  const float upem = static_cast<float>(face->units_per_EM);
  // Typographic metrics keep line heights stable across platforms; the hhea values of some faces
  // (Arabic, CJK) are far taller than the type itself.
  font->ascender_ = static_cast<float>(face->ascender) / upem;
  font->descender_ = static_cast<float>(face->descender) / upem;
  font->line_height_ = static_cast<float>(face->height) / upem;
  // The descender is normally negative, so subtracting it adds the two parts: 0.8 - (-0.2) gives a
  // line height of 1.0.
  if (font->line_height_ <= 0) font->line_height_ = font->ascender_ - font->descender_;
  if (!keep_open) {
    FT_Done_Face(face);
    font->impl_->face = nullptr;
  }
  return font;
}

// Opens a closed face on its first call. Index 0 is the font's "missing glyph" shape and so counts
// as not having the character.
bool Font::HasGlyph(char32_t cp) const {
  FT_Face face = impl_ ? impl_->Open(path_) : nullptr;
  return face && FT_Get_Char_Index(face, cp) != 0;
}

// Finds room for a w by h bitmap, filling shelves from left to right and top to bottom. Only the
// last page is tried before a new one is added; earlier pages are not searched again. On false the
// outputs are not set.
bool Font::Place(int w, int h, int* page, int* x, int* y) {
  // Refuses what even an empty page could not hold, so the attempt on a fresh page below must
  // succeed.
  if (w + kGap > kPageSize || h + kGap > kPageSize) return false;
  auto fits = [&](AtlasPage& p) {
    // On a page 100 wide with shelf_x at 80, a glyph 30 wide needs 111 and moves to a new shelf,
    // which starts below the tallest glyph of the old one.
    if (p.shelf_x + w + kGap > p.width) {  // next shelf
      p.shelf_y += p.shelf_h;
      p.shelf_x = 0;
      p.shelf_h = 0;
    }
    if (p.shelf_y + h + kGap > p.height) return false;
    *x = p.shelf_x;
    *y = p.shelf_y;
    p.shelf_x += w + kGap;
    p.shelf_h = std::max(p.shelf_h, h + kGap);
    return true;
  };
  if (!pages_.empty() && fits(pages_.back())) {
    *page = static_cast<int>(pages_.size()) - 1;
    return true;
  }
  AddPage();
  *page = static_cast<int>(pages_.size()) - 1;
  return fits(pages_.back());
}

void Font::AddPage() {
  AtlasPage fresh;
  fresh.width = kPageSize;
  fresh.height = kPageSize;
  // Zero is the far outside of a distance field, so unused areas and gaps draw as nothing.
  fresh.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
  pages_.push_back(std::move(fresh));
}

void Font::ReservePage() {
  if (pages_.empty()) AddPage();
}

// Moves the page's pixels out to the caller. From then on the page has no buffer of its own, and
// Store puts new glyphs into blocks for TakeBlocks; a second call returns an empty vector.
std::vector<std::uint8_t> Font::TakePagePixels(int page) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
  AtlasPage& p = pages_[page];
  p.taken = true;
  return std::exchange(p.pixels, {});
}

// Hands over the glyph bitmaps stored since the last call, each with its place on the page, and
// leaves the list empty.
std::vector<AtlasBlock> Font::TakeBlocks(int page) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
  return std::exchange(pages_[page].blocks, {});
}

void Font::ClearDirty(int page) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return;
  AtlasPage& p = pages_[page];
  p.dirty_x0 = p.dirty_y0 = p.dirty_x1 = p.dirty_y1 = 0;
}

// Packs a rendered field into the atlas and fills in the glyph's page, quad and texture
// coordinates. When there is no place, the glyph keeps its advance and is left without a picture.
void Font::Store(Glyph& g, const std::uint8_t* bitmap, int pitch, int w, int h, int left, int top) {
  const float px = static_cast<float>(kRasterSize);
  int page = -1, x = 0, y = 0;
  if (!Place(w, h, &page, &x, &y)) {
    log::Warn("Font", "glyph too large for the atlas in " + name_);
    return;
  }
  AtlasPage& p = pages_[page];
  AtlasBlock* block = nullptr;
  if (p.taken) {
    block = &p.blocks.emplace_back();
    *block = {x, y, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
  }
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* src = bitmap + static_cast<std::ptrdiff_t>(row) * pitch;
    std::uint8_t* dst = block ? block->pixels.data() + static_cast<std::ptrdiff_t>(row) * w
                              : p.pixels.data() + static_cast<std::ptrdiff_t>(y + row) * p.width + x;
    std::copy(src, src + w, dst);
  }
  ++p.version;
  // A cleared rectangle is all zeros and must be replaced, not merged: joining a glyph at x 40 to
  // 60 with it would give 0 to 60. Once dirty, it grows to enclose each new glyph.
  if (!p.dirty()) {
    p.dirty_x0 = x;
    p.dirty_y0 = y;
    p.dirty_x1 = x + w;
    p.dirty_y1 = y + h;
  } else {
    p.dirty_x0 = std::min(p.dirty_x0, x);
    p.dirty_y0 = std::min(p.dirty_y0, y);
    p.dirty_x1 = std::max(p.dirty_x1, x + w);
    p.dirty_y1 = std::max(p.dirty_y1, y + h);
  }
  g.page = page;
  // The quad is in ems relative to the pen on the baseline, with y up, so the bottom lies below
  // the top by the bitmap's height. It includes the field's margin around the outline.
  g.left = static_cast<float>(left) / px;
  g.top = static_cast<float>(top) / px;
  g.right = g.left + static_cast<float>(w) / px;
  g.bottom = g.top - static_cast<float>(h) / px;
  // Texture coordinates cover the bitmap without its gap. v0 is the top row, matching the top-down
  // order in which rows are stored.
  g.u0 = static_cast<float>(x) / p.width;
  g.v0 = static_cast<float>(y) / p.height;
  g.u1 = static_cast<float>(x + w) / p.width;
  g.v1 = static_cast<float>(y + h) / p.height;
}

// Returns a glyph that is not pending, rendering it now if needed, or null when the font lacks the
// character.
const Glyph* Font::GetGlyph(char32_t cp, bool bold) {
  const std::uint32_t key = static_cast<std::uint32_t>(cp) | (bold ? kBoldBit : 0u);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) {
    Glyph& g = it->second;
    // Asked for in full while its field is on the way: render it here (the late one is dropped).
    if (g.pending) {
      // Cleared before rendering: this flag is what makes Deliver throw the worker's later result
      // away, so the glyph is not packed twice.
      g.pending = false;
      FT_Face face = impl_->Open(path_);
      if (face && RenderField(face, g.index, bold)) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        Store(g, bm.buffer, bm.pitch, static_cast<int>(bm.width), static_cast<int>(bm.rows), face->glyph->bitmap_left,
              face->glyph->bitmap_top);
      }
    }
    return &g;
  }
  if (missing_.count(key) || !impl_) return nullptr;
  FT_Face face = impl_->Open(path_);
  const FT_UInt index = face ? FT_Get_Char_Index(face, cp) : 0;
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    // Failures are remembered per key, so text that repeats an absent character does not ask
    // FreeType each time.
    missing_[key] = true;
    return nullptr;
  }
  Glyph g;
  g.index = index;
  // The linear advance is in 16.16 fixed-point pixels at the raster size. At 50 pixels per em,
  // 1638400 / 65536 is 25 pixels, and 25 / 50 gives 0.5 em.
  g.advance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f / static_cast<float>(kRasterSize);
  // Synthetic bold thickens the outline by 4% of the em (RenderField) and widens the advance.
  if (bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) g.advance += 0.04f;
  if (RenderField(face, index, bold)) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    Store(g, bm.buffer, bm.pitch, static_cast<int>(bm.width), static_cast<int>(bm.rows), face->glyph->bitmap_left,
          face->glyph->bitmap_top);
  }
  // Stored even when no field was rendered, so a space is found again with its advance.
  return &glyphs_.emplace(key, g).first->second;
}

// Like GetGlyph, but the glyph may come back pending. Its advance is final already, so text can be
// laid out at once and does not shift when the picture arrives.
const Glyph* Font::RequestGlyph(char32_t cp, bool bold) {
  FontRasteriser& r = FontRasteriser::Get();
  if (!r.enabled) return GetGlyph(cp, bold);
  const std::uint32_t key = static_cast<std::uint32_t>(cp) | (bold ? kBoldBit : 0u);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (missing_.count(key) || !impl_) return nullptr;
  FT_Face face = impl_->Open(path_);
  const FT_UInt index = face ? FT_Get_Char_Index(face, cp) : 0;
  // Loading the outline is quick; the distance field is the slow part.
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    missing_[key] = true;
    return nullptr;
  }
  FT_GlyphSlot slot = face->glyph;
  Glyph g;
  g.index = index;
  g.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f / static_cast<float>(kRasterSize);
  if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) g.advance += 0.04f;
  // Glyphs without contours are complete as they are; queuing them would only cost a round trip
  // through a worker.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    g.pending = true;
    r.Push({serial_, key, path_, impl_->face_index, index, bold});
  }
  return &glyphs_.emplace(key, g).first->second;
}

namespace fonts {
namespace {

struct State {
  std::vector<std::shared_ptr<Font>> named;
  std::shared_ptr<Font> default_font;
  std::vector<std::shared_ptr<Font>> fallbacks;
  // Set at the first attempt whatever its outcome, while system_ok holds the outcome, so absent
  // fonts are not searched for again.
  bool system_loaded = false;
  bool system_ok = false;
  std::uint64_t generation = 1;
};

State& S() {
  static State s;
  return s;
}

// The directory in ORV_FONT_DIR comes first, then the usual Noto locations; the first match wins.
// The error_code form of the check keeps an unreadable directory from throwing. Returns an empty
// string when nothing is found.
std::string FindFontFile(std::string_view file) {
  std::vector<std::filesystem::path> dirs;
  if (const char* env = std::getenv("ORV_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.emplace_back("/usr/share/fonts/truetype/noto");
  dirs.emplace_back("/usr/share/fonts/opentype/noto");
  dirs.emplace_back("/usr/share/fonts/noto");
  dirs.emplace_back("/usr/share/fonts/noto-cjk");
  for (const auto& d : dirs) {
    std::error_code ec;
    auto p = d / std::string(file);
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// A font that loads is also registered under `name`, where Find can reach it.
std::shared_ptr<Font> LoadSystem(std::string_view name, std::string_view file, int face = 0, bool keep_open = true) {
  const std::string path = FindFontFile(file);
  if (path.empty()) {
    log::Warn("Font", "system font not found: " + std::string(file));
    return nullptr;
  }
  auto font = Font::Load(std::string(name), path, face, keep_open);
  if (font) Register(font);
  return font;
}

}  // namespace

// Loads the Noto set once. Only the regular Latin font decides the result; a missing fallback just
// leaves fewer scripts covered.
bool EnsureSystemFonts() {
  State& s = S();
  if (s.system_loaded) return s.system_ok;
  s.system_loaded = true;
  auto latin = LoadSystem(kLatin, "NotoSans-Regular.ttf");
  if (latin) {
    if (auto bold = LoadSystem(std::string(kLatin) + "-Bold", "NotoSans-Bold.ttf")) latin->SetBoldVariant(bold);
    if (!s.default_font) s.default_font = latin;
  }
  std::vector<std::shared_ptr<Font>> list;
  // The fallbacks close their faces once loaded and open them at the first text that needs one:
  // a game shown in a Latin script never holds the CJK collection's tables (several MB).
  constexpr bool kOpenOnUse = false;
  if (auto f = LoadSystem(kArabic, "NotoSansArabic-Regular.ttf", 0, kOpenOnUse)) {
    if (auto bold = LoadSystem(std::string(kArabic) + "-Bold", "NotoSansArabic-Bold.ttf", 0, kOpenOnUse))
      f->SetBoldVariant(bold);
    list.push_back(f);
  }
  // Face order of the Noto CJK collection: JP, KR, SC, TC, HK.
  // Real bold faces: a synthetic bold swells the overlapping contours of dense ideographs into
  // each other, and their distance fields break up.
  for (const auto& [name, face] : {std::pair{kJapanese, 0}, std::pair{kKorean, 1}, std::pair{kTraditionalChinese, 3}}) {
    auto f = LoadSystem(name, "NotoSansCJK-Regular.ttc", face, kOpenOnUse);
    if (!f) continue;
    if (auto bold = LoadSystem(std::string(name) + "-Bold", "NotoSansCJK-Bold.ttc", face, kOpenOnUse))
      f->SetBoldVariant(bold);
    list.push_back(f);
  }
  // A list the program set beforehand is kept; the fonts loaded here can still be found by name.
  if (s.fallbacks.empty()) s.fallbacks = std::move(list);
  s.system_ok = latin != nullptr;
  ++s.generation;
  return s.system_ok;
}

// A font of the same name takes the old one's place in the list. The default and the fallbacks are
// separate references and keep the font they had.
void Register(std::shared_ptr<Font> font) {
  if (!font) return;
  auto& named = S().named;
  for (auto& f : named) {
    if (f->name() == font->name()) {
      f = std::move(font);
      return;
    }
  }
  named.push_back(std::move(font));
}

std::shared_ptr<Font> Find(std::string_view name) {
  for (const auto& f : S().named)
    if (f->name() == name) return f;
  return nullptr;
}

// Loads the system fonts when no default is set yet; null when that does not yield one.
std::shared_ptr<Font> Default() {
  State& s = S();
  if (!s.default_font) EnsureSystemFonts();
  return s.default_font;
}

void SetDefault(std::shared_ptr<Font> font) {
  S().default_font = std::move(font);
  ++S().generation;
}

std::uint64_t Generation() { return S().generation; }

const std::vector<std::shared_ptr<Font>>& Fallbacks() { return S().fallbacks; }

void SetFallbacks(std::vector<std::shared_ptr<Font>> list) {
  // Resolve calls every entry without a check, so nulls must not get into the list.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  S().fallbacks = std::move(list);
  ++S().generation;
}

bool MoveFallbackToFront(std::string_view name) {
  auto& list = S().fallbacks;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& f) { return f->name() == name; });
  if (it == list.end()) return false;
  // Rotating keeps the others in order: moving C in A, B, C, D gives C, A, B, D.
  std::rotate(list.begin(), it, it + 1);
  ++S().generation;
  return true;
}

// The primary font wins, then the first fallback that has the character; null when none does.
// Asking a fallback may open its closed face, so only text that gets past the earlier fonts pays
// for it. The pointer does not own the font.
Font* Resolve(Font* primary, char32_t cp) {
  if (primary && primary->HasGlyph(cp)) return primary;
  for (const auto& f : S().fallbacks)
    if (f.get() != primary && f->HasGlyph(cp)) return f.get();
  return nullptr;
}

// The font is settled first and boldness second, so a bold Arabic letter missing from a Latin
// primary uses the Arabic font's own bold variant. Without a variant that has the character, the
// regular font is returned with synthetic_bold set.
Styled ResolveStyled(Font* primary, char32_t cp, bool bold) {
  Styled r;
  r.font = Resolve(primary, cp);
  if (!r.font || !bold) return r;
  const auto& variant = r.font->bold_variant();
  if (variant && variant->HasGlyph(cp)) {
    r.font = variant.get();
  } else {
    r.synthetic_bold = true;
  }
  return r;
}

// Affects later requests only: jobs already queued still run and still need delivering.
void SetRasteriseOffThread(bool on) { FontRasteriser::Get().enabled = on; }
bool RasteriseOffThread() { return FontRasteriser::Get().enabled; }
int DeliverRasterisedGlyphs() { return FontRasteriser::Get().Deliver(); }
// Also true for fields that are rendered but not yet delivered, so it stays true until Deliver has
// taken them.
bool GlyphsPending() { return FontRasteriser::Get().outstanding.load() > 0; }
void FinishRasterising() {
  if (GlyphsPending()) FontRasteriser::Get().Finish();
}
std::uint64_t GlyphArrivals() { return FontRasteriser::Get().arrivals.load(); }

}  // namespace fonts
}  // namespace orv::ui
