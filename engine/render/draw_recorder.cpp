/*
 * Turns submissions into a flat command list over shared vertex, index and square buffers.
 * Triangles, Quads and Squares extend the last command when its state matches and append one
 * otherwise, while DrawMesh appends one per mesh it accepts. Begin starts a recording and Finish
 * must end it before the indices are read, because those written through Triangles are rebased
 * only by the next FixUp. The spans handed out point into growing vectors, so a later submission
 * may move the storage under them.
 */
#include "engine/render/draw_recorder.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/render/shader.h"

namespace orv {

void DrawRecorder::Begin(const Camera& camera, const Bounds& view) {
  camera_ = &camera;
  view_ = view;
  vertex_count_ = index_count_ = square_count_ = 0;
  commands_.clear();
  // Emptied, not dropped: their storage serves the next copies, and no texture is held past the
  // recording that used it.
  for (std::size_t i = 0; i < blocks_used_; ++i) blocks_[i].Clear();
  blocks_used_ = 0;
  last_block_hash_ = 0;
  fix_start_ = fix_count_ = 0;
}

void DrawRecorder::Finish() { FixUp(); }

int DrawRecorder::RecordCamera(Camera& camera) { return Renderer::SubmitCamera(camera, *this); }

DrawContext::Geometry DrawRecorder::Triangles(const DrawState& state, int vertex_count, int index_count) {
  // The fix_ fields hold one pending range, so the previous caller's indices must be rebased
  // before this call overwrites them.
  FixUp();
  if (vertex_count <= 0 || index_count <= 0) return {};
  // Comes before GrowIndices: a new command takes the current index_count_ as its start. The
  // reference stays good because growing the buffers leaves commands_ alone.
  Command& cmd = BatchFor(state);
  std::uint32_t base = static_cast<std::uint32_t>(GrowVertices(static_cast<std::size_t>(vertex_count)));
  std::size_t istart = GrowIndices(static_cast<std::size_t>(index_count));
  cmd.index_count += static_cast<std::uint32_t>(index_count);
  // The caller writes indices relative to its first vertex; they are rebased on the next call.
  fix_start_ = istart;
  fix_count_ = static_cast<std::size_t>(index_count);
  fix_base_ = base;
  return {std::span<BatchVertex>(vertices_.data() + base, static_cast<std::size_t>(vertex_count)),
          std::span<std::uint32_t>(indices_.data() + istart, static_cast<std::size_t>(index_count))};
}

std::span<BatchVertex> DrawRecorder::Quads(const DrawState& state, int quad_count) {
  FixUp();
  if (quad_count <= 0) return {};
  Command& cmd = BatchFor(state);
  std::uint32_t base = static_cast<std::uint32_t>(GrowVertices(4 * static_cast<std::size_t>(quad_count)));
  std::size_t istart = GrowIndices(6 * static_cast<std::size_t>(quad_count));
  std::uint32_t* idx = indices_.data() + istart;
  for (int q = 0; q < quad_count; ++q) {
    // Indices are written absolute here, so Quads leaves nothing for FixUp. With base 8, the
    // second quad has v = 12 and gets 12, 13, 14, 14, 15, 12.
    std::uint32_t v = base + 4 * static_cast<std::uint32_t>(q);
    idx[0] = v;
    idx[1] = v + 1;
    idx[2] = v + 2;
    idx[3] = v + 2;
    idx[4] = v + 3;
    idx[5] = v;
    idx += 6;
  }
  cmd.index_count += 6 * static_cast<std::uint32_t>(quad_count);
  return {vertices_.data() + base, 4 * static_cast<std::size_t>(quad_count)};
}

std::span<Square> DrawRecorder::Squares(const DrawState& state, int count) {
  FixUp();
  if (count <= 0) return {};
  const Material* mat = state.material ? state.material : Material::DefaultSprite().get();
  // Answers before any command or room is recorded, so a caller that falls back to Quads leaves no
  // empty run behind.
  if (!mat->GetShader() || !mat->GetShader()->DrawsSquares()) return {};
  const std::uint64_t hash = BlockHash(state);
  Command* cmd = nullptr;
  if (!commands_.empty()) {
    Command& last = commands_.back();
    // Only the last command may grow: its squares are then contiguous in squares_, and draw order
    // is kept.
    if (last.squares && last.material == mat && last.texture == state.texture && last.block_hash == hash) cmd = &last;
  }
  if (!cmd) {
    Command made = MakeCommand(state, hash);
    made.squares = true;
    made.square_start = static_cast<std::uint32_t>(square_count_);
    commands_.push_back(made);
    cmd = &commands_.back();
  }
  const std::size_t at = square_count_;
  square_count_ += static_cast<std::size_t>(count);
  if (squares_.size() < square_count_) squares_.resize(std::max(square_count_, 2 * squares_.size()));
  cmd->square_count += static_cast<std::uint32_t>(count);
  return {squares_.data() + at, static_cast<std::size_t>(count)};
}

void DrawRecorder::DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4& object_to_world,
                            const MeshPart& part) {
  FixUp();
  // Nothing would be drawn, so no command is added and the batch before it can still be extended.
  if (mesh.Indices().empty() || part.instances == 0) return;
  Command cmd = MakeCommand(state, BlockHash(state));
  cmd.mesh = &mesh;
  cmd.object_to_world = object_to_world;
  cmd.mesh_part = part;
  const std::uint32_t all = static_cast<std::uint32_t>(mesh.DrawIndexCount());
  // Resolves 0 to the whole mesh and cuts larger requests to it, so readers of the command find
  // the real count.
  if (cmd.mesh_part.index_count == 0 || cmd.mesh_part.index_count > all) cmd.mesh_part.index_count = all;
  commands_.push_back(cmd);
}

int DrawRecorder::DrawCalls() const {
  int n = 0;
  for (const Command& c : commands_)
    n += (c.mesh ? !c.mesh->Indices().empty() : c.squares ? c.square_count > 0 : c.index_count > 0) ? 1 : 0;
  return n;
}

std::size_t DrawRecorder::GrowVertices(std::size_t n) {
  std::size_t at = vertex_count_;
  vertex_count_ += n;
  // At least doubles, so many small submissions cause few reallocations: at size 100, a need of
  // 101 resizes to 200. The size may exceed vertex_count_, which alone marks the used part.
  if (vertices_.size() < vertex_count_) vertices_.resize(std::max(vertex_count_, 2 * vertices_.size()));
  return at;
}

std::size_t DrawRecorder::GrowIndices(std::size_t n) {
  std::size_t at = index_count_;
  index_count_ += n;
  if (indices_.size() < index_count_) indices_.resize(std::max(index_count_, 2 * indices_.size()));
  return at;
}

std::size_t DrawRecorder::Command::MeshVertices() const {
  // Also guards the division below against a mesh without indices.
  if (!mesh || mesh->DrawIndexCount() == 0) return 0;
  // A mesh of 100 vertices and 300 indices, drawn with 150 indices and 4 instances, counts 100 *
  // 150 / 300 * 4 = 200. The division truncates before the instances multiply.
  return static_cast<std::size_t>(mesh->VertexCount()) * mesh_part.index_count /
         static_cast<std::size_t>(mesh->DrawIndexCount()) * mesh_part.instances;
}

int DrawRecorder::VertexCount() const {
  std::size_t n = vertex_count_ + 4 * square_count_;
  for (const Command& c : commands_)
    n += c.MeshVertices();
  return static_cast<int>(n);
}

void DrawRecorder::FixUp() {
  if (fix_count_ == 0) return;
  std::uint32_t* p = indices_.data() + fix_start_;
  // Relative indices 0, 1, 2 with a base of 8 become 8, 9, 10. Clearing the count afterwards keeps
  // a second call from adding the base again.
  for (std::size_t i = 0; i < fix_count_; ++i) p[i] += fix_base_;
  fix_count_ = 0;
}

std::uint64_t DrawRecorder::BlockHash(const DrawState& state) {
  // A null block and an empty one both give 0, so they batch together.
  return state.properties && !state.properties->IsEmpty() ? state.properties->Sheet().ContentHash() : 0;
}

DrawRecorder::Command DrawRecorder::MakeCommand(const DrawState& state, std::uint64_t block_hash) {
  Command cmd;
  cmd.material = state.material ? state.material : Material::DefaultSprite().get();
  cmd.texture = state.texture;
  if (state.properties && !state.properties->IsEmpty()) {
    cmd.block_hash = block_hash;
    // Neighbours with equal overrides share one copy.
    if (blocks_used_ == 0 || last_block_hash_ != cmd.block_hash) {
      if (blocks_used_ == blocks_.size()) blocks_.emplace_back();
      blocks_[blocks_used_++] = state.properties->Sheet();
      last_block_hash_ = cmd.block_hash;
    }
    // Commands without overrides leave the last copy in place, so in a run of A, none, A the third
    // command points at the first one's sheet.
    cmd.block = &blocks_[blocks_used_ - 1];
  }
  return cmd;
}

DrawRecorder::Command& DrawRecorder::BatchFor(const DrawState& state) {
  const Material* mat = state.material ? state.material : Material::DefaultSprite().get();
  const std::uint64_t hash = BlockHash(state);
  if (!commands_.empty()) {
    Command& last = commands_.back();
    // A mesh or a run of squares in between ends the batch, even if the same state returns after
    // it; merging across it would change the draw order.
    if (!last.mesh && !last.squares && last.material == mat && last.texture == state.texture && last.block_hash == hash)
      return last;
  }
  Command cmd = MakeCommand(state, hash);
  cmd.index_start = static_cast<std::uint32_t>(index_count_);
  commands_.push_back(cmd);
  return commands_.back();
}

}  // namespace orv
