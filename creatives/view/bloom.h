#pragma once
// Bloom for a creative whose configuration asks for it: the scene camera draws into a texture and
// a second camera shows that texture on the screen through one post-process pass, which adds the
// blurred bright parts, tinted, on top. Removing it gives the camera its screen back. The
// interface's overlay draws after both, unbloomed.
#include "creatives/config.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace orv {
class Camera;
}

namespace orv::creatives {

// The post-process shader's name ("Creatives/Bloom"), registered on first use.
const char* BloomShaderName();

class BloomPass {
 public:
  ~BloomPass() { Remove(); }
  // Threshold and intensity at least 0, scatter in [0, 1]. False when the camera has no size.
  bool Apply(Camera* scene_camera, const BloomSettings& settings);
  void Remove();
  bool Applied() const { return static_cast<bool>(output_); }
  const MaterialPtr& CompositeMaterial() const { return material_; }

 private:
  Ref<Camera> scene_;
  Ref<GameObject> output_;
  RenderTexturePtr target_;
  MaterialPtr material_;
};

}  // namespace orv::creatives
