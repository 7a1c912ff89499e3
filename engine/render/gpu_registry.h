#pragma once
// Renderer-internal: every live texture and mesh, so their GL objects can be dropped together
// when the context goes away.
#include <functional>

namespace orv {
class Texture;
class Mesh;
}  // namespace orv

namespace orv::render_detail {

void ForEachLiveTexture(const std::function<void(Texture&)>& fn);
void ForEachLiveMesh(const std::function<void(Mesh&)>& fn);

}  // namespace orv::render_detail
