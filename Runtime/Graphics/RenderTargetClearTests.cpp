/*
 * Checks which route a clear takes and what the blit quad contains, by counting calls on the
 * fixture's recording device. A fake clear shader logs the passes applied to it, and a fake
 * dynamic buffer keeps the written vertices in memory for comparison. The fixture activates a 256
 * by 256 mipmapped target, and each test then changes the viewport, capabilities, shader or buffer
 * factory to steer the code into one route.
 */
#include "Runtime/Graphics/RenderTargetClear.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Logs the stencil flag at the moment of the call, because ClearWithQuad restores it before a test
// could look at the context.
class RecordingClearShader : public ClearShaderAccess
{
public:
    int GetPassCount() override { return passCount; }
    uint32_t ApplyPass(int pass, const ShaderPassContext& context) override
    {
        appliedPasses.push_back(pass);
        stencilSeen.push_back(context.stencilEnabled);
        return 17;
    }
    int passCount = kClearShaderPassCount;
    std::vector<int> appliedPasses;
    std::vector<int> stencilSeen;
};

class QuadBuffer : public DynamicVBO
{
public:
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) override
    {
        // Refusing leaves the outputs and the recorded values untouched, which stands for a buffer
        // that has no room to give.
        if (refuse)
            return false;
        lastStride = stride;
        lastTopology = topology;
        lastIndexCount = indexCount;
        // Sized in floats: 20 bytes times 4 vertices over 4 bytes is 20 floats. Refilling with
        // zeros keeps an earlier quad's values from passing as new ones.
        vertices.assign(size_t(stride) * vertexCount / sizeof(float), 0.0f);
        *outVertices = vertices.data();
        *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t used, uint32_t) override { released = int(used); }
    void DrawChunk() override { ++draws; }

    static inline QuadBuffer* s_Last = nullptr;
    std::vector<float> vertices;
    // The starting values 99 and -1 differ from what the tests expect, so a match proves the call
    // was made.
    uint32_t lastStride = 0, lastIndexCount = 99;
    int32_t lastTopology = -1;
    int released = -1, draws = 0;
    bool refuse = false;
};

// The factory is a plain function without state, so the new buffer is published through s_Last for
// the test to inspect.
DynamicVBO* MakeQuadBuffer(GfxDevice&)
{
    QuadBuffer::s_Last = new QuadBuffer();
    return QuadBuffer::s_Last;
}

class RenderTargetClearTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        SetClearShaderAccess(&m_Shader);
        m_Target = MakeRenderTexture(256, 256);
        m_Target->SetMipMap(true);
        RenderTexture::SetActive(m_Target);
        // Dropped last, so that calls made while activating the target don't enter a test's
        // counts.
        m_Device.ClearCalls();
    }
    void TearDown() override
    {
        // The installed pointer refers to a fixture member, so it must be cleared before the
        // fixture is destroyed.
        SetClearShaderAccess(nullptr);
        RenderTargetTest::TearDown();
    }
    void Clear(uint32_t flags) { ClearRenderTarget(flags, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0, m_Context); }

    RecordingClearShader m_Shader;
    ShaderPassContext m_Context;
    RenderTexture* m_Target = nullptr;
};

TEST_F(RenderTargetClearTest, FullViewportClearsOnceAndLeavesTheScissorAlone)
{
    Clear(kClearAll);
    EXPECT_EQ(m_Device.CountCalls("Clear"), 1);
    EXPECT_EQ(m_Device.GetLastClearFlags(), 7u);
    EXPECT_EQ(m_Device.CountCalls("SetScissorRect"), 0);
    EXPECT_EQ(m_Device.CountCalls("DisableScissor"), 0);
    EXPECT_TRUE(m_Shader.appliedPasses.empty());
}

TEST_F(RenderTargetClearTest, PartialViewportClearsThroughTheScissorAndRestoresIt)
{
    // Half the target's width, so the viewport no longer covers it and the clear has to be bounded
    // by the scissor.
    m_Device.SetViewport(RectInt{0, 0, 128, 256});
    Clear(kClearColor);
    EXPECT_EQ(m_Device.CountCalls("Clear"), 1);
    EXPECT_FALSE(m_Device.IsScissorEnabled()) << "a disabled scissor stays disabled";
    EXPECT_EQ(m_Device.CountCalls("SetScissorRect"), 1);

    // The second round starts with the scissor on, which takes the other restore branch: the old
    // rectangle is set again where the first round disabled the scissor.
    m_Device.SetScissorRect(RectInt{5, 6, 7, 8});
    m_Device.ClearCalls();
    Clear(kClearColor);
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{5, 6, 7, 8}));
    EXPECT_EQ(m_Device.CountCalls("SetScissorRect"), 2) << "the viewport, then the previous rectangle";
}

TEST_F(RenderTargetClearTest, CoverageCountsTheMipLevel)
{
    // At mip 2 the 256 target measures 64 by 64.
    RenderTexture::SetActive(m_Target, 2);
    struct Case
    {
        RectInt viewport;
        bool covers;
    };
    // Coverage needs an exact match: one row short, an offset of one pixel, and the full mip 0
    // size all fail.
    for (const Case& c : {Case{{0, 0, 64, 64}, true}, Case{{0, 0, 64, 63}, false}, Case{{1, 0, 64, 64}, false}, Case{{0, 0, 256, 256}, false}})
    {
        m_Device.SetViewport(c.viewport);
        EXPECT_EQ(IsViewportCoveringTarget(m_Device), c.covers) << c.viewport.width << "x" << c.viewport.height;
    }
}

TEST_F(RenderTargetClearTest, QuadClearDrawsThePassOfTheFlags)
{
    struct Case
    {
        const char* name;
        void (*prepare)(GraphicsCaps&, GfxDevice&);
    };
    // Each case meets a different term of the quad condition. The second also needs a small
    // viewport, since the scissor capability doesn't matter when the target is fully covered.
    const Case cases[] = {
        {"device draws clears", [](GraphicsCaps& caps, GfxDevice&) { caps.clearNeedsQuad = true; }},
        {"scissor not honoured", [](GraphicsCaps& caps, GfxDevice& device) { caps.clearHonoursScissor = false, device.SetViewport(RectInt{0, 0, 10, 10}); }},
    };
    for (const Case& c : cases)
    {
        // Without the reset, clearNeedsQuad from the first case would carry over and hide whether
        // the second reaches the quad by itself.
        ResetCaps();
        c.prepare(GetGraphicsCaps(), m_Device);
        m_Shader.appliedPasses.clear();
        m_Device.ClearCalls();
        // Stencil off and wireframe on are the opposite of what the quad draw sets, so the checks
        // below can tell a restored value from a leftover one.
        m_Context.stencilEnabled = 0;
        m_Device.SetWireframe(true);
        Clear(kClearDepth | kClearStencil);
        // Depth 2 and stencil 4 combine to pass 6.
        EXPECT_EQ(m_Shader.appliedPasses, std::vector<int>{6}) << c.name;
        EXPECT_EQ(m_Shader.stencilSeen, std::vector<int>{1}) << c.name;
        m_Shader.stencilSeen.clear();
        EXPECT_EQ(m_Device.CountCalls("Clear"), 0) << c.name;
        EXPECT_EQ(m_Device.CountCalls("ImmediateVertex"), 4) << c.name;
        EXPECT_EQ(m_Device.CountCalls("ImmediateEnd"), 1) << c.name;
        EXPECT_EQ(m_Context.stencilEnabled, 0) << c.name;
        EXPECT_TRUE(m_Device.GetWireframe()) << c.name;
    }
}

TEST_F(RenderTargetClearTest, AClearShaderWithoutEightPassesDrawsNothing)
{
    GetGraphicsCaps().clearNeedsQuad = true;
    // One pass short is refused before ApplyPass or any drawing; the null shader further down
    // leaves through the same early return.
    m_Shader.passCount = 7;
    Clear(kClearColor);
    EXPECT_TRUE(m_Shader.appliedPasses.empty());
    EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);
    SetClearShaderAccess(nullptr);
    Clear(kClearColor);
    EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);
}

TEST_F(RenderTargetClearTest, BlitQuadVerticesAndFlip)
{
    SetDynamicVBOFactory(&MakeQuadBuffer);
    struct Case
    {
        bool flip;
        float rect[4];
        float expected[4][5];
    };
    // The first case flips the full texture, so the vertices at y = 0 get v = 1. The second takes
    // a sub-rectangle: u runs from 0.25 to 0.25 + 0.5 = 0.75, and v from 0.5 to 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {true, {0, 0, 1, 1}, {{0, 0, 0.1f, 0, 1}, {0, 1, 0.1f, 0, 0}, {1, 1, 0.1f, 1, 0}, {1, 0, 0.1f, 1, 1}}},
        {false, {0.25f, 0.5f, 0.5f, 0.25f}, {{0, 0, 0.1f, 0.25f, 0.5f}, {0, 1, 0.1f, 0.25f, 0.75f}, {1, 1, 0.1f, 0.75f, 0.75f}, {1, 0, 0.1f, 0.75f, 0.5f}}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(FillBlitQuad(m_Device, c.flip, c.rect[0], c.rect[1], c.rect[2], c.rect[3]));
        QuadBuffer& buffer = *QuadBuffer::s_Last;
        EXPECT_EQ(buffer.lastStride, 20u);
        EXPECT_EQ(buffer.lastTopology, kPrimitiveQuads);
        EXPECT_EQ(buffer.lastIndexCount, 0u);
        EXPECT_EQ(buffer.released, 4);
        // Each vertex spans five floats, x, y, z, u, v, so component k of vertex v sits at v * 5 +
        // k.
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 5; ++k)
                EXPECT_FLOAT_EQ(buffer.vertices[size_t(v * 5 + k)], c.expected[v][k]) << "vertex " << v + 1 << " component " << k;
    }
    DrawBlitQuad(m_Device);
    // The fake overrides only DrawChunk, so this count relies on the base class's
    // DrawChunkWithDeclaration forwarding to it.
    EXPECT_EQ(QuadBuffer::s_Last->draws, 1);
    // The device still uses the same buffer, so refusing here makes the next fill fail at
    // GetChunk, past the check for a buffer or factory.
    QuadBuffer::s_Last->refuse = true;
    EXPECT_FALSE(FillBlitQuad(m_Device, false, 0, 0, 1, 1));
    // The factory is global and would otherwise stay installed for later tests.
    SetDynamicVBOFactory(nullptr);
}

// A device that has no dynamic vertex buffer and no factory to make one gets no quad, and
// drawing it does nothing.
TEST_F(RenderTargetClearTest, BlitQuadsOnADeviceWithoutADynamicBufferDrawNothing)
{
    SetDynamicVBOFactory(nullptr);
    ASSERT_FALSE(m_Device.HasDynamicVBO());
    EXPECT_FALSE(FillBlitQuad(m_Device, false, 0, 0, 1, 1));
    DrawBlitQuad(m_Device);
    // Neither call may create a buffer as a side effect.
    EXPECT_FALSE(m_Device.HasDynamicVBO());
}
}
