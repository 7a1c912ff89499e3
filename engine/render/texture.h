#pragma once
// Textures: RGBA8 or single-channel images built from pixel arrays (Texture2D) and colour targets
// a camera draws into (RenderTexture). Pixel rows run from the bottom of the image upwards, so pixel (x, y) is
// at index y * width + x and uv (0, 0) is its bottom-left corner.
//
// Everything here works without a GL context: pixels stay in memory and are uploaded the first
// time the texture is drawn with a context current. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace orv {

class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Stable per texture and never reused: batching compares it.
  std::uint32_t Id() const { return id_; }

  std::string name;

  void SetFilterMode(FilterMode mode);
  FilterMode GetFilterMode() const { return filter_; }
  void SetWrapMode(WrapMode mode);  // both axes
  void SetWrapModeU(WrapMode mode);
  void SetWrapModeV(WrapMode mode);
  WrapMode WrapModeU() const { return wrap_u_; }
  WrapMode WrapModeV() const { return wrap_v_; }

  // The GL texture name, uploading pending pixels first. 0 when nothing can be bound (no
  // context, a render texture that failed to create). Renderer internal.
  virtual unsigned GpuHandle() = 0;
  virtual bool HasMips() const { return false; }
  // Releases the GL objects (the context is going away); pixels a texture still holds survive
  // and are uploaded again on the next use.
  virtual void ReleaseGpu() = 0;

 protected:
  Texture(int width, int height);
  void ApplySampler();  // with the texture bound to GL_TEXTURE_2D

  int width_ = 0;
  int height_ = 0;
  std::uint32_t id_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_u_ = WrapMode::Repeat;
  WrapMode wrap_v_ = WrapMode::Repeat;
  bool sampler_dirty_ = true;
  unsigned gl_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

// Pixel storage of a Texture2D. Alpha8 keeps one byte per pixel and samples as white with that
// alpha (as an RGBA texture of white pixels would), at a quarter of the memory and upload.
enum class TextureFormat { RGBA32, Alpha8 };

// A rectangle of texture pixels (x, y from the bottom-left); empty when width or height is 0.
struct TextureRegion {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const TextureRegion&) const = default;
};

class Texture2D : public Texture {
 public:
  // Initially transparent black. Sizes below 1 are raised to 1.
  Texture2D(int width, int height, bool mip_chain = false);
  Texture2D(int width, int height, TextureFormat format, bool mip_chain = false);
  ~Texture2D() override;
  static std::shared_ptr<Texture2D> Create(int width, int height, bool mip_chain = false);
  static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format, bool mip_chain = false);
  TextureFormat Format() const { return format_; }
  // Shared 1x1 textures for materials and sprites that have none.
  static const std::shared_ptr<Texture2D>& White();
  static const std::shared_ptr<Texture2D>& Black();

  // Pixel access. Each fails (returns false, logs once per texture) after the texture was made
  // non-readable, and for out-of-range coordinates or arrays of the wrong size.
  bool SetPixel(int x, int y, const Color& c);
  bool SetPixel32(int x, int y, Color32 c);
  Color GetPixel(int x, int y) const;  // clamped to the edge; transparent black when unreadable
  Color32 GetPixel32(int x, int y) const;
  // Bilinear sample at uv (0..1), with this texture's wrap modes.
  Color GetPixelBilinear(float u, float v) const;
  bool SetPixels32(std::span<const Color32> pixels);  // whole image, width * height entries
  bool SetPixels32(int x, int y, int block_width, int block_height, std::span<const Color32> pixels);
  bool SetPixels(std::span<const Color> pixels);
  // RGBA32 textures only (empty for Alpha8).
  std::span<const Color32> Pixels32() const { return pixels_; }
  // Alpha8 textures only: the alpha bytes, and a block of them written at once.
  std::span<const std::uint8_t> Pixels8() const { return alpha_; }
  bool SetPixels8(int x, int y, int block_width, int block_height, std::span<const std::uint8_t> alpha);
  // Alpha8: a block written and marked for upload. On a texture made non-readable (whose owner
  // keeps the image, so the texture need not) the block alone is kept until the next upload
  // sends it to the GPU copy. False when such a texture holds neither pixels nor a GPU copy (it
  // was released): its owner gives the whole image again (NeedsImage).
  bool UpdateBlock8(int x, int y, int block_width, int block_height, std::span<const std::uint8_t> alpha);
  // RGBA32: the same for a texture kept on the GPU alone (KeepOnGpuOnly): while readable the
  // block is written and marked for upload, afterwards it waits for the next upload.
  bool UpdateBlock32(int x, int y, int block_width, int block_height, std::span<const Color32> pixels);
  // Non-readable, and its GPU copy released: nothing is left to draw it from.
  bool NeedsImage() const { return !readable_ && Empty() && !gpu_allocated_; }
  // For an image that only ever grows by blocks and is never read: the CPU copy goes after the
  // next upload (the texture stops being readable then, not before), later blocks come through
  // UpdateBlock32 / UpdateBlock8, and releasing the GPU copy reads the image back first, so it
  // survives a context torn down as a readable texture's pixels do.
  void KeepOnGpuOnly();
  // Changes size and clears to transparent black; also makes a non-readable texture readable again.
  void Reinitialize(int width, int height, bool mip_chain);

  // Marks the written pixels for upload (on the next draw, or now when a context is current).
  // update_mipmaps rebuilds the mip chain; make_no_longer_readable drops the CPU copy after the
  // upload, so that no later pixel access works.
  void Apply(bool update_mipmaps = true, bool make_no_longer_readable = false);
  // Marks only a rectangle for upload: the next upload sends that block (the union of the
  // rectangles marked since) instead of the whole image. Mips are not rebuilt.
  void Apply(const TextureRegion& region);
  // What the next upload sends (empty: nothing pending); the whole image before the first.
  TextureRegion PendingUpload() const;
  // Bytes of pixel data sent to GL over this texture's life (tests and benchmarks).
  std::uint64_t UploadedBytes() const { return uploaded_bytes_; }

  bool IsReadable() const { return readable_; }
  bool HasMips() const override { return mip_chain_; }
  int MipmapCount() const;

  unsigned GpuHandle() override;
  void ReleaseGpu() override;

 private:
  bool Writable(const char* what) const;
  void Upload();
  bool Empty() const { return pixels_.empty() && alpha_.empty(); }
  void MarkAll() { pending_region_ = {0, 0, width_, height_}; }

  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<Color32> pixels_;
  std::vector<std::uint8_t> alpha_;
  struct Block {
    TextureRegion region;
    std::vector<std::uint8_t> bytes;  // in the texture's format, rows packed
  };
  // Takes a block for a texture made non-readable: into its pixels while it still holds them,
  // else kept for the next upload. False when neither pixels nor a GPU copy exist.
  bool QueueBlock(const TextureRegion& region, const std::uint8_t* bytes, std::size_t size);
  void ReadBack();
  std::vector<Block> blocks_;  // UpdateBlock8/32 on a texture without pixels, until the next upload
  TextureRegion pending_region_{};
  std::uint64_t uploaded_bytes_ = 0;
  bool mip_chain_ = false;
  bool readable_ = true;
  bool pending_upload_ = true;
  bool pending_mips_ = true;
  bool drop_after_upload_ = false;
  bool gpu_only_ = false;
  bool gpu_allocated_ = false;
  mutable bool warned_ = false;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

// A colour target: RGBA8 with a depth buffer of the asked bits. Create() tries the depth asked
// for, then 16 bits, then none, and reports false when the device refuses every form (or no
// context is current, or the size is beyond what the device supports).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depth_bits = 24);
  ~RenderTexture() override;
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth_bits = 24);

  bool Create();
  bool IsCreated() const { return fbo_ != 0; }
  // The device refused this size: cameras and draws stop asking until Resize (Create() itself
  // still tries again when called).
  bool CreateFailed() const { return create_failed_; }
  void Release();
  int RequestedDepth() const { return requested_depth_; }
  int DepthBits() const { return depth_bits_; }  // what Create() obtained
  // Destroys the GL objects and takes a new size; Create() again (cameras do it on demand).
  void Resize(int width, int height);

  // Reads the colour buffer back, bottom row first. Empty when not created.
  std::vector<Color32> ReadPixels() const;

  unsigned GpuHandle() override;
  void ReleaseGpu() override { Release(); }
  unsigned Framebuffer() const { return fbo_; }  // Renderer internal

 private:
  int requested_depth_ = 24;
  int depth_bits_ = 0;
  unsigned fbo_ = 0;
  unsigned depth_rb_ = 0;
  bool create_failed_ = false;  // stops draws from retrying (and logging) every frame
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace orv
