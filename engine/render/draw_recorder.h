#pragma once
// A DrawContext that records what a camera pass submits, without touching GL: the batched
// vertices and indices and the list of draw calls (batch ranges and meshes). The Renderer fills
// one of these for every camera and then plays it to GL, so the recording is exactly the engine's
// own share of a frame; benchmarks and tests record into one of their own to measure or inspect
// submission apart from the driver.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/render/draw.h"

namespace orv {

class DrawRecorder final : public DrawContext {
 public:
  // One draw call: a range of the recorded batch indices, or a mesh with its own buffers.
  struct Command {
    const Material* material = nullptr;    // never null (the default sprite material)
    Texture* texture = nullptr;            // main-texture override, may be null
    const PropertySheet* block = nullptr;  // a copy owned by the recorder, null without overrides
    std::uint64_t block_hash = 0;
    Mesh* mesh = nullptr;
    Matrix4x4 object_to_world;  // meshes only; batches are in world space
    MeshPart mesh_part;         // meshes only
    // The mesh's vertices its part draws: the share its indices take, once an instance.
    std::size_t MeshVertices() const;
    std::uint32_t index_start = 0;
    std::uint32_t index_count = 0;
    // A run of squares (Squares()): drawn instanced, with no batch indices.
    bool squares = false;
    std::uint32_t square_start = 0;
    std::uint32_t square_count = 0;
  };

  // Starts a recording for a camera and the view it sees; drops the previous one (its buffers
  // keep their capacity).
  void Begin(const Camera& camera, const Bounds& view);
  // Completes the last submission (its indices become absolute). Call before reading.
  void Finish();

  // Sorts and submits every renderer the camera sees into this recorder, as a camera pass does
  // before it draws: Begin, the submissions in draw order, Finish. No GL context is needed.
  // Returns how many renderers were submitted.
  int RecordCamera(Camera& camera);

  const Camera& GetCamera() const override { return *camera_; }
  Bounds ViewBounds() const override { return view_; }
  Geometry Triangles(const DrawState& state, int vertex_count, int index_count) override;
  using DrawContext::Triangles;
  std::span<BatchVertex> Quads(const DrawState& state, int quad_count) override;
  std::span<Square> Squares(const DrawState& state, int count) override;
  void DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4& object_to_world, const MeshPart& part) override;
  using DrawContext::DrawMesh;

  std::span<const BatchVertex> Vertices() const { return {vertices_.data(), vertex_count_}; }
  std::span<const std::uint32_t> Indices() const { return {indices_.data(), index_count_}; }
  std::span<const Square> SquareList() const { return {squares_.data(), square_count_}; }
  const std::vector<Command>& Commands() const { return commands_; }
  // Draw calls this recording makes: batches with indices plus meshes with indices.
  int DrawCalls() const;
  // Vertices drawn: batched vertices, four a square, plus those of the recorded meshes' parts.
  int VertexCount() const;
  bool HasCamera() const { return camera_ != nullptr; }

 private:
  void FixUp();
  // `block_hash`: the content hash of the state's overrides (0 without).
  Command MakeCommand(const DrawState& state, std::uint64_t block_hash);
  static std::uint64_t BlockHash(const DrawState& state);
  Command& BatchFor(const DrawState& state);
  // Room for more vertices and indices; returns the offsets of the first new ones.
  std::size_t GrowVertices(std::size_t n);
  std::size_t GrowIndices(std::size_t n);

  const Camera* camera_ = nullptr;
  Bounds view_;
  // Used prefixes of buffers that only grow: the caller writes every element it asks for, so
  // nothing is initialised twice.
  std::vector<BatchVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Square> squares_;
  std::size_t vertex_count_ = 0, index_count_ = 0, square_count_ = 0;
  std::vector<Command> commands_;
  // Stable addresses for Command::block. Sheets stay across recordings and are assigned over,
  // so a steady frame's overrides reuse their storage instead of allocating a copy per draw.
  std::deque<PropertySheet> blocks_;
  std::size_t blocks_used_ = 0;
  std::uint64_t last_block_hash_ = 0;
  std::size_t fix_start_ = 0, fix_count_ = 0;
  std::uint32_t fix_base_ = 0;
};

}  // namespace orv
