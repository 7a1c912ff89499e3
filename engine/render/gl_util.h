#pragma once
// Renderer-internal GL helpers. Not for use outside engine/render.
#include <GLES3/gl3.h>

#include <string_view>

namespace orv::gl {

// Whether a GL context is current on this thread (SDL's notion of it).
bool HasContext();
// Logs pending GL errors under the given label; true when there were none.
bool CheckErrors(std::string_view where);
GLenum BlendFactorToGl(int factor);
int MaxTextureSize();

}  // namespace orv::gl
