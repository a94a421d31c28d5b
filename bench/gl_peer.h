#pragma once
// What the benchmarks that set the engine's OpenGL back end against a plain
// GL 3.3 program share: the plain program's shaders, the two sides' frames
// timed in wall and main-thread CPU time (Mesa's llvmpipe shades vertices and
// sets up triangles on the thread that draws, so the wall time of a frame
// finished on the device hides what the drawing thread spends), and the main
// of the programs that need a display and the toolkit.
#include "needs_display.h"

#include <benchmark/benchmark.h>

#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/testing/wx_test_program.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace tarvik::bench {

inline GLuint CompileShader(GLenum kind, const std::string& text)
{
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "plain program: %s\n", log);
    }
    return shader;
}

// A plain program of a vertex and a fragment shader.
struct PlainProgram {
    GLuint name = 0, vs = 0, fs = 0;

    // False, with the compiler's words on stderr, when it does not link.
    bool Make(const std::string& vertex, const std::string& fragment)
    {
        name = glCreateProgram();
        vs = CompileShader(GL_VERTEX_SHADER, vertex);
        fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(name, vs);
        glAttachShader(name, fs);
        glLinkProgram(name);
        GLint linked = GL_FALSE;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }
    GLint At(const char* uniform) const { return glGetUniformLocation(name, uniform); }
    void Release()
    {
        glDeleteProgram(name);
        glDeleteShader(vs);
        glDeleteShader(fs);
        name = vs = fs = 0;
    }
};

// A plain frame's start: the view's framebuffer cleared, depth tested as the
// engine tests it (less or equal), no blending.
inline void BeginPlainFrame(GLuint framebuffer, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
}

// The engine keeps a cache of the GL state it set; a plain program drawing
// in the same context puts back what it changed (outside the timing), or the
// engine's next frame would draw under the plain program's culling, blending
// and bindings.
class KeptGLState {
public:
    KeptGLState()
    {
        cull = glIsEnabled(GL_CULL_FACE);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glActiveTexture(static_cast<GLenum>(active));
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    }
    ~KeptGLState()
    {
        const auto enable = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        enable(GL_CULL_FACE, cull);
        enable(GL_BLEND, blend);
        enable(GL_DEPTH_TEST, depth);
        glFrontFace(static_cast<GLenum>(frontFace));
        glCullFace(static_cast<GLenum>(cullFace));
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(array));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(active));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    KeptGLState(const KeptGLState&) = delete;
    KeptGLState& operator=(const KeptGLState&) = delete;

private:
    GLboolean cull, blend, depth;
    GLint frontFace = 0, cullFace = 0, depthFunc = 0, program = 0, array = 0, buffer = 0, active = 0, texture = 0,
          framebuffer = 0;
    GLint viewport[4] = {};
    GLfloat clear[4] = {};
};

// The CPU time of the calling thread.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The frames of one side, summed: wall and main-thread CPU time.
struct SideTimes {
    double wall = 0.0, cpu = 0.0;
    long frames = 0;

    // Runs one frame (finished on the device by the frame itself) and
    // returns its wall time.
    template <typename Frame>
    double Time(Frame&& frame)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadSeconds();
        frame();
        const double c = ThreadSeconds() - c0;
        const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        wall += w;
        cpu += c;
        ++frames;
        return w;
    }
};

// The counters of an engine side against its bound: per frame in ms, and the
// ratios engine / bound.
inline void ReportSides(benchmark::State& state, const char* engine, const SideTimes& e, const SideTimes& b)
{
    if (e.frames == 0 || b.frames == 0)
        return;
    const std::string name(engine);
    state.counters[name + "_ms"] = e.wall * 1000.0 / static_cast<double>(e.frames);
    state.counters["bound_ms"] = b.wall * 1000.0 / static_cast<double>(b.frames);
    state.counters["ratio"] = (e.wall / static_cast<double>(e.frames)) / (b.wall / static_cast<double>(b.frames));
    state.counters[name + "_cpu_ms"] = e.cpu * 1000.0 / static_cast<double>(e.frames);
    state.counters["bound_cpu_ms"] = b.cpu * 1000.0 / static_cast<double>(b.frames);
    state.counters["cpu_ratio"] = (e.cpu / static_cast<double>(e.frames)) / (b.cpu / static_cast<double>(b.frames));
}

// The view's last frame as a PNG, kept beside the program to compare the two
// sides.
inline void SavePicture(gl::GFXViewGL& view, const std::string& name)
{
    const std::vector<unsigned char> pixels = view.ReadPixels();
    wxImage picture(view.width, view.height);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * view.width + x) * 4;
            picture.SetRGB(x, y, p[0], p[1], p[2]);
        }
    picture.SaveFile(name, wxBITMAP_TYPE_PNG);
}

// The main of a benchmark program with windows: under a display of the given
// screen (Xvfb when there is none), the toolkit started around the runs, and
// the program's own tear-down before the toolkit ends.
template <typename TearDown>
int RunWithToolkit(int argc, char** argv, const char* screen, TearDown tearDown)
{
    if (const int failed = RunWithDisplay(argc, argv, screen))
        return failed;
    benchmark::Initialize(&argc, argv);
    if (!testing::StartToolkit())
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    benchmark::Shutdown();
    testing::EndToolkit();
    return 0;
}

} // namespace tarvik::bench
