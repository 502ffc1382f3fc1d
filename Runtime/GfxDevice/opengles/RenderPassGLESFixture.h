/*
 * Lets pass and context tests run without a driver by logging GL calls and device clears as text
 * in one shared list. SetUp fills the capability record, installs the scripted GL, builds the
 * layer's tables from those capabilities and then empties the list, so a test sees only its own
 * calls. The texture table and the current context handle are statics that outlive a test, and
 * SetUp puts both back to known values. Tests run code on the layer and compare the recorded
 * strings, in order.
 */
#pragma once
// Test fixture of the pass and context tests: a layer on the scripted GL with separate
// draw and read framebuffers, a small texture table and a device that records its clears.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace RenderPassGLESTest
{
// A static inside an inline function is one object for the whole program, so every test file
// including this header shares the table.
inline std::map<uint32_t, GLESTextureRecord>& Textures()
{
    static std::map<uint32_t, GLESTextureRecord> s_Textures;
    return s_Textures;
}
inline const GLESTextureRecord* FindTexture(uint32_t id)
{
    auto it = Textures().find(id);
    return it != Textures().end() ? &it->second : nullptr;
}
// Returned by reference so that a test can assign another handle and so pretend that a different
// context became current.
inline NativeContextHandle& CurrentContextValue()
{
    static NativeContextHandle s_Context = 0x1000;
    return s_Context;
}
inline NativeContextHandle CurrentContext()
{
    return CurrentContextValue();
}

// Records each clear as "clear <flags> <colour count> <r> <g> <b> <a> <stencil> <depth>".
struct RecordingPassDevice : RenderPassDeviceGLES
{
    void ClearTargets(ApiLayerGLES&, uint32_t flags, const float color[4], int stencil, float depth, int colorCount) override
    {
        // Clearing colour and depth (flags 3) of one target to opaque red with stencil 0 and depth
        // 1 gives "clear 3 1 1 0 0 1 0 1". It lands among the GL calls, so their relative order
        // can be checked.
        FakeGLES::Record("clear %u %d %g %g %g %g %d %g", flags, colorCount, double(color[0]), double(color[1]), double(color[2]), double(color[3]), stencil, double(depth));
    }
    void ProcessSurfacesAwaitingUpdate() override { ++processed; }
    void AddSurfaceAwaitingUpdate(RenderSurfaceGLES* surface) override { awaiting.push_back(surface); }
    void RemoveSurfaceAwaitingUpdate(RenderSurfaceGLES* surface) override { removed.push_back(surface); }

    int processed = 0;
    // Removing a surface does not shorten awaiting; each list only logs its own calls. The
    // pointers are not owned.
    std::vector<RenderSurfaceGLES*> awaiting, removed;
};

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.level = kGLContextLevelES30;
        gles.maxTextureUnits = 8;
        gles.hasSeparateFramebuffers = gles.hasDrawBuffers = gles.hasDrawBufferNone = true;
        gles.hasTextureStorage = gles.hasRedTextures = gles.hasDepth24 = gles.hasPackedDepthStencil = true;
        gles.hasVertexArrayObject = true;
        gles.hasInvalidateFramebuffer = true;
        SetCurrentNativeContextFunc(CurrentContext);
        CurrentContextValue() = 0x1000;
        FakeGLES::Install(api);
        // Assigned after Install so that these recording versions are the ones in place.
        api.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { FakeGLES::Record("glViewport %d %d %d %d", x, y, w, h); };
        api.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) { FakeGLES::Record("glScissor %d %d %d %d", x, y, w, h); };
        // The same handle as the current context above and the two objects passed to ResetState
        // below.
        api.SetContextHandle(0x1000);
        ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
        // Reads the capability record, so the switches above have to be set first.
        api.GetTablesForTests().Fill(gles, kGLContextLevelES30);
        // Ids and driver names differ on purpose in value: id 5 resolves to name 55, so a mix-up
        // shows in the recorded calls.
        Textures() = {{5, {55, 1}}, {6, {66, 1}}, {7, {77, 1}}, {8, {88, 1}}};
        // As the device does at start: the cache is valid from here on.
        api.ResetState(GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
        FakeGLES::Get().calls.clear();
    }
    void TearDown() override
    {
        SetCurrentNativeContextFunc(nullptr);
        ResetGraphicsCapsGLES();
    }

    const std::vector<std::string>& Calls() { return FakeGLES::Get().calls; }
    void ClearCalls() { FakeGLES::Get().calls.clear(); }
    // The recorded calls that start with the prefix, in order.
    std::vector<std::string> CallsStarting(const std::string& prefix)
    {
        // Matches are copied, so the result survives ClearCalls. Longer names match too: "glClear"
        // also finds "glClearColor".
        std::vector<std::string> found;
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    static RenderSurfaceGLES ColorSurface(uint32_t textureId, uint16_t size = 64)
    {
        RenderSurfaceGLES surface;
        surface.textureId = textureId;
        surface.format = 8;
        surface.width = surface.height = size;
        return surface;
    }
    static RenderSurfaceGLES DepthSurface(GLuint renderbuffer, int format, uint16_t size = 64)
    {
        RenderSurfaceGLES surface;
        surface.renderbuffer = renderbuffer;
        surface.format = format;
        // ColorSurface leaves this flag at its default; only depth surfaces have to turn it off.
        surface.isColor = false;
        surface.width = surface.height = size;
        return surface;
    }

    ApiLayerGLES api;
};
}
