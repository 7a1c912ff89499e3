#pragma once
// Fonts for labels: a FreeType face whose glyphs are rasterised on demand as signed-distance fields
// into atlas pages, and the process-wide font library with its ordered fallback list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::ui {

// A glyph's field written into a page after the renderer took the page's pixels.
struct AtlasBlock {
  int x = 0, y = 0, width = 0, height = 0;  // top-down rows
  std::vector<std::uint8_t> pixels;         // width * height, row 0 is the top row
};

// One single-channel atlas page. `version` changes with every glyph written; the dirty box holds
// the pixels written since the renderer last took them (so it uploads only those). Until the
// renderer takes the page (TakePagePixels) the font writes into `pixels`; afterwards the page
// lives on the GPU alone and each later glyph waits in `blocks` until the renderer takes them.
struct AtlasPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row 0 is the top row; empty once taken
  std::vector<AtlasBlock> blocks;    // written since the pixels were taken, not yet uploaded
  bool taken = false;
  std::uint64_t version = 0;
  int dirty_x0 = 0, dirty_y0 = 0, dirty_x1 = 0, dirty_y1 = 0;  // top-down rows; empty: x1 <= x0
  bool dirty() const { return dirty_x1 > dirty_x0 && dirty_y1 > dirty_y0; }
  // Shelf packer state.
  int shelf_x = 0, shelf_y = 0, shelf_h = 0;
};

// A rasterised glyph. Geometry is in em (1 = the font size), y up from the baseline, pen at x = 0,
// and includes the distance-field padding so the quad covers the whole field.
struct Glyph {
  std::uint32_t index = 0;  // glyph index within the face
  float advance = 0;
  float left = 0, bottom = 0, right = 0, top = 0;
  int page = -1;  // -1: nothing to draw (space, or still being rasterised)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the top edge
  bool pending = false;  // the advance is known, the field is being rasterised off the thread
};

class Font {
 public:
  // Pixel size of the atlas rasterisation and the distance-field spread in pixels at that size.
  static constexpr int kRasterSize = 48;
  static constexpr int kSpread = 8;
  static constexpr int kPageSize = 1024;

  // nullptr when the file cannot be opened as a font. `keep_open` false closes the face once its
  // metrics are read and opens it again at the first glyph asked for (a fallback that may never
  // be needed holds no tables meanwhile).
  static std::shared_ptr<Font> Load(std::string name, const std::string& path, int face_index = 0,
                                    bool keep_open = true);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  // Unique per font for the process's life (a later font may reuse a freed one's address).
  std::uint64_t serial() const { return serial_; }
  // The live font with that serial; null once it is gone. Main thread.
  static Font* FromSerial(std::uint64_t serial);
  bool HasGlyph(char32_t cp) const;

  // Vertical metrics in em: ascender above the baseline, descender below it (negative), and the
  // distance between consecutive baselines.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }
  float line_height() const { return line_height_; }
  // The signed-distance range in em: a field value of 0.5 is the outline, 0 and 1 lie this far out.
  float spread_em() const { return static_cast<float>(kSpread) / kRasterSize; }

  // A companion face used for bold runs; without one bold is synthesised by emboldening outlines.
  void SetBoldVariant(std::shared_ptr<Font> bold) { bold_ = std::move(bold); }
  const std::shared_ptr<Font>& bold_variant() const { return bold_; }

  // Rasterises on first use; `bold` thickens the outline (callers prefer the bold variant when it
  // has the glyph, see fonts::ResolveStyled). nullptr when the face has no glyph for the code point.
  const Glyph* GetGlyph(char32_t cp, bool bold = false);
  // As GetGlyph, but with off-thread rasterisation on (fonts::SetRasteriseOffThread) a glyph seen
  // for the first time comes back at once with its advance and `pending` set; its field reaches
  // the atlas on a later fonts::DeliverRasterisedGlyphs.
  const Glyph* RequestGlyph(char32_t cp, bool bold = false);

  const std::vector<AtlasPage>& pages() const { return pages_; }
  // An empty first page before any glyph, so its texture can be made ahead of play.
  void ReservePage();
  // The renderer has taken a page's written pixels.
  void ClearDirty(int page);
  // The renderer holds the page from now on: its pixels are handed over (empty when taken
  // before) and later glyphs come as blocks (TakeBlocks).
  std::vector<std::uint8_t> TakePagePixels(int page);
  std::vector<AtlasBlock> TakeBlocks(int page);
  // Number of glyphs rasterised so far (the atlas is built on demand).
  std::size_t glyph_count() const { return glyphs_.size(); }

 private:
  Font();
  bool Place(int w, int h, int* page, int* x, int* y);
  void AddPage();
  // Writes a rendered field into the atlas and completes the glyph's geometry.
  void Store(Glyph& g, const std::uint8_t* bitmap, int pitch, int w, int h, int left, int top);
  friend struct FontRasteriser;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
  std::string path_;
  float ascender_ = 0.8f, descender_ = -0.2f, line_height_ = 1.2f;
  std::shared_ptr<Font> bold_;
  std::unordered_map<std::uint32_t, Glyph> glyphs_;  // key: code point | bold << 31
  std::unordered_map<std::uint32_t, bool> missing_;
  std::vector<AtlasPage> pages_;
  std::uint64_t serial_ = 0;  // names this font to the rasteriser threads
};

// The process-wide fonts: named fonts, the default label font and one ordered fallback list that
// every label consults after its own font. Main thread only.
namespace fonts {

// Names of the bundled system fonts.
inline constexpr std::string_view kLatin = "NotoSans";         // Latin, Cyrillic, Greek
inline constexpr std::string_view kArabic = "NotoSansArabic";  // with the presentation forms
inline constexpr std::string_view kJapanese = "NotoSansCJK-JP";
inline constexpr std::string_view kKorean = "NotoSansCJK-KR";
inline constexpr std::string_view kTraditionalChinese = "NotoSansCJK-TC";

// Loads the Noto fonts found on the system once: the default font becomes kLatin (with its bold
// face) and the fallback list kArabic, kJapanese, kKorean, kTraditionalChinese in that order.
// Returns false when not even the Latin font is present.
bool EnsureSystemFonts();

void Register(std::shared_ptr<Font> font);
std::shared_ptr<Font> Find(std::string_view name);

std::shared_ptr<Font> Default();
void SetDefault(std::shared_ptr<Font> font);

const std::vector<std::shared_ptr<Font>>& Fallbacks();
void SetFallbacks(std::vector<std::shared_ptr<Font>> list);
// Moves the named fallback to the front; false when it is not in the list.
bool MoveFallbackToFront(std::string_view name);

// Changes whenever the default font or the fallback list changes (cached layouts compare it).
std::uint64_t Generation();

// The font that draws `cp`: `primary` when it has the glyph, else the first fallback that has it,
// else nullptr.
Font* Resolve(Font* primary, char32_t cp);

// As Resolve, then for bold text the resolved font's bold variant when it has the glyph; `synthetic`
// tells whether bold still has to be synthesised.
struct Styled {
  Font* font = nullptr;
  bool synthetic_bold = false;
};
Styled ResolveStyled(Font* primary, char32_t cp, bool bold);

// Off-thread rasterisation (off by default): labels then lay text out with the advances at once
// and draw each glyph from the frame its field arrives, so no frame waits for FreeType.
void SetRasteriseOffThread(bool on);
bool RasteriseOffThread();
// Places finished fields in their atlases (drawing calls it; main thread). Returns how many.
int DeliverRasterisedGlyphs();
// Fields still being rasterised.
bool GlyphsPending();
// Waits for every pending field and delivers it (tests, screenshots, loading screens).
void FinishRasterising();
// Changes whenever fields arrive (layouts with pending glyphs compare it).
std::uint64_t GlyphArrivals();

}  // namespace fonts
}  // namespace orv::ui
