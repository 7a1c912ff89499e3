/*
 * Keeps editable mesh data on the CPU and copies it to OpenGL buffers only when a draw needs it.
 * Setters replace whole streams and mark the mesh dirty; Bind interleaves the streams, uploads
 * them once and afterwards just binds the vertex array. Indices are checked against the vertices
 * present when they are set, so vertices go in first, and Bind checks again because vertices may
 * shrink later. A process-wide list of live meshes lets other code visit each one.
 */
#include "engine/render/mesh.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/gpu_registry.h"

namespace orv {

namespace {
// Never destroyed, like the texture registry: meshes may outlive it in other statics at exit.
std::vector<Mesh*>& Live() {
  static auto* live = new std::vector<Mesh*>();
  return *live;
}
}  // namespace

namespace render_detail {
void ForEachLiveMesh(const std::function<void(Mesh&)>& fn) {
  // Walks a copy, so fn may create meshes or destroy the one it is given. It must not destroy one
  // still to be visited.
  std::vector<Mesh*> copy = Live();
  for (Mesh* m : copy) fn(*m);
}
}  // namespace render_detail

Mesh::Mesh() { Live().push_back(this); }
Mesh::~Mesh() {
  ReleaseGpu();
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::shared_ptr<Mesh> Mesh::Create() { return std::make_shared<Mesh>(); }

// Leaves indices and bounds as they were: call RecalculateBounds, or SetIndices again, when the
// shape changes.
void Mesh::SetVertices(std::span<const Vec3> positions) {
  positions_.assign(positions.begin(), positions.end());
  Touch();
}

// The length is not checked here, so colours may be set before the vertices; Bind compares the
// two.
void Mesh::SetColors(std::span<const Color32> colors) {
  colors_.assign(colors.begin(), colors.end());
  Touch();
}

void Mesh::SetColors(std::span<const Color> colors) {
  colors_.resize(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) colors_[i] = Color32::FromColor(colors[i]);
  Touch();
}

void Mesh::SetUVs(int channel, std::span<const Vec2> uvs) {
  if (channel != 0 && channel != 1) {
    log::Warn("Render", "Mesh::SetUVs: only channels 0 and 1 exist");
    return;
  }
  (channel == 0 ? uv0_ : uv1_).assign(uvs.begin(), uvs.end());
  Touch();
}

bool Mesh::SetIndexFormat(IndexFormat format) {
  // 65536 vertices still pass, as their highest index is 65535.
  if (format == IndexFormat::UInt16 && positions_.size() > 65536) {
    log::Error("Render", "Mesh '" + name + "': 16-bit indices cannot address " + std::to_string(positions_.size()) +
                             " vertices");
    return false;
  }
  // The index buffer has to be rebuilt in the new width.
  if (index_format_ != format) Touch();
  index_format_ = format;
  return true;
}

// Line strips and points accept any count, and an empty list passes. Seven indices fail as
// triangles, since 7 % 3 is 1.
bool Mesh::CheckIndices(std::span<const std::uint32_t> indices, MeshTopology topology) const {
  std::size_t n = indices.size();
  if ((topology == MeshTopology::Triangles && n % 3 != 0) || (topology == MeshTopology::Lines && n % 2 != 0)) {
    log::Error("Render", "Mesh '" + name + "': index count " + std::to_string(n) + " does not fit the topology");
    return false;
  }
  // With 4 vertices index 3 passes and 4 fails; with none, every index fails.
  std::uint32_t limit = static_cast<std::uint32_t>(positions_.size());
  if (index_format_ == IndexFormat::UInt16) limit = std::min<std::uint32_t>(limit, 65536);
  for (std::uint32_t i : indices)
    if (i >= limit) {
      log::Error("Render", "Mesh '" + name + "': index " + std::to_string(i) + " out of range (" +
                               std::to_string(positions_.size()) + " vertices" +
                               (index_format_ == IndexFormat::UInt16 ? ", 16-bit indices)" : ")"));
      return false;
    }
  return true;
}

bool Mesh::SetIndices(std::span<const std::int32_t> indices, MeshTopology topology, bool calculate_bounds) {
  std::vector<std::uint32_t> u(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Tested before the cast, which would turn -1 into 4294967295.
    if (indices[i] < 0) {
      log::Error("Render", "Mesh '" + name + "': negative index");
      return false;
    }
    u[i] = static_cast<std::uint32_t>(indices[i]);
  }
  return SetIndices(std::span<const std::uint32_t>(u), topology, calculate_bounds);
}

bool Mesh::SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology, bool calculate_bounds) {
  // Nothing is modified before this check passes, so a failure keeps the old indices, topology and
  // bounds.
  if (!CheckIndices(indices, topology)) return false;
  indices_.assign(indices.begin(), indices.end());
  // Kept so that Bind can compare one number with the vertex count instead of scanning the indices
  // at each draw.
  max_index_ = indices_.empty() ? 0 : *std::max_element(indices_.begin(), indices_.end());
  warned_short_ = false;
  topology_ = topology;
  if (calculate_bounds) RecalculateBounds();
  Touch();
  return true;
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex, not zero, so a mesh spanning x from 2 to 5 does not stretch to the
  // origin.
  Vec3 mn = positions_[0], mx = positions_[0];
  for (const Vec3& p : positions_) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
  bounds_ = Bounds::FromMinMax(mn, mx);
}

// Topology, index format and the dynamic hint survive, and so do the GL buffers, for the next
// upload.
void Mesh::Clear() {
  positions_.clear();
  colors_.clear();
  uv0_.clear();
  uv1_.clear();
  indices_.clear();
  max_index_ = 0;
  bounds_ = {};
  Touch();
}

bool Mesh::Bind() {
  if (indices_.empty() || positions_.empty() || !gl::HasContext()) return false;
  if (index_format_ == IndexFormat::UInt16 && positions_.size() > 65536) return false;
  if (max_index_ >= positions_.size()) {
    // Drawing would read past the vertex buffer.
    if (!warned_short_) {
      warned_short_ = true;
      log::Error("Render", "Mesh '" + name + "': index " + std::to_string(max_index_) + " past its " +
                               std::to_string(positions_.size()) + " vertices; not drawn");
    }
    return false;
  }
  if (vao_ == 0) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    dirty_ = true;
  }
  // Bound before the uploads, because the vertex array records the attribute pointers and the
  // index buffer set below.
  glBindVertexArray(vao_);
  if (dirty_) {
    const std::size_t n = positions_.size();
    const bool colors = colors_.size() == n, uv0 = uv0_.size() == n;
    has_uv1_ = uv1_.size() == n;
    // Position takes 12 bytes, colour 4 and uv0 8, making 24; uv1 adds 8 at offset 24.
    const std::size_t stride = has_uv1_ ? 32 : 24;
    std::vector<unsigned char> data(n * stride);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char* d = data.data() + i * stride;
      std::memcpy(d, &positions_[i], 12);
      Color32 c = colors ? colors_[i] : Color32{255, 255, 255, 255};
      std::memcpy(d + 12, &c, 4);
      Vec2 t = uv0 ? uv0_[i] : Vec2{};
      std::memcpy(d + 16, &t, 8);
      if (has_uv1_) std::memcpy(d + 24, &uv1_[i], 8);
    }
    GLenum usage = dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A dynamic mesh reuses storage that is large enough: after 100 vertices at 24 bytes (2400),
    // an upload of 50 rewrites the first 1200 and the recorded size stays 2400. A static mesh gets
    // new storage at each upload.
    if (data.size() > vbo_bytes_ || !dynamic_) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), usage);
      vbo_bytes_ = data.size();
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size()), data.data());
    }
    GLsizei s = static_cast<GLsizei>(stride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(16));
    if (has_uv1_) {
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(24));
    } else {
      // An earlier upload may have enabled this array, and the 24-byte layout has no uv1 to read.
      glDisableVertexAttribArray(3);
      glVertexAttrib2f(3, 0, 0);
    }

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    std::size_t ibytes;
    const void* idata;
    std::vector<std::uint16_t> shorts;
    if (index_format_ == IndexFormat::UInt16) {
      // Narrowing loses nothing: the checks at the top keep each index below a vertex count of at
      // most 65536.
      shorts.assign(indices_.begin(), indices_.end());
      ibytes = shorts.size() * 2;
      idata = shorts.data();
    } else {
      ibytes = indices_.size() * 4;
      idata = indices_.data();
    }
    if (ibytes > ibo_bytes_ || !dynamic_) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), idata, usage);
      ibo_bytes_ = ibytes;
    } else {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), idata);
    }
    dirty_ = false;
  }
  return true;
}

// The CPU streams stay, so the next Bind creates and fills new buffers. Without a context the
// names are only forgotten.
void Mesh::ReleaseGpu() {
  if (vao_ != 0 && gl::HasContext()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
  // Zero sizes make the next upload allocate storage, even for a dynamic mesh.
  vbo_bytes_ = ibo_bytes_ = 0;
  dirty_ = true;
}

}  // namespace orv
