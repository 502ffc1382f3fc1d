/*
 * Runs the GLES state layer against a fake driver that records GL calls as lines of text, then
 * counts or compares those lines. The fixture fills a global capability record for ES 3.0 and
 * installs the fake entry points; a test adjusts the capabilities it needs, usually calls Reset to
 * make the layer's cache valid and empty the recording, and then changes state. A count of 1 after
 * two equal calls means the cache swallowed the second, so the counts depend on everything
 * recorded since the last clear. Some tests work one level up, through GLESDeviceState and the
 * free functions that take it together with the layer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Handle that the callback below reports as the current context. It equals the 0x1000 used in the
// context records, so objects tagged 0x1000 count as the layer's own and those tagged 0x2000 as
// foreign.
NativeContextHandle s_CurrentContext = 0x1000;
NativeContextHandle CurrentContext()
{
    return s_CurrentContext;
}

// Holds one layer per test. The capability record and the current-context callback live outside
// the fixture, so SetUp puts both into a known state and TearDown undoes them for whatever test
// runs next.
class GLStateCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.level = kGLContextLevelES30;
        // Several tests rely on this number: a reset binds texture 0 on eight units, and unit 8 is
        // the first one refused.
        gles.maxTextureUnits = 8;
        gles.hasSeparateFramebuffers = true;
        gles.hasVertexArrayObject = true;
        SetCurrentNativeContextFunc(CurrentContext);
        s_CurrentContext = 0x1000;
        ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
        // The tables are built from the capability record and the level, so the fields above have
        // to be set first. A test that changes the level's formats fills them again.
        api.GetTablesForTests().Fill(gles, kGLContextLevelES30);
        FakeGLES::Install(api);
    }
    void TearDown() override
    {
        SetCurrentNativeContextFunc(nullptr);
        ResetGraphicsCapsGLES();
    }
    // Makes the cache valid and starts an empty recording. Capabilities that influence the reset,
    // such as the attribute limit, must be set before this call.
    void Reset()
    {
        // The first pair names the framebuffer and the second the vertex array, each with its
        // owning context. ResetState issues many GL calls itself, so the recording is emptied
        // afterwards to let a test count from zero.
        api.ResetState(GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
        FakeGLES::Get().calls.clear();
    }

    ApiLayerGLES api;
};
}

TEST_F(GLStateCacheTest, InvalidCacheIssuesEveryCallAndResetMakesItValid)
{
    // No Reset has run yet, so the cache is invalid and both equal binds below must reach GL.
    api.ActiveTexture(0);
    api.BindTexture(5, GL_TEXTURE_2D);
    api.BindTexture(5, GL_TEXTURE_2D);
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 5"), 2);

    Reset();
    EXPECT_TRUE(api.IsCacheValid());
    // The reset left texture 0 bound on unit 0, so the first bind is a real change and the second
    // is filtered.
    api.BindTextureOnUnit(0, 5, GL_TEXTURE_2D);
    api.BindTextureOnUnit(0, 5, GL_TEXTURE_2D);
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 5"), 1);
    // The same name on another unit is a different binding.
    api.BindTextureOnUnit(1, 5, GL_TEXTURE_2D);
    // The count is cumulative: one bind on unit 0 plus one on unit 1. The fake records the unit as
    // a plain index, hence 1 for the second unit.
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 5"), 2);
    EXPECT_EQ(FakeGLES::CountCalls("glActiveTexture 1"), 1);
}

TEST_F(GLStateCacheTest, RedundantStateNeverReachesTheDriver)
{
    // Each setter below is called twice with the same arguments on a valid cache, so each expected
    // line may appear once.
    Reset();
    api.Enable(kGLESCapBlend);
    api.Enable(kGLESCapBlend);
    api.Disable(kGLESCapDepthTest);
    api.Disable(kGLESCapDepthTest);
    api.UseProgram(7);
    api.UseProgram(7);
    api.BindBuffer(3, kGLESBufferVertex);
    api.BindBuffer(3, kGLESBufferVertex);
    api.BindIndexedBuffer(kGLESBufferUniform, 2, 9);
    api.BindIndexedBuffer(kGLESBufferUniform, 2, 9);
    // Setting a cull mode also enables the culling capability, which the IsCapEnabled check below
    // confirms without any explicit Enable call.
    api.SetCullMode(1);
    api.SetCullMode(1);
    EXPECT_EQ(FakeGLES::CountCalls("glEnable 0xbe2"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDisable 0xb71"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 7"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8892 3"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 2 9"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glCullFace 0x404"), 1);
    EXPECT_TRUE(api.IsCapEnabled(kGLESCapCullFace));

    // Once invalidated, the cache may no longer vouch for program 7, so the same value is sent
    // again and the total rises to 2.
    api.InvalidateCache();
    api.UseProgram(7);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 7"), 2);
}

TEST_F(GLStateCacheTest, FramebuffersOfAnotherContextBindAnInvalidName)
{
    Reset();
    // Index 0 selects the draw target (0x8ca9) and index 1 the read target (0x8ca8).
    api.BindFramebuffer(0, GLESContextObject{4, 0x1000});
    api.BindFramebuffer(0, GLESContextObject{4, 0x1000});
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca9 0x4"), 1);
    // Names are only meaningful in the context that made them. Binding 6 as it stands could hit an
    // unrelated framebuffer 6 of context 0x1000, so the layer sends 0xffffffff instead.
    api.BindFramebuffer(0, GLESContextObject{6, 0x2000});
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca9 0xffffffff"), 1);
    // Name 0 is every context's default framebuffer.
    api.BindFramebuffer(1, GLESContextObject{5, 0x1000});
    api.BindFramebuffer(1, GLESContextObject{0, 0x2000});
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca8 0x0"), 1);
    // The framebuffer bindings stay known while the rest of the cache is invalid.
    api.InvalidateCache();
    // Both requests resolve to what is already bound, 0xffffffff for drawing and 0 for reading, so
    // the counts stay at 1 even though the rest of the cache was dropped.
    api.BindFramebuffer(0, GLESContextObject{6, 0x2000});
    api.BindFramebuffer(1, GLESContextObject{0, 0x1000});
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca9 0xffffffff"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca8 0x0"), 1);
    // Vertex arrays follow the same ownership rule as framebuffers: array 3 of context 0x2000
    // turns into the invalid name.
    api.BindVertexArray(GLESContextObject{3, 0x2000});
    EXPECT_EQ(FakeGLES::CountCalls("glBindVertexArray 0xffffffff"), 1);
}

TEST_F(GLStateCacheTest, StencilCodesTranslateAndReachGLInFailDepthFailPassOrder)
{
    GfxStencilStateDesc desc;
    // Bytes 1 and 2 are the read mask (240) and write mask (15). From byte 4 on, each face has
    // four codes in the order compare, pass, fail, depth fail: front is 3, 2, 1, 0 and back is 7,
    // 6, 5, 4.
    const uint8_t bytes[12] = {1, 0xF0, 0x0F, 0, 3, 2, 1, 0, 7, 6, 5, 4};
    std::memcpy(desc.bytes, bytes, 12);
    GLESStencilState state = ConvertStencilState(desc);
    EXPECT_EQ(state.frontCompare, GL_EQUAL);
    EXPECT_EQ(state.backCompare, GL_GEQUAL);

    Reset();
    // GL takes the operations as fail, depth fail, pass, so the front codes 2, 1, 0 come out as
    // ZERO (1), KEEP (0), REPLACE (2). Passing them through in byte order would swap their
    // meaning.
    api.SetStencilState(&state, 3);
    api.SetStencilState(&state, 3);
    EXPECT_EQ(FakeGLES::CountCalls("glStencilOpSeparate 0x404 0x0 0x1e00 0x1e01"), 1);  // ZERO, KEEP, REPLACE
    EXPECT_EQ(FakeGLES::CountCalls("glStencilOpSeparate 0x405 0x150a 0x1e03 0x8507"), 1);  // INVERT, DECR, INCR_WRAP
    EXPECT_EQ(FakeGLES::CountCalls("glStencilFuncSeparate 0x404 0x202 3 240"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glStencilMask 15"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glEnable 0xb90"), 1);
    // The reference value is part of what is compared. Going from 3 to 4 with the same state
    // object sends the state again, the write mask included.
    api.SetStencilState(&state, 4);
    EXPECT_EQ(FakeGLES::CountCalls("glStencilMask 15"), 2);
}

TEST_F(GLStateCacheTest, DepthClearFallsBackToDoubleDepth)
{
    const float color[4] = {0, 0, 0, 1};
    Reset();
    // With no clear bits set there is nothing to do, so not even a clear value may be sent.
    api.Clear(0, color, false, 0, 1.0f);
    EXPECT_TRUE(FakeGLES::Get().calls.empty());
    api.Clear(GL_DEPTH_BUFFER_BIT, color, false, 0, 0.5f);
    EXPECT_EQ(FakeGLES::CountCalls("glClearDepthf 0.5"), 1);

    // Without the float entry point the depth value has to go through glClearDepth, which takes a
    // double.
    GetGraphicsCapsGLES().hasClearDepthFloat = false;
    // The clear bits add up as 0x100 for depth and 0x400 for stencil, giving glClear 0x500. The
    // colour mask is narrowed before the clear and opened to 1111 again after it, so later draws
    // still write all channels.
    api.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, color, true, 2, 0.25f);
    const std::vector<std::string> expected = {"glColorMask 0001", "glClearDepth 0.25", "glClearStencil 2", "glClear 0x500", "glColorMask 1111"};
    // The earlier depth clear is still in the recording, so only the last five lines are compared.
    // Their order matters: mask and clear values must be set before glClear runs.
    std::vector<std::string> tail(FakeGLES::Get().calls.end() - 5, FakeGLES::Get().calls.end());
    EXPECT_EQ(tail, expected);
}

TEST_F(GLStateCacheTest, DeletingABufferClearsEveryBindingThatHoldsIt)
{
    Reset();
    // The same buffer is placed in three bindings, two plain targets and uniform slot 5, so that
    // the delete has to find all of them.
    api.BindBuffer(8, kGLESBufferVertex);
    api.BindBuffer(8, kGLESBufferIndex);
    api.BindIndexedBuffer(kGLESBufferUniform, 5, 8);
    FakeGLES::Get().calls.clear();
    GLuint name = 8;
    // The name is taken by reference and overwritten with kGLESUnknownName, so the caller cannot
    // go on using 8 by accident.
    api.DeleteBuffer(name);
    EXPECT_EQ(name, kGLESUnknownName);
    // Each binding is set to 0 through the layer, which keeps the cache in step with GL. Otherwise
    // a new buffer that received the name 8 could look as if it were already bound.
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8892 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8893 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 5 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteBuffers 1 8"), 1);
    EXPECT_EQ(api.GetBoundBuffer(kGLESBufferVertex), 0u);

    // Name 0 stands for no buffer, so no GL call is made and the count of glDeleteBuffers,
    // whatever its arguments, stays at 1.
    GLuint none = 0;
    api.DeleteBuffer(none);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteBuffers"), 1);
}

TEST_F(GLStateCacheTest, BuffersBindThroughTheUploadKindWhenTheyCannotUseTheirOwnTarget)
{
    GetGraphicsCapsGLES().bindBuffersToOwnTarget = false;
    GetGraphicsCapsGLES().bufferUploadKind = kGLESBufferCopyWrite;
    Reset();
    // BindBuffer returns the GL target it really used, here copy-write instead of the array
    // target. Callers have to pass that target to the buffer calls that follow, or they would
    // address another binding.
    EXPECT_EQ(api.BindBuffer(2, kGLESBufferVertex), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8f37 2"), 1);
}

TEST_F(GLStateCacheTest, DrawsPickTheirFormByIndexSizeInstancesAndBaseVertex)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Instanced draws depend on this feature bit. It is cleared near the end to show what happens
    // to an instance count without it.
    gles.shaderFeatures = kGLESFeatureInstancing;
    gles.has32BitIndices = true;
    struct Case { int topology; int baseVertex, instances, indexFormat; bool baseVertexSupport; const char* expected; };
    // The arguments pick the GL form. Index format 0 gives 16-bit indices (0x1403) and 4 gives
    // 32-bit ones (0x1405); 3 instances select the instanced call; base vertex 5 selects the
    // base-vertex call when that capability is on, and the plain call when it is off.
    const Case cases[] = {
        {0, 0, 1, 0, false, "glDrawElements 0x4 6 0x1403 12"},
        {1, 0, 1, 4, false, "glDrawElements 0x5 6 0x1405 12"},
        {3, 0, 3, 0, false, "glDrawElementsInstanced 0x1 6 0x1403 12 3"},
        {0, 5, 1, 0, true, "glDrawElementsBaseVertex 0x4 6 0x1403 12 5"},
        {0, 5, 1, 0, false, "glDrawElements 0x4 6 0x1403 12"},
    };
    for (const Case& c : cases)
    {
        gles.hasBaseVertex = c.baseVertexSupport;
        FakeGLES::Get().calls.clear();
        api.DrawElements(c.topology, 12, 6, c.baseVertex, c.instances, c.indexFormat);
        // Stops the test here if the count is wrong, since the next line reads element 0 and would
        // be out of bounds on an empty recording.
        ASSERT_EQ(FakeGLES::Get().calls.size(), 1u) << c.expected;
        EXPECT_EQ(FakeGLES::Get().calls[0], c.expected);
    }

    // Format 4 now asks for indices the device cannot read. The draw is dropped and logged rather
    // than sent with a wrong index type.
    gles.has32BitIndices = false;
    FakeGLES::Get().calls.clear();
    LogCapture capture;
    api.DrawElements(0, 0, 6, 0, 1, 4);
    EXPECT_TRUE(FakeGLES::Get().calls.empty());
    EXPECT_TRUE(capture.Contains("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"));

    // Four instances use the instanced call and one instance the plain one. After the feature bit
    // is cleared, a request for four instances is drawn once with the plain call.
    api.DrawArrays(5, 2, 9, 4);
    api.DrawArrays(0, 0, 3, 1);
    gles.shaderFeatures = 0;
    api.DrawArrays(0, 0, 3, 4);
    const std::vector<std::string> expected = {"glDrawArraysInstanced 0x0 2 9 4", "glDrawArrays 0x4 0 3", "glDrawArrays 0x4 0 3"};
    EXPECT_EQ(FakeGLES::Get().calls, expected);
}

TEST_F(GLStateCacheTest, VertexAttributesSkipUnchangedPointersAndUseConstantsWithoutAStream)
{
    // Set before Reset because the reset walks the attributes up to this limit.
    GetGraphicsCapsGLES().maxVertexAttributes = 15;
    Reset();
    // The arguments are attribute, buffer, format, component count, stride and offset. The second
    // call repeats them all, so neither the enable nor the pointer is sent again.
    api.SetVertexAttribute(0, 3, 0, 3, 24, 0);
    api.SetVertexAttribute(0, 3, 0, 3, 24, 0);
    // Format 9 is an integer format and must go through glVertexAttribIPointer. The ordinary
    // pointer call would convert the values to floating point for the shader.
    api.SetVertexAttribute(1, 3, 9, 4, 24, 12);
    EXPECT_EQ(FakeGLES::CountCalls("glEnableVertexAttribArray 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glVertexAttribPointer 0 3 0x1406 0 24 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glVertexAttribIPointer 1 4 0x1403 24 12"), 1);

    struct Case { int format; uint64_t offset; const char* expected; };
    // With stride 0 the attribute is not read from a buffer but gets a constant, chosen by format
    // and offset. For example, format 2 at offset 4 gives 1 0 0 1, while offset 12 gives all
    // zeros.
    const Case cases[] = {
        {0, 0, "glVertexAttrib4fv 2 0 0 -1 0"},
        {0, 8, "glVertexAttrib4fv 2 1 0 0 -1"},
        {2, 0, "glVertexAttrib4fv 2 0 0 1 0"},
        {2, 4, "glVertexAttrib4fv 2 1 0 0 1"},
        {2, 8, "glVertexAttrib4fv 2 1 1 1 1"},
        {2, 12, "glVertexAttrib4fv 2 0 0 0 0"},
    };
    for (const Case& c : cases)
    {
        FakeGLES::Get().calls.clear();
        api.SetVertexAttribute(2, 3, c.format, 4, 0, c.offset);
        EXPECT_EQ(FakeGLES::CountCalls(c.expected), 1) << c.expected;
    }
    // Attribute 0 was enabled by the pointer set at the start, so the first disable is a change
    // and the second is not.
    api.DisableVertexAttribute(0);
    api.DisableVertexAttribute(0);
    EXPECT_EQ(FakeGLES::CountCalls("glDisableVertexAttribArray 0"), 1);
}

TEST_F(GLStateCacheTest, VertexAttributesTakeTheirTypeFromTheLevelsTable)
{
    GetGraphicsCapsGLES().maxVertexAttributes = 15;
    // Format 1 is half float: ES 2 knows it only as GL_HALF_FLOAT_OES.
    struct Case { GLContextLevel level; int format; const char* expected; };
    // Half float is 0x8d61 on ES 2.0 and 0x140b from ES 3.0. Format 2 is sent as normalized bytes,
    // format 12 through the integer call, and format 99, which has no entry of its own, as plain
    // float (0x1406).
    const Case cases[] = {
        {kGLContextLevelES20, 1, "glVertexAttribPointer 0 4 0x8d61 0 8 0"},
        {kGLContextLevelES30, 1, "glVertexAttribPointer 0 4 0x140b 0 8 0"},
        {kGLContextLevelES20, 2, "glVertexAttribPointer 0 4 0x1401 1 8 0"},
        {kGLContextLevelES30, 12, "glVertexAttribIPointer 0 4 0x1404 8 0"},
        {kGLContextLevelES30, 99, "glVertexAttribPointer 0 4 0x1406 0 8 0"},
    };
    for (const Case& c : cases)
    {
        // Only the tables change here. The layer's own level stays at ES 3.0 from SetUp, so a
        // differing GL type can come only from the table.
        api.GetTablesForTests().Fill(GetGraphicsCapsGLES(), c.level);
        // Forgets the pointer of the previous case, so that attribute 0 is sent again for each
        // one.
        Reset();
        api.SetVertexAttribute(0, 3, c.format, 4, 8, 0);
        EXPECT_EQ(FakeGLES::CountCalls(c.expected), 1) << c.expected;
    }
}

TEST_F(GLStateCacheTest, QuadsDrawAsTwoTrianglesEachNeverAsPoints)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    gles.has32BitIndices = true;
    Reset();
    // The fake's answer when the layer asks which index buffer is bound. The layer must restore
    // this one after using its own, hence the final bind of 7 in the lists below.
    FakeGLES::Get().integers[GL_ELEMENT_ARRAY_BUFFER_BINDING] = 7;

    // Unindexed: 9 vertices are two whole quads; the converted indices come from the
    // layer's own buffer and the index binding is put back.
    api.DrawArrays(kPrimitiveQuads, 4, 9, 1);
    // 9 / 4 gives 2 whole quads and the ninth vertex is dropped. Two quads need 2 * 6 = 12 indices
    // of 2 bytes, so 24 bytes are uploaded.
    const std::vector<std::string> arrays = {"glGenBuffers 1", "glBindBuffer 0x8893 1", "glBufferData 0x8893 24",
        "glDrawElements 0x4 12 0x1403 0", "glBindBuffer 0x8893 7"};
    EXPECT_EQ(FakeGLES::Get().calls, arrays);

    // Past 16 bits the converted indices are 32-bit.
    FakeGLES::Get().calls.clear();
    // The quad uses vertices 65534 to 65537, beyond the 65535 a 16-bit index can hold. Its 6
    // indices take 4 bytes each, which again makes 24 bytes.
    api.DrawArrays(kPrimitiveQuads, 65534, 4, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBufferData 0x8893 24"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDrawElements 0x4 6 0x1405 0"), 1);

    // Indexed: the bound indices are read back, converted and drawn with the base vertex.
    FakeGLES::Get().calls.clear();
    gles.hasBaseVertex = true;
    // Reads 8 indices of 2 bytes from offset 16, so 16 bytes are mapped for reading. They form 2
    // quads and become 12 indices. The layer's buffer 1 already exists from the first draw, so no
    // glGenBuffers appears.
    api.DrawElements(kPrimitiveQuads, 16, 8, 3, 1, 0);
    const std::vector<std::string> elements = {"glMapBufferRange 0x8893 16 16 0x1", "glUnmapBuffer 0x8893", "glBindBuffer 0x8893 1",
        "glBufferData 0x8893 24", "glDrawElementsBaseVertex 0x4 12 0x1403 0 3", "glBindBuffer 0x8893 7"};
    EXPECT_EQ(FakeGLES::Get().calls, elements);

    // What cannot be converted is skipped with a warning, never drawn as points.
    FakeGLES::Get().calls.clear();
    LogCapture capture;
    api.DrawArraysIndirect(kPrimitiveQuads, 5, 0);
    api.DrawElementsIndirect(kPrimitiveQuads, 5, 0, 0);
    // Three vertices do not make one whole quad, so nothing is drawn.
    api.DrawArrays(kPrimitiveQuads, 0, 3, 1);
    // With no index buffer bound there is nothing to map and convert, which leads to the read-back
    // warning.
    FakeGLES::Get().integers[GL_ELEMENT_ARRAY_BUFFER_BINDING] = 0;
    api.DrawElements(kPrimitiveQuads, 0, 4, 0, 1, 0);
    // The same range as before needs 32-bit indices, which are now unavailable, so this draw is
    // skipped as well.
    gles.has32BitIndices = false;
    api.DrawArrays(kPrimitiveQuads, 65534, 4, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDraw"), 0);
    EXPECT_EQ(capture.Count("OpenGL: quads cannot be drawn indirectly; skipped draw call"), 2);
    EXPECT_TRUE(capture.Contains("OpenGL: quad indices cannot be read back to draw them as triangles; skipped draw call"));
    EXPECT_TRUE(capture.Contains("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"));

    // With tessellation stages quads are patches, as every other topology.
    FakeGLES::Get().calls.clear();
    // The second argument says that the program has tessellation stages. The quad's 4 vertices
    // then go to GL unconverted as patches (0xe).
    api.UseProgram(9, true);
    api.DrawArrays(kPrimitiveQuads, 0, 4, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDrawArrays 0xe 0 4"), 1);
}

TEST_F(GLStateCacheTest, DeviceTextureUnitsBindSamplersAndForgetDeletedTextures)
{
    GetGraphicsCapsGLES().shaderFeatures = kGLESFeatureCompute;
    Reset();
    GLESDeviceState state;
    // The last two arguments are the texture unit and the sampler word. The repeat changes
    // neither, so one bind and one new sampler object are expected.
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 11"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glGenSamplers"), 1);
    // The count is the highest unit used plus one: unit 2 gives 3, although units 0 and 1 were
    // never set.
    EXPECT_EQ(state.unitCount, 3);

    // Words of 512 and more bind sampler 0 and are still recorded.
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 600);
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 600);
    EXPECT_EQ(FakeGLES::CountCalls("glBindSampler 2 0"), 1);
    // A word seen before reuses its sampler object.
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    EXPECT_EQ(FakeGLES::CountCalls("glGenSamplers"), 1);

    // Two records can hold back a repeated bind, the device's unit table and the layer's own
    // cache. Both are dropped here, so texture 11 has to be bound again.
    ForgetTextureGLES(state, 11);
    api.InvalidateCache();
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 11"), 2);

    LogCapture capture;
    // The fixture allows 8 units, numbered 0 to 7. Unit 8 is refused with an error before any GL
    // call is made.
    SetTextureGLES(api, state, 12, GL_TEXTURE_2D, 8, 5);
    EXPECT_TRUE(capture.Contains("OpenGL Error: Invalid texture unit!"));
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 12"), 0);
}

TEST_F(GLStateCacheTest, ResetBindsTheContextsDefaultsAndDisablesEveryAttribute)
{
    GetGraphicsCapsGLES().maxVertexAttributes = 4;
    // Gives attribute 3 a pointer before the reset, so that the identical call at the end can show
    // that the reset forgot it.
    api.SetVertexAttribute(3, 1, 0, 4, 16, 0);
    // The record's framebuffer 9 goes to the draw target and its vertex array 2 is bound, while
    // the read target gets name 0.
    api.ResetState(GLESContextRecord{{9, 0x1000}, {2, 0x1000}});
    EXPECT_TRUE(api.IsCacheValid());
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca9 0x9"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca8 0x0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindVertexArray 0x2"), 1);
    // One disable for each of the 4 attributes, and further down one texture unbind for each of
    // the 8 units.
    EXPECT_EQ(FakeGLES::CountCalls("glDisableVertexAttribArray"), 4);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 0"), 8);
    // Texture units are reset from the last down to the first, which stays active.
    EXPECT_EQ(api.GetBoundTexture(0), 0u);
    FakeGLES::Get().calls.clear();
    // Unit 0 and framebuffer 9 are already current after the reset, so neither call reaches GL.
    // The attribute pointer does, because the reset kept no pointer values.
    api.ActiveTexture(0);
    api.BindFramebuffer(0, GLESContextObject{9, 0x1000});
    api.SetVertexAttribute(3, 1, 0, 4, 16, 0);
    EXPECT_EQ(FakeGLES::CountCalls("glActiveTexture"), 0);
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer"), 0);
    EXPECT_EQ(FakeGLES::CountCalls("glVertexAttribPointer 3 4"), 1);
}

TEST_F(GLStateCacheTest, ObjectLabelsUseKhrDebugOrTheExtensionForm)
{
    // These entry points are optional, so the test supplies its own recording versions. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    api.glObjectLabel = [](GLenum identifier, GLuint name, GLsizei length, const GLchar* label) { FakeGLES::Record("glObjectLabel 0x%x %u %d %s", identifier, name, length, label); };
    api.glLabelObjectEXT = [](GLenum type, GLuint name, GLsizei length, const GLchar* label) { FakeGLES::Record("glLabelObjectEXT 0x%x %u %d %s", type, name, length, label); };
    api.glDebugMessageInsert = [](GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar* text) { FakeGLES::Record("glDebugMessageInsert %s", text); };
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();

    // The entry points are set but the capability flags are off, and it is the flags that decide:
    // nothing may be called.
    api.SetObjectLabel(7, 3, "off");
    api.InsertDebugMarker("off");
    EXPECT_TRUE(FakeGLES::Get().calls.empty());

    gles.hasObjectLabels = true;
    gles.hasKhrDebug = true;
    api.SetObjectLabel(7, 3, "tex");
    api.InsertDebugMarker("start");
    // With KHR_debug off, labels take the EXT form. The two extensions mark a null-terminated
    // label differently, KHR by a negative length (-1) and EXT by length 0.
    gles.hasKhrDebug = false;
    api.SetObjectLabel(0, 4, "buf");
    // Kind 10 has no GL object type, so the call is dropped and the list below ends with the
    // buffer label.
    api.SetObjectLabel(10, 4, "bad kind");
    const std::vector<std::string> expected = {"glObjectLabel 0x1702 3 -1 tex", "glDebugMessageInsert start", "glLabelObjectEXT 0x9151 4 0 buf"};
    EXPECT_EQ(FakeGLES::Get().calls, expected);
}

TEST_F(GLStateCacheTest, VertexArraysBelongToTheContextThatMadeThem)
{
    Reset();
    // The new object is tagged with the layer's current context handle, here 0x1000, and later
    // calls compare against that tag.
    GLESContextObject vertexArray = api.GenVertexArray();
    EXPECT_EQ(vertexArray.context, NativeContextHandle(0x1000));
    EXPECT_TRUE(api.IsVertexArray(vertexArray));
    api.BindVertexArray(vertexArray);
    EXPECT_EQ(FakeGLES::CountCalls("glBindVertexArray"), 1);

    // Seen from another context the name is not asked about, and not deleted there.
    api.SetContextHandle(0x2000);
    FakeGLES::Get().calls.clear();
    EXPECT_FALSE(api.IsVertexArray(vertexArray));
    EXPECT_EQ(FakeGLES::CountCalls("glIsVertexArray 0xffffffff"), 1);
    // The delete takes its argument by reference and sets the name to 0 even when it makes no GL
    // call. Working on a copy keeps the original for the real delete below.
    GLESContextObject copy = vertexArray;
    api.DeleteVertexArray(copy);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteVertexArrays"), 0);
    EXPECT_EQ(copy.name, 0u);

    // Deleting the bound array in its own context: the next bind of it reaches GL again.
    api.SetContextHandle(0x1000);
    api.DeleteVertexArray(vertexArray);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteVertexArrays"), 1);
    GLESContextObject second = api.GenVertexArray();
    api.BindVertexArray(second);
    // The recording was last emptied after the switch to the other context, so this counts binds
    // since then.
    EXPECT_EQ(FakeGLES::CountCalls("glBindVertexArray"), 1);
}

TEST_F(GLStateCacheTest, InvalidationPassesTheListAndSkipsEmptyOnes)
{
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    api.InvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    // A count of 0 leaves nothing to invalidate, so the layer returns before reaching GL even
    // though the pointer is valid.
    api.InvalidateFramebuffer(GL_FRAMEBUFFER, 0, attachments);
    ASSERT_EQ(FakeGLES::CountCalls("glInvalidateFramebuffer"), 1);
    EXPECT_EQ(FakeGLES::Get().calls.back(), "glInvalidateFramebuffer 0x8d40 0x8ce0 0x8d00");
    // The entry point may be absent. The layer has to check for that, as calling through a null
    // pointer would crash.
    api.glInvalidateFramebuffer = nullptr;
    api.InvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    EXPECT_EQ(FakeGLES::CountCalls("glInvalidateFramebuffer"), 1);
}

// The conversion needs neither the layer nor the fake driver, so this is a plain test without the
// fixture.
TEST(GLBlendState, FactorsOperationsKindAndWhetherBlendingIsNeeded)
{
    struct Case { uint8_t src, dst, op, opAlpha; bool separate; GLenum glSrc, glDst, glOp; uint16_t kind; bool needed; };
    // Blending counts as unneeded for ONE, ZERO with ADD, which just replaces the target, but the
    // same factors with separate target blending count as needed. Kind is 1 for GL_MAX, 2 for
    // multiply, 3 for the HSL mode and 0 for the others. Logic codes are not a plain offset: 5
    // gives 0x1500, yet 20 gives 0x150D.
    const Case cases[] = {
        {1, 0, 0, 0, false, GL_ONE, GL_ZERO, GL_FUNC_ADD, 0, false},
        {1, 0, 0, 0, true, GL_ONE, GL_ZERO, GL_FUNC_ADD, 0, true},
        {5, 10, 0, 0, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, 0, true},
        {9, 8, 2, 0, false, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_DST_ALPHA, GL_FUNC_REVERSE_SUBTRACT, 0, true},
        {1, 1, 4, 0, false, GL_ONE, GL_ONE, GL_MAX, 1, true},
        {1, 0, 21, 0, false, GL_ONE, GL_ZERO, GL_MULTIPLY_KHR, 2, true},
        {1, 0, 35, 3, false, GL_ONE, GL_ZERO, GL_HSL_LUMINOSITY_KHR, 3, true},
        {1, 0, 5, 0, false, GL_ONE, GL_ZERO, 0x1500, 0, true},   // first logic operation: clear
        {1, 0, 20, 0, false, GL_ONE, GL_ZERO, 0x150D, 0, true},  // last: or-inverted
    };
    for (const Case& c : cases)
    {
        GfxBlendState desc;
        desc.separateMRTBlend = c.separate;
        // Target 3 is changed rather than target 0, so the test fails if the conversion handles
        // just the first target. Target 0 keeps its defaults and must stay at kind 0.
        GfxBlendTargetState& target = desc.renderTarget[3];
        target.srcBlend = c.src;
        target.dstBlend = c.dst;
        target.blendOp = c.op;
        target.blendOpAlpha = c.opAlpha;
        const GLESBlendState state = ConvertBlendState(desc);
        EXPECT_EQ(state.targets[3].sourceColor, c.glSrc) << int(c.op);
        EXPECT_EQ(state.targets[3].destinationColor, c.glDst) << int(c.op);
        EXPECT_EQ(state.targets[3].colorOperation, c.glOp) << int(c.op);
        EXPECT_EQ(state.targets[3].kind, c.kind) << int(c.op);
        EXPECT_EQ(state.blendingNeeded, c.needed) << int(c.op);
        EXPECT_EQ(state.targets[0].kind, 0);
        EXPECT_EQ(state.source.renderTarget[3].blendOp, c.op);
    }
}

TEST_F(GLStateCacheTest, IndirectDispatchAndTransformFeedbackDrawsBindTheirOwnTargets)
{
    // Even when other buffers upload through the copy target, indirect arguments bind to
    // their own targets.
    GetGraphicsCapsGLES().bindBuffersToOwnTarget = false;
    GetGraphicsCapsGLES().bufferUploadKind = kGLESBufferCopyWrite;
    Reset();
    // Buffer 7 is bound to the indirect target once and reused by the next two draws. The dispatch
    // has a target of its own, so buffer 8 needs a separate bind.
    api.DrawArraysIndirect(0, 7, 16);
    api.DrawElementsIndirect(1, 7, 32, 4);
    api.DrawElementsIndirect(1, 7, 0, 2);
    api.DispatchIndirect(8, 12);
    api.Dispatch(4, 2, 1);
    // The draw must sit between the begin and end calls, and both must use the same primitive,
    // here points (0x0).
    api.DrawTransformFeedback(2, 30);
    const std::vector<std::string> expected = {
        "glBindBuffer 0x8f3f 7",
        "glDrawArraysIndirect 0x4 16",
        "glDrawElementsIndirect 0x5 0x1405 32",
        "glDrawElementsIndirect 0x5 0x1403 0",
        "glBindBuffer 0x90ee 8",
        "glDispatchComputeIndirect 12",
        "glDispatchCompute 4 2 1",
        "glBeginTransformFeedback 0x0",
        "glDrawArrays 0x0 0 30",
        "glEndTransformFeedback",
    };
    EXPECT_EQ(FakeGLES::Get().calls, expected);

    // A program with tessellation stages draws patches, whatever the topology.
    FakeGLES::Get().calls.clear();
    api.UseProgram(3, true);
    api.DrawArraysIndirect(3, 7, 0);
    api.DrawArrays(0, 0, 3, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDrawArraysIndirect 0xe 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDrawArrays 0xe 0 3"), 1);
}

TEST_F(GLStateCacheTest, ProgramsSetPatchVerticesClipDistancesAndDirtyTheMatrices)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    gles.shaderFeatures = kGLESFeatureTessellation;
    gles.hasClipDistance = true;
    Reset();
    GLESDeviceState state;
    // The trailing arguments are the tessellation flag, the patch size and a mask of clip
    // distances. Bit 0 of the mask enables 0x3000, the first clip distance. The identical second
    // call adds no GL calls.
    SetShaderProgramGLES(api, state, 5, true, 3, 0x1);
    EXPECT_TRUE(state.matricesDirty);
    SetShaderProgramGLES(api, state, 5, true, 3, 0x1);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 5"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glPatchParameteri 3"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glEnable 0x3000"), 1);

    // Drivers that need it get the same program re-bound through 0.
    gles.rebindSameProgram = true;
    // Binding 0 first makes the driver see a change, so program 5 is counted a second time. This
    // call has no tessellation stages, so the patch size is not sent, and the empty mask turns the
    // clip distance off.
    SetShaderProgramGLES(api, state, 5, false, 3, 0);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glUseProgram 5"), 2);
    EXPECT_EQ(FakeGLES::CountCalls("glPatchParameteri"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDisable 0x3000"), 1);

    // Without the tessellation feature the patch size is left alone.
    gles.shaderFeatures = 0;
    SetShaderProgramGLES(api, state, 6, true, 4, 0);
    EXPECT_EQ(FakeGLES::CountCalls("glPatchParameteri"), 1);
}

TEST_F(GLStateCacheTest, IndexBufferBindsThatReachGLDirtyTheMatrices)
{
    Reset();
    GLESDeviceState state;
    // Gives the layer a pointer to the state, so that index buffer binds can set its dirty flag.
    api.SetDeviceState(&state);
    api.BindIndexBuffer(4);
    EXPECT_TRUE(state.matricesDirty);
    // Cleared by hand so that the next check can tell a filtered bind, which leaves the flag
    // alone, from one that reached GL.
    state.matricesDirty = false;
    api.BindIndexBuffer(4);
    EXPECT_FALSE(state.matricesDirty);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8893 4"), 1);
    // Deleting the bound index buffer unbinds it, which dirties them again.
    GLuint name = 4;
    api.DeleteBuffer(name);
    EXPECT_TRUE(state.matricesDirty);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8893 0"), 1);
    // The state is a local that dies before the fixture's layer does, so the pointer has to be
    // taken back first.
    api.SetDeviceState(nullptr);
}

TEST_F(GLStateCacheTest, SamplersAndPatchVerticesAreCachedUntilTheNextReset)
{
    Reset();
    api.BindSampler(3, 17);
    api.BindSampler(3, 17);
    api.SetPatchVertices(4);
    api.SetPatchVertices(4);
    EXPECT_EQ(FakeGLES::CountCalls("glBindSampler 3 17"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glPatchParameteri 4"), 1);
    Reset();
    // -1 means that the patch size is unknown. No real size equals it, so the next value is sent
    // even if it is 4 again.
    EXPECT_EQ(api.GetPatchVertices(), -1);
    api.SetPatchVertices(4);
    EXPECT_EQ(FakeGLES::CountCalls("glPatchParameteri 4"), 1);
}

TEST_F(GLStateCacheTest, DeviceResetMakesTheResetStatesCurrentAndForgetsTextureUnits)
{
    RecordingGfxDevice device;
    GLESDeviceState state;
    GetGraphicsCapsGLES().shaderFeatures = 0;
    Reset();
    // Fills unit 2, so that the reset below has something to forget.
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    ASSERT_EQ(state.unitCount, 3);

    ResetDeviceStateGLES(api, device, state, GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
    EXPECT_TRUE(api.IsCacheValid());
    EXPECT_EQ(state.unitCount, 0);
    EXPECT_EQ(state.lastActiveUnit, -1);
    // All bits set marks the unit's texture as unknown. It differs from 0, which is a valid
    // request to unbind.
    EXPECT_EQ(state.units[2].texture, 0xFFFFFFFFu);
    ASSERT_NE(state.currentDepth, nullptr);
    EXPECT_EQ(state.currentDepth, state.defaultDepthState);
    EXPECT_FALSE(state.currentDepth->sourceState.depthWrite);
    EXPECT_EQ(state.currentDepth->sourceState.depthFunc, 0);
    ASSERT_NE(state.currentBlend, nullptr);
    // Each target gets the plain replace state: all four colour channels written (15), with source
    // factor ONE (1) and destination factor ZERO (0).
    for (const GfxBlendTargetState& target : state.currentBlend->sourceState.renderTarget)
    {
        EXPECT_EQ(target.writeMask, 15);
        EXPECT_EQ(target.srcBlend, 1);
        EXPECT_EQ(target.dstBlend, 0);
    }
    ASSERT_NE(state.currentStencil, nullptr);
    EXPECT_FALSE(state.currentStencil->sourceState.stencilEnable);
    EXPECT_EQ(state.currentStencil->sourceState.readMask, 255);
    EXPECT_EQ(state.currentStencil->sourceState.stencilFuncBack, 8);
    ASSERT_NE(state.currentRaster, nullptr);
    EXPECT_EQ(state.currentRaster->sourceState.cullMode, 2);
    EXPECT_EQ(state.currentRaster->sourceState.depthBias, 0);

    // The default depth state is made once; later invalidations reuse it.
    const DeviceDepthState* depth = state.defaultDepthState;
    InvalidateDeviceStateGLES(api, device, state, GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
    EXPECT_EQ(state.defaultDepthState, depth);
    // The texture-unit table survives a plain invalidation.
    SetTextureGLES(api, state, 11, GL_TEXTURE_2D, 2, 5);
    // Unlike the full reset above, which brought the count back to 0, this leaves the record of
    // unit 2 in place.
    InvalidateDeviceStateGLES(api, device, state, GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
    EXPECT_EQ(state.unitCount, 3);
}
