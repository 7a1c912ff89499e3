/*
 * Keeps pixel images in memory and mirrors them to GL, and manages off-screen colour targets.
 * Writes to a Texture2D change only the CPU copy; Apply records what changed, and Upload sends it
 * at once if a context is current, otherwise when GpuHandle is next asked for the texture. A few
 * flags carry the state between these steps: whether pixels are readable, whether an upload or mip
 * rebuild is pending, and whether the CPU copy is dropped afterwards. Once that copy is gone,
 * blocks queue up for the GPU copy instead. A RenderTexture has no CPU copy and creates its GL
 * objects on demand, remembering a refusal so that draws do not retry it.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/gpu_registry.h"

namespace orv {

namespace {
// Ids start at 1, so the 0 that id_ holds by default is not the first id given out.
std::uint32_t NextTextureId() {
  static std::uint32_t next = 0;
  return ++next;
}

int WrapIndex(int i, int n, WrapMode mode) {
  if (mode == WrapMode::Clamp) return std::clamp(i, 0, n - 1);
  // The remainder of a negative number is negative in C++, so it is shifted back into range: with
  // n = 4, i = -1 gives 3 and i = 5 gives 1. Clamp would give 0 and 3.
  int r = i % n;
  return r < 0 ? r + n : r;
}

GLint GlWrap(WrapMode m) { return m == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

// Levels 1 on of a mip chain, each the 2 x 2 box average of the one above (an odd edge repeats
// its last texel), uploaded one by one. Built here rather than by glGenerateMipmap: a software
// driver compiles a blit program for that on its first use, tens of milliseconds inside one frame,
// while the chains drawn here are small.
void UploadMipChain(int width, int height, int bpp, const std::uint8_t* level0, GLenum internal, GLenum layout,
                    std::uint64_t& uploaded) {
  // The caller must have the texture bound and GL_UNPACK_ALIGNMENT at 1, since rows here are
  // tightly packed. Level 0 is copied because the two buffers swap roles after each level.
  std::vector<std::uint8_t> above(level0, level0 + static_cast<std::size_t>(width) * height * bpp), below;
  int w = width, h = height;
  for (int level = 1; w > 1 || h > 1; ++level) {
    // Each side halves, rounding down, and stops at 1 while the other goes on: 5 x 3 gives 2 x 1,
    // then 1 x 1. MipmapCount must agree with this.
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    below.assign(static_cast<std::size_t>(nw) * nh * bpp, 0);
    for (int y = 0; y < nh; ++y) {
      // The clamp lets a side of 1 be averaged with itself: with h = 1, y0 and y1 are both 0.
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        for (int c = 0; c < bpp; ++c) {
          const auto at = [&](int xx, int yy) { return unsigned{above[(static_cast<std::size_t>(yy) * w + xx) * bpp + c]}; };
          // Adding 2 before dividing by 4 rounds to nearest: texels 0, 0, 1, 1 give 1 instead of
          // 0. The sum is taken in unsigned, so four bytes of 255 do not overflow.
          below[(static_cast<std::size_t>(y) * nw + x) * bpp + c] =
              static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    }
    glTexImage2D(GL_TEXTURE_2D, level, internal, nw, nh, 0, layout, GL_UNSIGNED_BYTE, below.data());
    uploaded += below.size();
    above.swap(below);
    w = nw;
    h = nh;
  }
}

// Never destroyed: textures held by other statics (sprite caches, effect kits) are released
// during exit after this function's own statics would be gone.
std::vector<Texture*>& Live() {
  static auto* live = new std::vector<Texture*>();
  return *live;
}
}  // namespace

namespace render_detail {
void ForEachLiveTexture(const std::function<void(Texture&)>& fn) {
  // Walks a copy, so a texture created by fn cannot invalidate the loop; it is not visited in this
  // pass. fn must not destroy a texture that is still to be visited.
  std::vector<Texture*> copy = Live();
  for (Texture* t : copy) fn(*t);
}
}  // namespace render_detail

// Sizes are raised to at least 1 here, so derived constructors must size their storage from width_
// and height_, not from their own arguments.
Texture::Texture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), id_(NextTextureId()) {
  Live().push_back(this);
}

Texture::~Texture() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Texture::SetFilterMode(FilterMode mode) {
  // Only a real change marks the sampler dirty. No GL call is made here, so this works without a
  // context; the next GpuHandle or upload sends the new state.
  if (filter_ != mode) sampler_dirty_ = true;
  filter_ = mode;
}
void Texture::SetWrapMode(WrapMode mode) {
  SetWrapModeU(mode);
  SetWrapModeV(mode);
}
void Texture::SetWrapModeU(WrapMode mode) {
  if (wrap_u_ != mode) sampler_dirty_ = true;
  wrap_u_ = mode;
}
void Texture::SetWrapModeV(WrapMode mode) {
  if (wrap_v_ != mode) sampler_dirty_ = true;
  wrap_v_ = mode;
}

void Texture::ApplySampler() {
  // The mipmap filters are chosen only when HasMips says there is a chain: GL treats a texture
  // with such a filter and missing levels as incomplete and does not sample its image.
  GLint min_filter = GL_LINEAR, mag_filter = GL_LINEAR;
  switch (filter_) {
    case FilterMode::Point:
      mag_filter = GL_NEAREST;
      min_filter = HasMips() ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
      break;
    case FilterMode::Bilinear:
      min_filter = HasMips() ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
      break;
    case FilterMode::Trilinear:
      min_filter = HasMips() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlWrap(wrap_u_));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlWrap(wrap_v_));
  sampler_dirty_ = false;
}

// ---------------------------------------------------------------------------------------------

Texture2D::Texture2D(int width, int height, bool mip_chain) : Texture2D(width, height, TextureFormat::RGBA32, mip_chain) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mip_chain)
    : Texture(width, height), format_(format), mip_chain_(mip_chain) {
  // Only the vector that matches the format is filled. Empty() tests both, so the other must stay
  // empty for the life of the texture.
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  if (format_ == TextureFormat::Alpha8) {
    alpha_.assign(n, 0);
  } else {
    pixels_.assign(n, Color32{0, 0, 0, 0});
  }
  MarkAll();
}

// The GL name has to go here, because the base destructor does not touch GL and ReleaseGpu is pure
// virtual there.
Texture2D::~Texture2D() { ReleaseGpu(); }

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, bool mip_chain) {
  return std::make_shared<Texture2D>(width, height, mip_chain);
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mip_chain) {
  return std::make_shared<Texture2D>(width, height, format, mip_chain);
}

// Apply sends the pixel now if a context is current; otherwise it waits for the first GpuHandle.
static std::shared_ptr<Texture2D> MakeSolid(Color32 c, const char* name) {
  auto t = Texture2D::Create(1, 1, false);
  t->name = name;
  t->SetPixel32(0, 0, c);
  t->Apply(false, false);
  return t;
}

// Created on the first call and shared by all callers, so a change to its pixels, filter or wrap
// mode shows everywhere it is used.
const std::shared_ptr<Texture2D>& Texture2D::White() {
  static const auto tex = MakeSolid({255, 255, 255, 255}, "white");
  return tex;
}
const std::shared_ptr<Texture2D>& Texture2D::Black() {
  static const auto tex = MakeSolid({0, 0, 0, 255}, "black");
  return tex;
}

// Gate for the pixel setters. warned_ is mutable so that this const check can log once and then
// fail quietly; Reinitialize arms the message again.
bool Texture2D::Writable(const char* what) const {
  if (readable_) return true;
  if (!warned_) {
    warned_ = true;
    log::Error("Render", std::string("Texture '") + name + "' is not readable: " + what + " ignored");
  }
  return false;
}

bool Texture2D::SetPixel(int x, int y, const Color& c) { return SetPixel32(x, y, Color32::FromColor(c)); }

bool Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (!Writable("SetPixel")) return false;
  // Out-of-range coordinates are refused without a log entry, unlike the block writers, which
  // report them.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  if (format_ == TextureFormat::Alpha8) {
    // An Alpha8 texture keeps only the alpha of the colour; red, green and blue are lost.
    alpha_[i] = c.a;
  } else {
    pixels_[i] = c;
  }
  return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (!readable_ || Empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  // Reports white with the stored alpha, matching the swizzle set in Upload, so CPU reads and GPU
  // sampling agree.
  if (format_ == TextureFormat::Alpha8) return Color32(255, 255, 255, alpha_[i]);
  return pixels_[i];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!readable_ || Empty()) return {};
  // Texel centres lie at half-integers, hence the 0.5. On a texture 2 wide, u = 0.5 gives fx =
  // 0.5, so x0 = 0 and tx = 0.5: an even mix of texels 0 and 1. At u = 0, fx is -0.5 and x0 is -1,
  // which is why floor is used rather than a plain cast, and why the index then goes through
  // WrapIndex.
  float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) { return GetPixel32(WrapIndex(x, width_, wrap_u_), WrapIndex(y, height_, wrap_v_)).ToColor(); };
  Color a = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
  Color b = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
  return Color::LerpUnclamped(a, b, ty);
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (!Writable("SetPixels32")) return false;
  if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
    log::Error("Render", "SetPixels32: " + std::to_string(pixels.size()) + " pixels given for a " +
                             std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    return false;
  }
  if (format_ == TextureFormat::Alpha8) {
    for (std::size_t i = 0; i < pixels.size(); ++i) alpha_[i] = pixels[i].a;
  } else {
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
  }
  return true;
}

bool Texture2D::SetPixels32(int x, int y, int bw, int bh, std::span<const Color32> pixels) {
  if (!Writable("SetPixels32")) return false;
  // The block must lie wholly inside; it is refused, not clipped, and nothing is written. A block
  // of zero area with an empty span passes and changes nothing.
  if (bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > width_ || y + bh > height_ ||
      pixels.size() != static_cast<std::size_t>(bw) * bh) {
    log::Error("Render", "SetPixels32: block outside the texture or of the wrong size");
    return false;
  }
  for (int row = 0; row < bh; ++row) {
    for (int col = 0; col < bw; ++col) {
      const Color32 c = pixels[static_cast<std::size_t>(row) * bw + col];
      const std::size_t i = static_cast<std::size_t>(y + row) * width_ + x + col;
      if (format_ == TextureFormat::Alpha8) {
        alpha_[i] = c.a;
      } else {
        pixels_[i] = c;
      }
    }
  }
  return true;
}

bool Texture2D::SetPixels8(int x, int y, int bw, int bh, std::span<const std::uint8_t> alpha) {
  if (!Writable("SetPixels8")) return false;
  if (format_ != TextureFormat::Alpha8 || bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > width_ || y + bh > height_ ||
      alpha.size() != static_cast<std::size_t>(bw) * bh) {
    log::Error("Render", "SetPixels8: not a single-channel texture, or a block outside it or of the wrong size");
    return false;
  }
  // Source rows are bw apart and destination rows width_ apart, so each row is copied on its own.
  for (int row = 0; row < bh; ++row)
    std::copy_n(alpha.begin() + static_cast<std::ptrdiff_t>(row) * bw, bw,
                alpha_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
  return true;
}

bool Texture2D::UpdateBlock8(int x, int y, int bw, int bh, std::span<const std::uint8_t> alpha) {
  // Checked here as well as in SetPixels8, because the non-readable path goes to QueueBlock, which
  // does no bounds check of its own.
  if (format_ != TextureFormat::Alpha8 || bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > width_ || y + bh > height_ ||
      alpha.size() != static_cast<std::size_t>(bw) * bh) {
    log::Error("Render", "UpdateBlock8: not a single-channel texture, or a block outside it or of the wrong size");
    return false;
  }
  // With KeepOnGpuOnly set, the upload inside Apply may drop the pixels and end readability, so
  // the next block on the same texture takes the QueueBlock path.
  if (readable_) {
    SetPixels8(x, y, bw, bh, alpha);
    Apply(TextureRegion{x, y, bw, bh});
    return true;
  }
  return QueueBlock(TextureRegion{x, y, bw, bh}, alpha.data(), alpha.size());
}

bool Texture2D::UpdateBlock32(int x, int y, int bw, int bh, std::span<const Color32> pixels) {
  if (format_ != TextureFormat::RGBA32 || bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > width_ || y + bh > height_ ||
      pixels.size() != static_cast<std::size_t>(bw) * bh) {
    log::Error("Render", "UpdateBlock32: not an RGBA texture, or a block outside it or of the wrong size");
    return false;
  }
  if (readable_) {
    SetPixels32(x, y, bw, bh, pixels);
    Apply(TextureRegion{x, y, bw, bh});
    return true;
  }
  // The bytes are handed on as they lie in memory, so Color32 must be exactly four bytes without
  // padding.
  static_assert(sizeof(Color32) == 4);
  return QueueBlock(TextureRegion{x, y, bw, bh}, reinterpret_cast<const std::uint8_t*>(pixels.data()),
                    pixels.size() * sizeof(Color32));
}

// The caller has checked that r lies inside the texture and that size equals r.width * r.height *
// bpp.
bool Texture2D::QueueBlock(const TextureRegion& r, const std::uint8_t* bytes, std::size_t size) {
  const std::size_t bpp = format_ == TextureFormat::Alpha8 ? 1 : 4;
  if (!Empty()) {
    // Its pixels wait for an upload of the whole image (the first, or the first after a release).
    std::uint8_t* dst = format_ == TextureFormat::Alpha8 ? alpha_.data() : reinterpret_cast<std::uint8_t*>(pixels_.data());
    const std::size_t row_bytes = static_cast<std::size_t>(r.width) * bpp;
    for (int row = 0; row < r.height; ++row)
      std::copy_n(bytes + static_cast<std::size_t>(row) * row_bytes, row_bytes,
                  dst + (static_cast<std::size_t>(r.y + row) * width_ + r.x) * bpp);
    return true;
  }
  // Neither pixels nor a GPU copy: there is nothing to patch, and the false result tells the owner
  // to supply the whole image.
  if (!gpu_allocated_) return false;
  if (r.empty()) return true;
  // The bytes are copied because the upload may come after the caller's span is gone. Blocks stay
  // in the order given, so where two overlap the later one wins.
  blocks_.push_back({r, std::vector<std::uint8_t>(bytes, bytes + size)});
  pending_upload_ = true;
  if (gl::HasContext()) Upload();
  return true;
}

// Sets flags only. Pixels already uploaded stay in memory until another upload runs.
void Texture2D::KeepOnGpuOnly() {
  gpu_only_ = true;
  drop_after_upload_ = true;
}

bool Texture2D::SetPixels(std::span<const Color> pixels) {
  if (!Writable("SetPixels")) return false;
  if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
    log::Error("Render", "SetPixels: wrong pixel count");
    return false;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Color32 c = Color32::FromColor(pixels[i]);
    if (format_ == TextureFormat::Alpha8) {
      alpha_[i] = c.a;
    } else {
      pixels_[i] = c;
    }
  }
  return true;
}

void Texture2D::Reinitialize(int width, int height, bool mip_chain) {
  // Must come before the size changes: releasing may read the GPU image back, and that uses the
  // old width_ and height_. Anything read back is then overwritten with transparent black.
  ReleaseGpu();
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  mip_chain_ = mip_chain;
  readable_ = true;
  warned_ = false;
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  if (format_ == TextureFormat::Alpha8) {
    alpha_.assign(n, 0);
  } else {
    pixels_.assign(n, Color32{0, 0, 0, 0});
  }
  MarkAll();
  pending_upload_ = pending_mips_ = true;
  // Cancels an earlier request to drop the pixels made through Apply, but keeps the one made by
  // KeepOnGpuOnly, which holds for the life of the texture.
  drop_after_upload_ = gpu_only_;
  sampler_dirty_ = true;
}

void Texture2D::Apply(bool update_mipmaps, bool make_no_longer_readable) {
  if (!readable_) return;  // nothing new can have been written
  pending_upload_ = true;
  MarkAll();
  // A mip rebuild asked for earlier stays pending: Apply(true) followed by Apply(false) before an
  // upload still rebuilds the chain.
  pending_mips_ = pending_mips_ || update_mipmaps;
  if (make_no_longer_readable) {
    drop_after_upload_ = true;
    // Access ends at once, while the pixels themselves stay until the upload has used them.
    readable_ = false;
  }
  if (gl::HasContext()) Upload();
}

void Texture2D::Apply(const TextureRegion& region) {
  if (!readable_) return;
  // The region is clipped to the texture: x = -2 with width 5 becomes columns 0 to 2. A region
  // wholly outside leaves nothing to mark.
  const int x0 = std::clamp(region.x, 0, width_), y0 = std::clamp(region.y, 0, height_);
  const int x1 = std::clamp(region.x + region.width, 0, width_), y1 = std::clamp(region.y + region.height, 0, height_);
  if (x1 <= x0 || y1 <= y0) return;
  TextureRegion& p = pending_region_;
  if (p.empty()) {
    p = {x0, y0, x1 - x0, y1 - y0};
  } else {
    // The old far edges are taken before x and y move, as the width depends on both. {0, 0, 2, 2}
    // joined with {6, 6, 2, 2} gives {0, 0, 8, 8}, so distant marks also resend what lies between
    // them.
    const int px1 = p.x + p.width, py1 = p.y + p.height;
    p.x = std::min(p.x, x0);
    p.y = std::min(p.y, y0);
    p.width = std::max(px1, x1) - p.x;
    p.height = std::max(py1, y1) - p.y;
  }
  pending_upload_ = true;
  if (gl::HasContext()) Upload();
}

TextureRegion Texture2D::PendingUpload() const {
  if (!pending_upload_ && gpu_allocated_) return {};
  if (!gpu_allocated_) return {0, 0, width_, height_};
  TextureRegion r = pending_region_;
  // Queued blocks are merged into one bounding box for the answer only; Upload still sends them
  // one by one.
  for (const Block& b : blocks_) {
    if (r.empty()) {
      r = b.region;
      continue;
    }
    const int x1 = std::max(r.x + r.width, b.region.x + b.region.width);
    const int y1 = std::max(r.y + r.height, b.region.y + b.region.height);
    r.x = std::min(r.x, b.region.x);
    r.y = std::min(r.y, b.region.y);
    r.width = x1 - r.x;
    r.height = y1 - r.y;
  }
  return r;
}

int Texture2D::MipmapCount() const {
  if (!mip_chain_) return 1;
  // The longer side decides the count: 5 x 3 goes 5, 2, 1 and gives 3 levels, the same number
  // UploadMipChain produces with level 0.
  int n = 1, s = std::max(width_, height_);
  while (s > 1) {
    s >>= 1;
    ++n;
  }
  return n;
}

// Needs a current context, which the callers check. It leaves the texture bound to GL_TEXTURE_2D.
void Texture2D::Upload() {
  if (!pending_upload_) return;
  if (Empty()) {
    // No pixels: only the blocks written since the last upload go, into the GPU copy.
    if (gpu_allocated_ && !blocks_.empty()) {
      glBindTexture(GL_TEXTURE_2D, gl_);
      // Block rows are packed without padding. With GL's default alignment of 4, a
      // one-byte-per-pixel row of width 3 would be read as 4 bytes and the image would shear.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const GLenum block_layout = format_ == TextureFormat::Alpha8 ? GL_RED : GL_RGBA;
      for (const Block& b : blocks_) {
        const TextureRegion& r = b.region;
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, block_layout, GL_UNSIGNED_BYTE, b.bytes.data());
        uploaded_bytes_ += b.bytes.size();
      }
    }
    blocks_.clear();
    blocks_.shrink_to_fit();
    pending_upload_ = false;
    return;
  }
  bool fresh = gl_ == 0;
  if (fresh) glGenTextures(1, &gl_);
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool alpha8 = format_ == TextureFormat::Alpha8;
  const GLenum layout = alpha8 ? GL_RED : GL_RGBA;
  const void* data = alpha8 ? static_cast<const void*>(alpha_.data()) : static_cast<const void*>(pixels_.data());
  const int bpp = alpha8 ? 1 : 4;
  if (fresh || !gpu_allocated_) {
    // First upload: allocates storage and sends the whole image, whatever region was marked. Later
    // uploads reuse the storage and send only the marked rectangle.
    glTexImage2D(GL_TEXTURE_2D, 0, alpha8 ? GL_R8 : GL_RGBA8, width_, height_, 0, layout, GL_UNSIGNED_BYTE, data);
    if (alpha8) {
      // Sampled as white with the stored alpha, as the RGBA form of the same image would be.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    gpu_allocated_ = true;
    uploaded_bytes_ += static_cast<std::uint64_t>(width_) * height_ * bpp;
  } else if (!pending_region_.empty()) {
    const TextureRegion& r = pending_region_;
    // data points at the whole image, so these three settings make GL step by full rows and start
    // at (r.x, r.y). They belong to the context, not the texture, and are reset below; otherwise
    // the next upload of any texture would read from wrong offsets.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, layout, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    uploaded_bytes_ += static_cast<std::uint64_t>(r.width) * r.height * bpp;
  }
  pending_region_ = {};
  // A fresh texture always gets its chain so that sampling with a mip filter is complete.
  if (mip_chain_ && (pending_mips_ || fresh))
    UploadMipChain(width_, height_, bpp, static_cast<const std::uint8_t*>(data), alpha8 ? GL_R8 : GL_RGBA8, layout,
                   uploaded_bytes_);
  ApplySampler();
  pending_upload_ = pending_mips_ = false;
  // Comes after the mip chain is built, since data points into these vectors. shrink_to_fit asks
  // for the memory back, which clear alone does not.
  if (drop_after_upload_) {
    pixels_.clear();
    pixels_.shrink_to_fit();
    alpha_.clear();
    alpha_.shrink_to_fit();
    if (gpu_only_) readable_ = false;
  }
}

unsigned Texture2D::GpuHandle() {
  if (!gl::HasContext()) return 0;
  // Without a GL name there is nothing to bind, so an upload is forced. If the pixels are gone
  // too, Upload does nothing and 0 is returned.
  if (gl_ == 0) pending_upload_ = true;
  if (pending_upload_) Upload();
  // A filter or wrap change alone resends only the sampler state, not the pixels.
  if (sampler_dirty_ && gl_ != 0) {
    glBindTexture(GL_TEXTURE_2D, gl_);
    ApplySampler();
  }
  return gl_;
}

// Called by ReleaseGpu with a context current and gl_ alive. GL cannot read a texture's pixels
// directly on every platform, so it is attached to a temporary framebuffer. Rows arrive bottom
// first, the order pixels_ uses, and the caller's read framebuffer is put back at the end.
void Texture2D::ReadBack() {
  if (pending_upload_) Upload();  // blocks still waiting belong to the image
  GLint prev = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_, 0);
  if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // RGBA reads are the one form every device answers; a single-channel image comes back in red.
    std::vector<Color32> px(static_cast<std::size_t>(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (format_ == TextureFormat::Alpha8) {
      alpha_.resize(px.size());
      for (std::size_t i = 0; i < px.size(); ++i) alpha_[i] = px[i].r;
    } else {
      pixels_ = std::move(px);
    }
  } else {
    // The pixel vectors stay empty after a failure, so the texture then reports NeedsImage once
    // its GPU copy is gone.
    log::Error("Render", "Texture '" + name + "' could not be read back before its GPU copy was released");
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev));
  glDeleteFramebuffers(1, &fbo);
}

void Texture2D::ReleaseGpu() {
  // Reading back has to precede the delete. It is limited to textures whose GPU copy is the sole
  // one; others still hold pixels or leave the image to their owner.
  if (gpu_only_ && Empty() && gpu_allocated_ && gl_ != 0 && gl::HasContext()) ReadBack();
  if (gl_ != 0 && gl::HasContext()) glDeleteTextures(1, &gl_);
  gl_ = 0;
  gpu_allocated_ = false;
  sampler_dirty_ = true;
  blocks_.clear();  // they went to the copy just released; the owner gives the whole image again
  // Pixels still held, or just read back, are sent whole on the next use. Without any there is
  // nothing to send, and GpuHandle gives 0 until new ones arrive.
  pending_upload_ = !Empty();
  if (pending_upload_) MarkAll();
}

// ---------------------------------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height, int depth_bits)
    : Texture(width, height), requested_depth_(depth_bits) {
  // With Repeat, linear filtering at a border would blend in the opposite edge of the target.
  wrap_u_ = wrap_v_ = WrapMode::Clamp;
}

RenderTexture::~RenderTexture() { Release(); }

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth_bits) {
  return std::make_shared<RenderTexture>(width, height, depth_bits);
}

bool RenderTexture::Create() {
  if (fbo_ != 0) return true;
  if (!gl::HasContext()) {
    // Not a refusal by the device: a later draw with a context tries again.
    log::Warn("Render", "RenderTexture: no graphics context, cannot create");
    return false;
  }
  // Assumed failed until proven otherwise, so every return below keeps the mark without setting it
  // itself. The missing-context return above comes first and leaves it alone.
  create_failed_ = true;
  int max = gl::MaxTextureSize();
  if (width_ > max || height_ > max) {
    log::Warn("Render", "RenderTexture: " + std::to_string(width_) + "x" + std::to_string(height_) +
                            " exceeds the device limit of " + std::to_string(max));
    return false;
  }
  // Clears errors left by earlier GL calls, which the check in the loop below would otherwise take
  // for a refused depth buffer.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint prev_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  glGenTextures(1, &gl_);
  glBindTexture(GL_TEXTURE_2D, gl_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  ApplySampler();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_, 0);

  // Depth as asked, then 16 bits, then none: a device that cannot give one still gets a target.
  std::vector<int> tries;
  if (requested_depth_ >= 24) tries.push_back(24);
  if (requested_depth_ >= 16) tries.push_back(16);
  tries.push_back(0);
  bool ok = false;
  for (int bits : tries) {
    // The depth buffer that just failed is detached and deleted first, so the last try, with 0
    // bits, really runs on colour alone.
    if (depth_rb_ != 0) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
      glDeleteRenderbuffers(1, &depth_rb_);
      depth_rb_ = 0;
    }
    if (bits > 0) {
      glGenRenderbuffers(1, &depth_rb_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
      glRenderbufferStorage(GL_RENDERBUFFER, bits == 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                            width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
    }
    bool errors = glGetError() != GL_NO_ERROR;
    if (!errors && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      depth_bits_ = bits;
      ok = true;
      break;
    }
  }
  // The caller's framebuffer is bound again before any clean-up, on success and failure alike.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
  if (!ok) {
    log::Warn("Render", "RenderTexture: the device refused a " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " target");
    // Release frees the partial objects but does not touch create_failed_, so the refusal lasts
    // until Resize or a later successful Create.
    Release();
    return false;
  }
  create_failed_ = false;
  return true;
}

void RenderTexture::Release() {
  if (gl::HasContext()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
    if (gl_) glDeleteTextures(1, &gl_);
  }
  // The names are zeroed even without a context, so IsCreated turns false and a later Create
  // starts from nothing. Calling Release twice is harmless.
  fbo_ = depth_rb_ = gl_ = 0;
  depth_bits_ = 0;
}

void RenderTexture::Resize(int width, int height) {
  Release();
  // The refusal applied to the old size, so a new one deserves a fresh try.
  create_failed_ = false;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

std::vector<Color32> RenderTexture::ReadPixels() const {
  std::vector<Color32> out;
  if (fbo_ == 0 || !gl::HasContext()) return out;
  out.resize(static_cast<std::size_t>(width_) * height_);
  GLint prev = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev));
  return out;
}

unsigned RenderTexture::GpuHandle() {
  // The refusal flag is tested before Create, so a refused target costs no GL calls or log lines
  // per draw. A missing context does not set that flag, so such a target is tried again next time.
  if (fbo_ == 0 && (create_failed_ || !Create())) return 0;
  if (sampler_dirty_) {
    glBindTexture(GL_TEXTURE_2D, gl_);
    ApplySampler();
  }
  return gl_;
}

}  // namespace orv
