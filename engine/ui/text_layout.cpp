#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/font.h"

namespace orv::ui {

namespace {

// Which font draws a code point for a primary font (fonts::ResolveStyled), remembered: the answer
// asks FreeType's character map of the primary and of every fallback before the one that has it,
// for each character of every layout. The faces' coverage never changes, so it holds while the
// fallback list does (fonts::Generation); whether a bold face has the character is kept per bold
// face, by serial.
struct ResolvedGlyph {
  std::uint64_t generation = 0;  // 0: empty
  std::uint64_t primary = 0;     // serial, 0 for none
  char32_t cp = 0;
  Font* font = nullptr;          // fonts::Resolve
  std::uint64_t bold_face = 0;   // serial of the bold face `bold_has` was asked of, 0: not asked
  bool bold_has = false;
};

thread_local ResolvedGlyph g_resolved[256];

fonts::Styled ResolveStyledKept(Font* primary, char32_t cp, bool bold) {
  const std::uint64_t generation = fonts::Generation();
  const std::uint64_t serial = primary ? primary->serial() : 0;
  const std::uint32_t hash = static_cast<std::uint32_t>(cp) * 0x9E3779B1u ^ static_cast<std::uint32_t>(serial) * 0x85EBCA6Bu;
  ResolvedGlyph& e = g_resolved[hash >> 24];
  if (e.generation != generation || e.primary != serial || e.cp != cp) {
    e.generation = generation;
    e.primary = serial;
    e.cp = cp;
    e.font = fonts::Resolve(primary, cp);
    e.bold_face = 0;
  }
  fonts::Styled r;
  r.font = e.font;
  if (!r.font || !bold) return r;
  Font* variant = r.font->bold_variant().get();
  if (variant && variant->serial() != e.bold_face) {
    e.bold_face = variant->serial();
    e.bold_has = variant->HasGlyph(cp);
  }
  if (variant && e.bold_has) {
    r.font = variant;
  } else {
    r.synthetic_bold = true;
  }
  return r;
}

}  // namespace

bool FontGlyphSource::Glyph(char32_t cp, bool bold, GlyphBox* out) {
  auto styled = ResolveStyledKept(primary_, cp, bold);
  if (!styled.font) return false;
  const ui::Glyph* g = request_ ? styled.font->RequestGlyph(cp, styled.synthetic_bold)
                                : styled.font->GetGlyph(cp, styled.synthetic_bold);
  if (!g) return false;
  out->advance = g->advance;
  out->left = g->left;
  out->bottom = g->bottom;
  out->right = g->right;
  out->top = g->top;
  out->pad = styled.font->spread_em();
  out->font = styled.font;
  out->page = g->page;
  out->u0 = g->u0;
  out->v0 = g->v0;
  out->u1 = g->u1;
  out->v1 = g->v1;
  out->synthetic_bold = styled.synthetic_bold;
  out->pending = g->pending;
  return true;
}

float FontGlyphSource::Ascender() const { return primary_ ? primary_->ascender() : 0.8f; }
float FontGlyphSource::Descender() const { return primary_ ? primary_->descender() : -0.2f; }
float FontGlyphSource::LineHeight() const { return primary_ ? primary_->line_height() : 1.2f; }

namespace {

constexpr float kEps = 1e-3f;
constexpr float kItalicSlope = 0.2126f;  // tan(12 degrees)
constexpr char32_t kEllipsis = 0x2026;
// How far below its minimum an auto-sized text may shrink when the minimum does not fit.
constexpr float kLastResortScale = 0.75f;

// Break opportunities follow these; a no-break space is an ordinary character.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool IsZeroWidth(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF || c == 0x00AD ||
         c == 0x2060 || (c >= 0x202A && c <= 0x202E);
}

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x1100 && c <= 0x11FF);
}

bool IsHangul(char32_t c) { return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F); }

bool IsDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }

// The scripts Japanese writes its words in, without spaces between them.
enum class JaScript { Other, Kanji, Hiragana, Katakana };
JaScript JaScriptOf(char32_t c) {
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005)
    return JaScript::Kanji;
  if (c >= 0x3041 && c <= 0x309F) return JaScript::Hiragana;
  if ((c >= 0x30A1 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
    return JaScript::Katakana;
  return JaScript::Other;
}
bool IsKana(char32_t c) {
  const JaScript s = JaScriptOf(c);
  return s == JaScript::Hiragana || s == JaScript::Katakana;
}

// Punctuation that must not start a line, and that must not end one.
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kSet =
      U"、。，．・：；？！）」』】〕〉》ー〜ぁぃぅぇぉっゃゅょァィゥェォッャュョ!),.:;?]}%\u2026\u00BB\uFF09\uFF3D\uFF5D";
  return kSet.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kSet = U"（「『【〔〈《([{\u00AB\uFF08\uFF3B\uFF5B";
  return kSet.find(c) != std::u32string_view::npos;
}

struct Measured {
  GlyphBox box;
  float em_advance = 0;  // advance in em before spacing
  bool space = false;
  bool newline = false;
  bool has_sprite = false;
  SpriteGlyph sprite;
};

struct LineRange {
  int first = 0, end = 0;  // [first, end) without the newline
};

struct Pass {
  std::vector<LineRange> lines;
  std::vector<float> widths;  // without trailing spaces
  std::vector<float> ascent, descent, gap;
  float height = 0;
  float max_width = 0;
  bool word_split = false;
};

class Layouter {
 public:
  Layouter(const TextSettings& s, GlyphSource& glyphs, const std::vector<SpriteGlyph>* sprites,
           std::vector<Measured>& measured)
      : s_(s), glyphs_(glyphs), sprites_(sprites), measured_(measured) {}

  void Measure(std::vector<RichItem>& items) {
    measured_.assign(items.size(), Measured{});
    // A text with kana is Japanese: its words are runs of one script (Chinese, without kana,
    // still breaks between any two characters).
    japanese_ = std::any_of(items.begin(), items.end(),
                            [](const RichItem& it) { return it.kind == RichItem::Kind::Char && IsKana(it.cp); });
    GlyphBox fallback;
    bool have_fallback = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const RichItem& it = items[i];
      Measured& m = measured_[i];
      const bool bold = s_.bold || it.bold;
      if (it.kind == RichItem::Kind::Sprite) {
        if (sprites_ && it.sprite >= 0 && it.sprite < static_cast<int>(sprites_->size())) {
          m.has_sprite = true;
          m.sprite = (*sprites_)[it.sprite];
          m.em_advance = m.sprite.advance;
        } else {
          m.em_advance = 1.0f;
        }
        continue;
      }
      if (it.cp == '\n') {
        m.newline = true;
        continue;
      }
      if (IsZeroWidth(it.cp)) continue;
      if (it.cp == '\t') {
        GlyphBox sp;
        if (glyphs_.Glyph(' ', bold, &sp)) m.em_advance = 4 * sp.advance;
        m.space = true;
        continue;
      }
      m.space = IsSpace(it.cp);
      if (!glyphs_.Glyph(it.cp, bold, &m.box)) {
        // No font has it: draw the missing-glyph box of the label's font chain.
        if (!have_fallback) {
          have_fallback = glyphs_.Glyph(0x25A1, bold, &fallback) || glyphs_.Glyph('?', bold, &fallback);
        }
        if (have_fallback) m.box = fallback;
      }
      m.em_advance = m.box.advance;
    }
  }

  float ItemSize(const RichItem& it, float size) const { return it.size_px > 0 ? it.size_px : size * it.size_scale; }

  float Advance(const std::vector<RichItem>& items, int i, float size) const {
    const float px = ItemSize(items[i], size);
    const Measured& m = measured_[i];
    if (m.newline) return 0;
    return m.em_advance * px + (m.em_advance > 0 ? s_.char_spacing * 0.01f * px : 0.0f);
  }

  // `words` false: a Japanese text breaks between any two characters the punctuation rules allow,
  // as it must inside a word wider than its line.
  bool CanBreakBetween(const std::vector<RichItem>& items, int a, int b, bool words = true) const {
    const bool a_char = items[a].kind == RichItem::Kind::Char;
    const bool b_char = items[b].kind == RichItem::Kind::Char;
    const char32_t ca = a_char ? items[a].cp : 0;
    const char32_t cb = b_char ? items[b].cp : 0;
    if (measured_[b].space) return false;  // spaces stay with the line they end
    if (measured_[a].space) return true;
    if (b_char && NoBreakBefore(cb)) return false;
    if (a_char && NoBreakAfter(ca)) return false;
    // A number keeps the CJK unit after it ("5分", "14時間"); an opening bracket may still start a line.
    if (a_char && b_char && IsDigit(ca) && IsCjk(cb) && !NoBreakAfter(cb)) return false;
    // Japanese breaks between words, not inside one ("期間", "ランキング"): a run of one script is a
    // word and the kana after a word belong to it ("期間中に", "受け").
    if (words && japanese_ && a_char && b_char) {
      const JaScript sa = JaScriptOf(ca), sb = JaScriptOf(cb);
      if (sa != JaScript::Other && sb != JaScript::Other) return sa != sb && sb != JaScript::Hiragana;
    }
    // Korean writes spaces between words and breaks there, not between the syllables of a word.
    if ((a_char && IsCjk(ca) && !IsHangul(ca)) || (b_char && IsCjk(cb) && !IsHangul(cb))) return true;
    if (a_char && (ca == '-' || ca == 0x2010 || ca == 0x2013 || ca == 0x2014 || ca == '/')) return true;
    if (a_char && ca == 0x200B) return true;
    return false;
  }

  // Inside a Japanese word: where one script gives way to another ("プレステージ|のたびに").
  bool ScriptChange(const std::vector<RichItem>& items, int a, int b) const {
    if (items[a].kind != RichItem::Kind::Char || items[b].kind != RichItem::Kind::Char) return false;
    const JaScript sa = JaScriptOf(items[a].cp), sb = JaScriptOf(items[b].cp);
    return sa != JaScript::Other && sb != JaScript::Other && sa != sb;
  }

  // Fills `p` (its buffers reused: an auto-sized label breaks its text up to 17 times).
  void Break(const std::vector<RichItem>& items, float size, float width, bool wrap, Pass& p) const {
    p.lines.clear();
    p.ascent.clear();
    p.descent.clear();
    p.gap.clear();
    p.word_split = false;
    const int n = static_cast<int>(items.size());
    int start = 0;
    if (!wrap) {  // only the newlines end lines
      for (int i = 0; i < n; ++i) {
        if (!measured_[i].newline) continue;
        p.lines.push_back({start, i});
        start = i + 1;
      }
      p.lines.push_back({start, n});
      Finish(items, size, p);
      return;
    }
    float x = 0, trail = 0;
    // The last place this line may end: between words; and for a Japanese word wider than the
    // line, at a change of script inside it, else between any two characters a line may part.
    int last_break = -1, last_script_break = -1, last_char_break = -1;
    auto note = [&](int k) {
      if (CanBreakBetween(items, k - 1, k)) last_break = k;
      if (japanese_ && CanBreakBetween(items, k - 1, k, false)) {
        last_char_break = k;
        if (ScriptChange(items, k - 1, k)) last_script_break = k;
      }
    };
    auto end_line = [&](int first, int end) {
      p.lines.push_back({first, end});
    };
    for (int i = 0; i < n; ++i) {
      if (measured_[i].newline) {
        end_line(start, i);
        start = i + 1;
        x = trail = 0;
        last_break = last_script_break = last_char_break = -1;
        continue;
      }
      if (wrap && i > start) note(i);
      const float adv = Advance(items, i, size);
      x += adv;
      if (measured_[i].space) {
        trail += adv;
        continue;
      }
      trail = 0;
      if (wrap && i > start && x > width + kEps) {
        int cut = last_break > start ? last_break : i;
        if (last_break <= start) {
          p.word_split = true;  // a word wider than the line
          // A Japanese word is cut where its script changes, else where a line may start: not
          // before "ー", a small kana or a closing mark.
          if (last_script_break > start) {
            cut = last_script_break;
          } else if (last_char_break > start) {
            cut = last_char_break;
          }
        }
        end_line(start, cut);
        start = cut;
        last_break = last_script_break = last_char_break = -1;
        x = trail = 0;
        for (int k = start; k <= i; ++k) {
          const float a = Advance(items, k, size);
          x += a;
          trail = measured_[k].space ? trail + a : 0;
          if (k > start) note(k);
        }
      }
    }
    end_line(start, n);
    Finish(items, size, p);
  }

  void Finish(const std::vector<RichItem>& items, float size, Pass& p) const {
    const float asc = glyphs_.Ascender(), desc = -glyphs_.Descender();
    const float gap = std::max(0.0f, glyphs_.LineHeight() - (asc + desc));
    const float spacing = s_.line_spacing * 0.01f * size;
    p.widths.clear();
    p.ascent.clear();
    p.descent.clear();
    p.gap.clear();
    p.height = 0;
    p.max_width = 0;
    for (std::size_t l = 0; l < p.lines.size(); ++l) {
      const auto [first, end] = p.lines[l];
      float w = 0, trail = 0, line_size = 0, sprite_asc = 0, sprite_desc = 0;
      bool any = false;
      for (int i = first; i < end; ++i) {
        const float a = Advance(items, i, size);
        w += a;
        trail = measured_[i].space ? trail + a : 0;
        const float px = ItemSize(items[i], size);
        if (measured_[i].em_advance > 0 || items[i].kind == RichItem::Kind::Sprite) {
          line_size = std::max(line_size, px);
          any = true;
        }
        if (measured_[i].has_sprite) {
          sprite_asc = std::max(sprite_asc, measured_[i].sprite.bearing_y * px);
          sprite_desc = std::max(sprite_desc, (measured_[i].sprite.height - measured_[i].sprite.bearing_y) * px);
        }
      }
      if (!any) line_size = size;
      const float width = w - trail;
      p.widths.push_back(width);
      p.max_width = std::max(p.max_width, width);
      p.ascent.push_back(std::max(asc * line_size, sprite_asc));
      p.descent.push_back(std::max(desc * line_size, sprite_desc));
      p.gap.push_back(gap * line_size);
    }
    p.height = BlockHeight(p, p.lines.size(), spacing);
  }

  static float BlockHeight(const Pass& p, std::size_t count, float spacing) {
    if (count == 0) return 0;
    float h = p.ascent[0];
    for (std::size_t l = 1; l < count; ++l) h += p.descent[l - 1] + p.gap[l - 1] + p.ascent[l] + spacing;
    return h + p.descent[count - 1];
  }

  bool Fits(const Pass& p, const TextRect& rect, bool wrap) const {
    if (p.word_split) return false;
    if (p.height > rect.height + kEps) return false;
    if (!wrap && p.max_width > rect.width + kEps) return false;
    return true;
  }

 private:
  bool japanese_ = false;
  const TextSettings& s_;
  GlyphSource& glyphs_;
  const std::vector<SpriteGlyph>* sprites_;
  std::vector<Measured>& measured_;

 public:
  const std::vector<Measured>& measured() const { return measured_; }
  std::vector<Measured>& measured_mut() { return measured_; }
};

// The working buffers of a layout, kept from one to the next so that a text laid out again
// (a counter, every frame) allocates nothing; every one is refilled before it is read.
struct Scratch {
  std::vector<Measured> measured;
  Pass pass, trial, kept;
  std::vector<int> ellipsis_at;
  std::vector<float> widths;
  bool busy = false;
};

thread_local Scratch g_scratch;

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& settings, const TextRect& rect, GlyphSource& glyphs,
                      const std::vector<SpriteGlyph>* sprites) {
  TextLayout out;
  LayoutText(text, settings, rect, glyphs, sprites, out);
  return out;
}

void LayoutText(std::string_view text, const TextSettings& settings, const TextRect& rect, GlyphSource& glyphs,
                const std::vector<SpriteGlyph>* sprites, TextLayout& out) {
  // A glyph source that lays text out itself gets buffers of its own.
  std::unique_ptr<Scratch> own;
  Scratch* held = g_scratch.busy ? (own = std::make_unique<Scratch>()).get() : &g_scratch;
  struct Busy {
    bool& busy;
    ~Busy() { busy = false; }
  } busy{held->busy};
  held->busy = true;
  Scratch& scratch = *held;
  {
    std::vector<TextQuad> quads = std::move(out.quads);
    std::vector<TextLine> lines = std::move(out.lines);
    out = TextLayout{};
    quads.clear();
    lines.clear();
    out.quads.swap(quads);
    out.lines.swap(lines);
  }
  out.items = ParseRichText(text, {settings.rich, settings.uppercase});
  Layouter lay(settings, glyphs, sprites, scratch.measured);
  lay.Measure(out.items);
  const bool wrap = settings.wrap && rect.width > 0;
  const float spacing_per_size = settings.line_spacing * 0.01f;

  float size = std::max(0.0f, settings.font_size);
  Pass& pass = scratch.pass;
  if (settings.auto_size) {
    const float lo_bound = std::max(0.0f, std::min(settings.min_size, settings.max_size));
    const float hi_bound = std::max(lo_bound, settings.max_size);
    lay.Break(out.items, hi_bound, rect.width, wrap, pass);
    size = hi_bound;
    if (!lay.Fits(pass, rect, wrap)) {
      float lo = lo_bound, hi = hi_bound;
      Pass& trial = scratch.trial;
      for (int it = 0; it < 14; ++it) {
        const float mid = 0.5f * (lo + hi);
        lay.Break(out.items, mid, rect.width, wrap, trial);
        if (lay.Fits(trial, rect, wrap)) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      // Whole twentieths of a pixel keep the chosen size stable from frame to frame; the step
      // just below the first failing size is the answer when it fits (an exact fit lands there).
      size = std::max(lo_bound, std::floor(lo * 20.0f) / 20.0f);
      const float upper = std::floor(hi * 20.0f) / 20.0f;
      if (upper > size && upper < hi) {
        lay.Break(out.items, upper, rect.width, wrap, trial);
        if (lay.Fits(trial, rect, wrap)) size = upper;
      }
      lay.Break(out.items, size, rect.width, wrap, pass);
      if (size <= lo_bound && settings.overflow != TextOverflow::Ellipsis && !lay.Fits(pass, rect, wrap)) {
        // Not even the smallest size fits (a long word in a small button, a long translation):
        // a little smaller, down to kLastResortScale of it, beats a word cut in two or a text
        // running out of its box. A text that ends in an ellipsis keeps the minimum and is cut.
        const float floor_size = lo_bound * kLastResortScale;
        lay.Break(out.items, floor_size, rect.width, wrap, trial);
        if (floor_size > 0 && lay.Fits(trial, rect, wrap)) {
          float ok = floor_size, bad = lo_bound;
          for (int it = 0; it < 10; ++it) {
            const float mid = 0.5f * (ok + bad);
            lay.Break(out.items, mid, rect.width, wrap, trial);
            (lay.Fits(trial, rect, wrap) ? ok : bad) = mid;
          }
          size = std::max(floor_size, std::floor(ok * 20.0f) / 20.0f);
          if (const float up = std::floor(bad * 20.0f) / 20.0f; up > size && up < bad) {
            lay.Break(out.items, up, rect.width, wrap, trial);
            if (lay.Fits(trial, rect, wrap)) size = up;
          }
          lay.Break(out.items, size, rect.width, wrap, pass);
        }
      }
    }
  } else {
    lay.Break(out.items, size, rect.width, wrap, pass);
  }
  out.font_size = size;
  out.fits = lay.Fits(pass, rect, wrap);
  out.total_lines = static_cast<int>(pass.lines.size());

  // Overflow: keep the lines whose bottom stays inside the rectangle (at least one).
  const float spacing = spacing_per_size * size;
  std::size_t keep = pass.lines.size();
  if (settings.overflow != TextOverflow::Overflow) {
    keep = std::min<std::size_t>(1, pass.lines.size());
    while (keep < pass.lines.size() && Layouter::BlockHeight(pass, keep + 1, spacing) <= rect.height + kEps) ++keep;
    out.truncated = keep < pass.lines.size();
  }

  // Ellipsis: cut the last kept line (or any unwrapped line that is too wide) to end in "…".
  std::vector<int>& ellipsis_at = scratch.ellipsis_at;
  ellipsis_at.assign(keep, -1);
  if (settings.overflow == TextOverflow::Ellipsis && keep > 0) {
    GlyphBox dots;
    const bool bold = settings.bold;
    if (glyphs.Glyph(kEllipsis, bold, &dots)) {
      for (std::size_t l = 0; l < keep; ++l) {
        const bool cut_by_height = out.truncated && l + 1 == keep;
        const bool cut_by_width = !wrap && pass.widths[l] > rect.width + kEps;
        if (!cut_by_height && !cut_by_width) continue;
        auto& range = pass.lines[l];
        const int style_from = range.end > range.first ? range.end - 1 : range.first;
        RichItem e = style_from < static_cast<int>(out.items.size()) ? out.items[style_from] : RichItem{};
        e.kind = RichItem::Kind::Char;
        e.cp = kEllipsis;
        e.sprite = -1;
        const float px = e.size_px > 0 ? e.size_px : size * e.size_scale;
        const float dots_w = dots.advance * px;
        float w = 0;
        int end = range.first;
        for (int i = range.first; i < range.end; ++i) {
          const float a = lay.Advance(out.items, i, size);
          if (w + a + dots_w > rect.width + kEps) break;
          w += a;
          end = i + 1;
        }
        while (end > range.first && lay.measured()[end - 1].space) --end;
        range.end = end;
        out.items.push_back(e);
        Measured m;
        m.box = dots;
        m.em_advance = dots.advance;
        lay.measured_mut().push_back(m);
        ellipsis_at[l] = static_cast<int>(out.items.size()) - 1;
        out.truncated = true;
      }
    }
  }

  pass.lines.resize(keep);
  // Re-measure widths and vertical metrics of the (possibly cut) kept lines.
  Pass& kept = scratch.kept;
  kept.lines.assign(pass.lines.begin(), pass.lines.end());
  const std::vector<LineRange>& ranges = kept.lines;
  lay.Finish(out.items, size, kept);
  std::vector<float>& widths = scratch.widths;
  widths.assign(kept.widths.begin(), kept.widths.end());
  for (std::size_t l = 0; l < keep; ++l)
    if (ellipsis_at[l] >= 0) widths[l] += lay.Advance(out.items, ellipsis_at[l], size);

  const float block_h = kept.height;
  out.height = block_h;
  float top = rect.y + rect.height;
  if (settings.valign == VAlign::Middle) top = rect.y + 0.5f * (rect.height + block_h);
  if (settings.valign == VAlign::Bottom) top = rect.y + block_h;

  // A wrapped right-to-left paragraph ends its lines on the right: each line is flush with the
  // right edge of the widest one (a single line keeps its place in the box).
  float block_width = 0;
  for (std::size_t l = 0; l < keep; ++l) block_width = std::max(block_width, widths[l]);
  const bool rtl_paragraph = settings.right_to_left && settings.halign == HAlign::Left && keep > 1;
  float baseline = top;
  for (std::size_t l = 0; l < keep; ++l) {
    if (l == 0) {
      baseline = top - kept.ascent[0];
    } else {
      baseline -= kept.descent[l - 1] + kept.gap[l - 1] + kept.ascent[l] + spacing;
    }
    TextLine line;
    line.first_item = ranges[l].first;
    line.end_item = ranges[l].end;
    line.width = widths[l];
    line.baseline = baseline;
    line.ascent = kept.ascent[l];
    line.descent = kept.descent[l];
    line.x = rtl_paragraph ? rect.x + block_width - line.width : rect.x;
    if (settings.halign == HAlign::Center) line.x = rect.x + 0.5f * (rect.width - line.width);
    if (settings.halign == HAlign::Right) line.x = rect.x + rect.width - line.width;
    out.width = std::max(out.width, line.width);

    // The line's items in order, then its ellipsis.
    const int first = ranges[l].first, end = ranges[l].end;
    const int count = end - first + (ellipsis_at[l] >= 0 ? 1 : 0);
    float pen = 0;
    for (int at = 0; at < count; ++at) {
      const int i = first + at < end ? first + at : ellipsis_at[l];
      const RichItem& it = out.items[i];
      const Measured& m = lay.measured()[i];
      const float adv = lay.Advance(out.items, i, size);
      const float px = lay.ItemSize(it, size);
      // Right to left: the first character of the line stands at its right end.
      const float x = settings.right_to_left ? line.x + line.width - pen - adv : line.x + pen;
      pen += adv;
      TextQuad q;
      q.line = static_cast<int>(l);
      q.item = i;
      q.cp = it.cp;
      q.size = px;
      q.color = it.color;
      q.has_color = it.has_color;
      if (it.kind == RichItem::Kind::Sprite) {
        if (!m.has_sprite) continue;
        const SpriteGlyph& sg = m.sprite;
        q.sprite = true;
        q.sprite_index = it.sprite;
        q.x0 = x + sg.bearing_x * px;
        q.x1 = q.x0 + sg.width * px;
        q.y1 = baseline + sg.bearing_y * px;
        q.y0 = q.y1 - sg.height * px;
        q.u0 = sg.u0;
        q.v0 = sg.v0;
        q.u1 = sg.u1;
        q.v1 = sg.v1;
      } else {
        if (m.box.pending && !m.space) out.pending = true;
        if (m.box.page < 0 || m.space) continue;
        q.font = m.box.font;
        q.page = m.box.page;
        q.synthetic_bold = m.box.synthetic_bold;
        q.x0 = x + m.box.left * px;
        q.x1 = x + m.box.right * px;
        q.y0 = baseline + m.box.bottom * px;
        q.y1 = baseline + m.box.top * px;
        q.u0 = m.box.u0;
        q.v0 = m.box.v0;
        q.u1 = m.box.u1;
        q.v1 = m.box.v1;
        if (settings.italic || it.italic) q.shear = kItalicSlope * (q.y1 - q.y0);
      }
      if (!out.has_first_visible || i < out.first_item) {
        const float pad = q.sprite ? 0.0f : m.box.pad * px;
        out.has_first_visible = true;
        out.first_item = i;
        out.first_x0 = q.x0 + pad;
        out.first_y0 = q.y0 + pad;
        out.first_x1 = q.x1 - pad;
        out.first_y1 = q.y1 - pad;
      }
      out.quads.push_back(q);
    }
    out.lines.push_back(line);
  }
  // Out of order only after an ellipsis on a line before the last.
  const auto by_item = [](const TextQuad& a, const TextQuad& b) { return a.item < b.item; };
  if (!std::is_sorted(out.quads.begin(), out.quads.end(), by_item))
    std::stable_sort(out.quads.begin(), out.quads.end(), by_item);
}

namespace {
TextSettings PreferredSettings(const TextSettings& settings) {
  TextSettings s = settings;
  if (s.auto_size) s.font_size = std::max(s.min_size, s.max_size);
  s.auto_size = false;
  s.overflow = TextOverflow::Overflow;
  return s;
}
}  // namespace

float WrappedTextHeight(std::string_view text, const TextSettings& settings, float wrap_width, GlyphSource& glyphs,
                        const std::vector<SpriteGlyph>* sprites) {
  return LayoutText(text, PreferredSettings(settings), TextRect{0, 0, wrap_width, 0}, glyphs, sprites).height;
}

TextSize PreferredTextSize(std::string_view text, const TextSettings& settings, float wrap_width, GlyphSource& glyphs,
                           const std::vector<SpriteGlyph>* sprites) {
  const TextSettings s = PreferredSettings(settings);
  TextSize out;
  const TextLayout wide = LayoutText(text, s, TextRect{0, 0, 0, 0}, glyphs, sprites);
  out.width = wide.width;
  if (s.wrap && wrap_width > 0) {
    out.height = LayoutText(text, s, TextRect{0, 0, wrap_width, 0}, glyphs, sprites).height;
  } else {
    out.height = wide.height;
  }
  return out;
}

}  // namespace orv::ui
