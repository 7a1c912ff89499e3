#pragma once
// The shaders of the event scenes are registered once under their name on first use and found by
// it after (a scene made again reuses the compiled program). Every scene shader opens with the same
// prologue, so a mode writes only what follows it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/shader.h"

namespace orv::events {

// The vertex inputs the engine binds by name: the mesh's position, colour and uv, and its matrices.
inline constexpr std::string_view kSceneVertexPrologue =
    "\nin vec3 a_position;\nin vec4 a_color;\nin vec2 a_uv;\nuniform mat4 orv_MatrixVP;\nuniform mat4 orv_ObjectToWorld;";
// The fragment stage's precision and the vertex colour every scene shader passes on.
inline constexpr std::string_view kSceneFragmentPrologue = "\nprecision highp float;\nin vec4 v_color;";

// `vertex` and `fragment` are the stages' text after the prologues.
inline ShaderPtr SceneShader(const char* name, std::string_view vertex, std::string_view fragment,
                             std::vector<ShaderProperty> properties, BlendMode blend) {
  if (ShaderPtr s = Shader::Find(name)) return s;
  ShaderDesc d;
  d.name = name;
  d.vertex = std::string(kSceneVertexPrologue).append(vertex);
  d.fragment = std::string(kSceneFragmentPrologue).append(fragment);
  d.properties = std::move(properties);
  d.blend = blend;
  return Shader::Register(std::move(d));
}

}  // namespace orv::events
