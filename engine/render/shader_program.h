#pragma once
// Renderer-internal: a compiled shader variant and how uniforms get their values.
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace orv {

struct Shader::Program {
  GLuint id = 0;
  bool failed = false;
  GLint loc_vp = -1, loc_model = -1, loc_time = -1, loc_screen = -1;
  struct Uniform {
    int prop_id = -1;
    GLint location = -1;
    GLenum type = 0;
    GLint size = 1;
    int unit = -1;  // texture unit for samplers
    const ShaderProperty* decl = nullptr;
  };
  std::vector<Uniform> uniforms;
  std::uint64_t frame_stamp = 0;  // the camera pass whose built-ins were last set
};

// Attribute locations of a squares variant's corner and square (a_color stays at 1).
inline constexpr GLuint kCornerAttribute = 4;
inline constexpr GLuint kSquareAttribute = 5;

namespace render_detail {

// Values of the built-in uniforms for one camera pass.
struct PassUniforms {
  Matrix4x4 view_projection;
  Vec4 time;
  Vec4 screen;
  std::uint64_t stamp = 0;  // changes per pass
};

// Binds the program and sets every uniform for one draw: built-ins of the pass, then properties
// (main-texture override, block, material, globals, declared default). Returns false when the
// program cannot draw.
bool ApplyProgram(Shader::Program& program, const Shader& shader, const PassUniforms& pass,
                  const Matrix4x4& object_to_world, const PropertySheet* block, const PropertySheet* material,
                  Texture* main_texture);

const PropertySheet& Globals();
int MainTexId();

}  // namespace render_detail
}  // namespace orv
