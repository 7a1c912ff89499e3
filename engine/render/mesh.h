#pragma once
// Meshes built at run time: positions with z, colours, uv0 (and an optional uv1), 16- or 32-bit
// indices, explicit or computed bounds. Edits are uploaded on the next draw. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace orv {

enum class IndexFormat { UInt16, UInt32 };
enum class MeshTopology { Triangles, Lines, LineStrip, Points };

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  static std::shared_ptr<Mesh> Create();

  std::string name;

  // Vertex streams. Colours and uvs of a length other than the vertex count are ignored at draw
  // time (white and zero are used instead), as is a vertex count beyond what the index format
  // can address.
  void SetVertices(std::span<const Vec3> positions);
  void SetColors(std::span<const Color32> colors);
  void SetColors(std::span<const Color> colors);
  void SetUVs(int channel, std::span<const Vec2> uvs);  // channel 0 or 1
  const std::vector<Vec3>& Vertices() const { return positions_; }
  const std::vector<Color32>& Colors32() const { return colors_; }
  const std::vector<Vec2>& UVs(int channel = 0) const { return channel == 1 ? uv1_ : uv0_; }
  int VertexCount() const { return static_cast<int>(positions_.size()); }

  // 16-bit by default. Switching to 16 bits fails while more than 65536 vertices are set.
  bool SetIndexFormat(IndexFormat format);
  IndexFormat GetIndexFormat() const { return index_format_; }

  // Fails (returns false, keeps the old indices) when an index is negative or not below the
  // vertex count, when the count does not fit the topology, or when 16-bit indices cannot
  // address the vertices. calculate_bounds recomputes the bounds from the vertices.
  bool SetIndices(std::span<const std::int32_t> indices, MeshTopology topology = MeshTopology::Triangles,
                  bool calculate_bounds = true);
  bool SetIndices(std::span<const std::uint32_t> indices, MeshTopology topology = MeshTopology::Triangles,
                  bool calculate_bounds = true);
  bool SetTriangles(std::span<const std::int32_t> triangles, bool calculate_bounds = true) {
    return SetIndices(triangles, MeshTopology::Triangles, calculate_bounds);
  }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  MeshTopology Topology() const { return topology_; }

  void RecalculateBounds();
  void SetBounds(const Bounds& b) { bounds_ = b; }
  const Bounds& GetBounds() const { return bounds_; }

  // A hint that the mesh changes often (uses a streaming buffer).
  void MarkDynamic() { dynamic_ = true; }
  bool IsDynamic() const { return dynamic_; }
  // Removes vertices and indices; bounds become empty.
  void Clear();

  // Renderer internal: uploads pending edits and binds the vertex array. False when there is
  // nothing to draw, no context, or indices that point past the vertices (vertices were cut
  // after the indices were set; logged once until indices fit again).
  bool Bind();
  int DrawIndexCount() const { return static_cast<int>(indices_.size()); }
  std::uint64_t Version() const { return version_; }
  void ReleaseGpu();

 private:
  bool CheckIndices(std::span<const std::uint32_t> indices, MeshTopology topology) const;
  void Touch() { ++version_; dirty_ = true; }

  std::vector<Vec3> positions_;
  std::vector<Color32> colors_;
  std::vector<Vec2> uv0_, uv1_;
  std::vector<std::uint32_t> indices_;
  IndexFormat index_format_ = IndexFormat::UInt16;
  MeshTopology topology_ = MeshTopology::Triangles;
  Bounds bounds_{};
  bool dynamic_ = false;
  bool dirty_ = true;
  std::uint64_t version_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::size_t vbo_bytes_ = 0, ibo_bytes_ = 0;
  bool has_uv1_ = false;
  std::uint32_t max_index_ = 0;  // largest index set; checked against the vertices at draw time
  bool warned_short_ = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace orv
