#pragma once
// A plain GLES program that draws a captured frame again: in a context of its own (sharing
// nothing with the device's), it makes the frame's buffers, programs, textures and
// framebuffers once from the captured data, and each Draw issues the frame's clears, blits
// and draws with direct GL calls, setting only the state, uniforms and bindings that differ
// from the draw before (a program that knows its own state), then copies the last target
// into a presentation renderbuffer of the frame's size and waits for GL to finish.

#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Tools/Benchmarks/Player/ShowcaseCapture.h"

namespace showcase
{
class PlainDraws
{
public:
    PlainDraws() = default;
    ~PlainDraws();
    PlainDraws(const PlainDraws&) = delete;
    PlainDraws& operator=(const PlainDraws&) = delete;

    // Makes the context and the objects, with the device's context current; the device's
    // context is current again afterwards. False with a reason when something cannot be made.
    bool Create(const CapturedFrame& frame, std::string& error);
    // Makes this program's context current (Leave puts the one before back).
    void Enter();
    void Leave();
    // One frame, with the context entered.
    void Draw();
    int DrawCount() const { return m_DrawCount; }
    // The presented frame's RGBA8 pixels, bottom row first, with the context entered.
    std::vector<uint8_t> ReadPresented(GLint& width, GLint& height) const;

private:
    struct Uniform
    {
        GLint location = -1;
        GLenum type = GL_FLOAT;
        GLsizei count = 1;
        const CapturedUniform* values = nullptr;
    };
    struct DrawRecord
    {
        const CapturedCommand* command = nullptr;
        GLuint program = 0;
        GLuint vertexArray = 0;
        std::vector<Uniform> uniforms;
        struct Texture
        {
            GLint unit;
            GLenum target;
            GLuint name;
        };
        std::vector<Texture> textures;
        std::vector<std::pair<GLuint, GLuint>> blocks;
    };

    void ApplyState(const CapturedState& state);
    void SetUniform(const Uniform& uniform);

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLContext m_Previous = EGL_NO_CONTEXT;
    EGLSurface m_PreviousDraw = EGL_NO_SURFACE, m_PreviousRead = EGL_NO_SURFACE;
    std::vector<GLuint> m_Buffers, m_Textures, m_Renderbuffers, m_Framebuffers, m_Programs, m_VertexArrays;
    std::vector<DrawRecord> m_Draws;
    GLuint m_PresentFramebuffer = 0, m_PresentRenderbuffer = 0;
    GLint m_PresentWidth = 0, m_PresentHeight = 0;
    int m_LastTarget = -1;
    int m_DrawCount = 0;
    // What GL holds now, set by Draw.
    CapturedState m_State;
    bool m_StateKnown = false;
    // The uniform values each program holds, by the draw that set them last.
    std::vector<const CapturedCommand*> m_ProgramUniformsFrom;
};
} // namespace showcase
