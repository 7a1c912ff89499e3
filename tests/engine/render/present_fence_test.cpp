// Headless presenting keeps at most one frame in flight: when Present returns, every frame before
// the one just presented has been drawn, as a display's swap chain holds the game back. Without
// it a software rasteriser slower than the game piles up whole frames of queued work.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/render/window.h"

namespace orv {
namespace {

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  EXPECT_TRUE(ok) << "shader did not compile";
  return s;
}

// A full-screen triangle whose every pixel runs a long loop: a frame that takes the rasteriser a
// good part of a second, long after the calls that queued it returned.
GLuint SlowProgram() {
  const char* vs = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
  const char* fs = R"(#version 300 es
precision highp float;
uniform float u_seed;
out vec4 colour;
void main() {
  float v = u_seed + gl_FragCoord.x * 0.001;
  for (int i = 0; i < 400; ++i) v = fract(sin(v * 12.9898 + float(i)) * 43758.5453);
  colour = vec4(v, v, v, 1.0);
})";
  GLuint p = glCreateProgram();
  glAttachShader(p, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(p, Compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "program did not link";
  return p;
}

bool Signalled(GLsync s) {
  GLint status = 0;
  glGetSynciv(s, GL_SYNC_STATUS, 1, nullptr, &status);
  return status == GL_SIGNALED;
}

// A 512 x 512 headless window drawing with the slow program, for one test.
class PresentFence : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.headless = true;
    o.width = 512;
    o.height = 512;
    ASSERT_TRUE(Window::Open(o)) << "no headless GL context";
    program_ = SlowProgram();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glUseProgram(program_);
    glViewport(0, 0, Window::DrawableWidth(), Window::DrawableHeight());
  }
  void TearDown() override {
    if (!Window::IsOpen()) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Window::Close();
  }
  // The slow frame for a round, marked by a fence of our own right after its draw.
  GLsync DrawSlowFrame(int round) {
    glUniform1f(glGetUniformLocation(program_, "u_seed"), static_cast<float>(round));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }

 private:
  GLuint program_ = 0, vao_ = 0;
};


TEST_F(PresentFence, WhenPresentReturnsTheFrameBeforeTheLastIsDrawn) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GLsync slow = DrawSlowFrame(round);
    Window::Present();
    // A cheap frame after it: presenting it may leave it in flight, never the slow one.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Window::Present();
    EXPECT_TRUE(Signalled(slow)) << "the frame before the last was still being drawn";
    glDeleteSync(slow);
  }
}

// The software rasteriser bins a whole frame's geometry before it draws it: a frame queued while the
// one before is still drawn doubles what it holds. So the render phase starts on a drawn screen.
TEST_F(PresentFence, TheRenderPhaseStartsOnceThePresentedFrameIsDrawn) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GLsync slow = DrawSlowFrame(round);
    Window::Present();
    // Engine::Reset (between rounds here) clears the engine's signals; presenting connects again.
    Engine::beforeRender.Emit();
    EXPECT_TRUE(Signalled(slow)) << "the next frame's draws would queue beside the one being drawn";
    glDeleteSync(slow);
    Engine::Reset();
  }
}

}  // namespace
}  // namespace orv
