#pragma once
// The shaders of the event scenes are registered once under their name on first use and found by
// it after (a scene made again reuses the compiled program).
#include <utility>
#include <vector>

#include "engine/render/shader.h"

namespace orv::events {

inline ShaderPtr SceneShader(const char* name, const char* vertex, const char* fragment,
                             std::vector<ShaderProperty> properties, BlendMode blend) {
  if (ShaderPtr s = Shader::Find(name)) return s;
  ShaderDesc d;
  d.name = name;
  d.vertex = vertex;
  d.fragment = fragment;
  d.properties = std::move(properties);
  d.blend = blend;
  return Shader::Register(std::move(d));
}

}  // namespace orv::events
