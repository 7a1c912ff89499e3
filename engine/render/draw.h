#pragma once
// How renderer components hand geometry to the frame. The Renderer sorts the visible renderers
// of a camera, then calls each one's Submit(DrawContext&) in draw order; consecutive submissions
// that share material, texture and property values are merged into one draw call.
//
// Batched geometry is given in world space (the vertex shader's orv_ObjectToWorld is identity for
// it); meshes keep their own buffers and are drawn with their object-to-world matrix.
#include <cstdint>
#include <span>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace orv {

class Camera;

// The vertex of batched geometry (24 bytes): attributes a_position, a_color, a_uv.
struct BatchVertex {
  float x = 0, y = 0, z = 0;
  Color32 color{255, 255, 255, 255};
  float u = 0, v = 0;

  BatchVertex() = default;
  BatchVertex(const Vec3& p, Color32 c, Vec2 uv) : x(p.x), y(p.y), z(p.z), color(c), u(uv.x), v(uv.y) {}
};
static_assert(sizeof(BatchVertex) == 24);

// An upright square facing the camera (20 bytes): its centre, half its side and its colour, as
// particles draw. Drawn as the quad SquareQuad writes, corners (-h, -h), (-h, h), (h, h), (h, -h)
// with uv (0, 0), (0, 1), (1, 1), (1, 0).
struct Square {
  float x = 0, y = 0, z = 0, half = 0;
  Color32 color{255, 255, 255, 255};
};
static_assert(sizeof(Square) == 20);

// The four vertices of a square's quad, in the order DrawContext::Quads takes them.
inline void SquareQuad(const Square& s, BatchVertex* out) {
  const float x0 = s.x + -s.half, x1 = s.x + s.half, y0 = s.y + -s.half, y1 = s.y + s.half;
  out[0] = BatchVertex(Vec3(x0, y0, s.z), s.color, {0, 0});
  out[1] = BatchVertex(Vec3(x0, y1, s.z), s.color, {0, 1});
  out[2] = BatchVertex(Vec3(x1, y1, s.z), s.color, {1, 1});
  out[3] = BatchVertex(Vec3(x1, y0, s.z), s.color, {1, 0});
}

// What a batch is keyed by. The material and texture must outlive the camera pass (the
// renderer's own references keep them); property values are copied when submitted.
struct DrawState {
  const Material* material = nullptr;          // null: the default sprite material
  Texture* texture = nullptr;                  // replaces the material's "_MainTex" when set
  const MaterialPropertyBlock* properties = nullptr;  // per-renderer overrides, may be null
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  // The camera being drawn and the view it sees (world units).
  virtual const Camera& GetCamera() const = 0;
  virtual Bounds ViewBounds() const = 0;

  // Room for vertex_count vertices and index_count indices in the current batch. The caller
  // fills every vertex and index; indices are relative to the first returned vertex (0 is the
  // first). The spans are valid until the next call on this context.
  struct Geometry {
    std::span<BatchVertex> vertices;
    std::span<std::uint32_t> indices;
  };
  virtual Geometry Triangles(const DrawState& state, int vertex_count, int index_count) = 0;

  // Room for quad_count quads of four vertices each; the context writes the indices. Vertices
  // of a quad run around it (e.g. bottom-left, top-left, top-right, bottom-right): triangles
  // (0, 1, 2) and (2, 3, 0).
  virtual std::span<BatchVertex> Quads(const DrawState& state, int quad_count) = 0;

  // Room for `count` squares, drawn as their quads would be: the vertex shader makes the corners,
  // so a square costs a fifth of a quad's bytes here. Empty when this context cannot (the
  // default) or the state's shader lacks the standard attributes (Shader::DrawsSquares): the
  // caller then writes quads.
  virtual std::span<Square> Squares(const DrawState& state, int count) { return {}; }

  // Copies ready-made geometry (indices relative to the first vertex).
  void Triangles(const DrawState& state, std::span<const BatchVertex> vertices,
                 std::span<const std::uint32_t> indices);

  // Which part of a mesh a draw takes: its first `index_count` indices (0: all of them), drawn
  // `instances` times (the vertex shader tells the copies apart by gl_InstanceID).
  struct MeshPart {
    std::uint32_t index_count = 0;
    std::uint32_t instances = 1;
  };

  // Draws a mesh with its own buffers (ends the current batch).
  virtual void DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4& object_to_world, const MeshPart& part) = 0;
  void DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4& object_to_world) {
    DrawMesh(state, mesh, object_to_world, MeshPart{});
  }
};

}  // namespace orv
