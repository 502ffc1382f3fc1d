/*
 * Checks the procedural draws against a recording device, so what reached the device can be
 * compared with what was asked for. The fixture makes that device the current one and sets the
 * global capabilities, and the tests then change those capabilities to steer each draw down a
 * path. Two tests walk tables of cases, looking at the logged error and the recorded draw; the
 * third follows the frame counters through a fixed sequence of accepted and refused draws.
 */
#include "Runtime/Graphics/ProceduralDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The recording device with a tessellation stage bound on request.
class TessellationRecordingDevice : public RecordingGfxDevice
{
public:
    // The literals 4 and 5 match the hull and domain constants in ProceduralDrawing.cpp and must
    // change with them. Both stages report active together, and any other stage reports inactive.
    bool IsShaderStageActive(int stage) const override { return tessellation && (stage == 4 || stage == 5); }
    bool tessellation = false;
};

// Owns the device and the buffers the tests make, and puts the global device and capabilities back
// afterwards so that no state leaks into the next test.
class ProceduralDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        // Instancing and compute together let indirect draws pass by default; a test that wants a
        // refusal takes bits away.
        GetGraphicsCaps().shaderCaps = kShaderRequireInstancing | kShaderRequireCompute;
        // The tests call the overloads without a device, so they reach m_Device only through this
        // global pointer.
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Everything made on the device is given back while it still exists and is still the
        // current one. The global pointer is cleared afterwards, because m_Device dies with the
        // fixture and the pointer would dangle.
        m_Device.ReleaseSharedGeometryResources();
        for (GfxBuffer* buffer : m_Buffers)
            m_Device.DeleteBuffer(buffer);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
    }
    // The returned buffer belongs to the fixture, which deletes it in TearDown, so a test must not
    // delete it itself. At 64 bytes with a stride of 4 it holds 16 elements.
    GfxBuffer* MakeBuffer(uint32_t target)
    {
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = target;
        desc.stride = 4;
        m_Buffers.push_back(m_Device.CreateBuffer(desc));
        return m_Buffers.back();
    }
    // The counters are not reset between the draws of a test, so expected values are running
    // totals.
    uint32_t Counter(int index) { return m_Device.GetFrameStats().GetDrawCounter(index); }

    TessellationRecordingDevice m_Device;
    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(ProceduralDrawingTest, QuadsWithoutQuadTopologyDrawThroughTheSharedQuadIndices)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        int vertices;
        int instances;
        bool instancing;
        bool quadTopology;
        bool indices32;
        bool tessellation;
        // What reaches the device: "" nothing, else the draw's name, topology and count.
        const char* drawn;
        GfxPrimitiveType drawnTopology;
        int drawnCount;
        // Zero means that no index buffer is expected and skips those checks; otherwise it is the
        // size in bytes of one index, 2 or 4.
        uint32_t indexSize;
        // Null means that no error may be logged, which also covers the draw that is dropped
        // silently.
        const char* error;
    };
    const char* const kTooMany = "Too much quads for DrawProcedural (platform does not support 32bits index buffer)";
    const char* const kInstanced = "Can't do instanced Graphics.DrawProcedural";
    // The rows sit on both sides of each limit: 3 vertices against 6, 16384 quads against 16385,
    // and one instance against two without instancing. The 16385-quad draw appears twice, refused
    // without 32-bit indices and drawn with 4-byte ones when they are available.
    const Case cases[] = {
        {"two extra vertices are dropped", kPrimitiveQuads, 6, 1, true, false, true, false, "DrawProceduralIndexed", kPrimitiveTriangles, 6, 2, nullptr},
        {"less than a quad, silently", kPrimitiveQuads, 3, 1, true, false, true, false, "", kPrimitiveQuads, 0, 0, nullptr},
        {"the last 16-bit count", kPrimitiveQuads, 16384 * 4, 1, true, false, false, false, "DrawProceduralIndexed", kPrimitiveTriangles, 16384 * 6, 2, nullptr},
        {"one quad too many for 16 bits", kPrimitiveQuads, 16385 * 4, 1, true, false, false, false, "", kPrimitiveQuads, 0, 0, kTooMany},
        {"32-bit indices past 16384", kPrimitiveQuads, 16385 * 4, 1, true, false, true, false, "DrawProceduralIndexed", kPrimitiveTriangles, 16385 * 6, 4, nullptr},
        {"instances carry through the quads", kPrimitiveQuads, 8, 3, true, false, true, false, "DrawProceduralIndexed", kPrimitiveTriangles, 12, 2, nullptr},
        {"the device draws its own quads", kPrimitiveQuads, 6, 1, true, true, true, false, "DrawProcedural", kPrimitiveQuads, 6, 0, nullptr},
        {"tessellation draws quads as patches", kPrimitiveQuads, 8, 1, true, false, true, true, "DrawProcedural", kPrimitiveQuads, 8, 0, nullptr},
        {"other topologies go straight", kPrimitiveTriangles, 3, 1, true, false, true, false, "DrawProcedural", kPrimitiveTriangles, 3, 0, nullptr},
        {"two instances without instancing", kPrimitiveTriangles, 3, 2, false, false, true, false, "", kPrimitiveTriangles, 0, 0, kInstanced},
        {"one instance without instancing", kPrimitiveTriangles, 3, 1, false, false, true, false, "DrawProcedural", kPrimitiveTriangles, 3, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Compute is left out on purpose of the direct draws, which only ever ask for instancing.
        caps.shaderCaps = c.instancing ? uint32_t(kShaderRequireInstancing) : 0u;
        caps.hasQuadTopology = c.quadTopology;
        caps.has32BitIndexBuffer = c.indices32;
        m_Device.tessellation = c.tessellation;
        m_Device.ClearCalls();
        // The size is taken after ClearCalls and just before the draw, so the comparison holds
        // whether or not clearing the calls also empties the draw records.
        const size_t before = m_Device.GetProceduralDraws().size();
        // A fresh capture for each row keeps the error of a refused row out of the next row's
        // count.
        LogCapture log;
        DrawProcedural(c.topology, c.vertices, c.instances);

        if (c.error != nullptr)
            EXPECT_TRUE(log.Contains(c.error));
        else
            EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        if (std::string(c.drawn).empty())
        {
            EXPECT_EQ(before, m_Device.GetProceduralDraws().size());
            // Nothing was recorded for this row, so reading the last record below would look at an
            // older draw or at an empty list.
            continue;
        }
        ASSERT_EQ(before + 1, m_Device.GetProceduralDraws().size());
        EXPECT_EQ(1, m_Device.CountCalls(c.drawn));
        const RecordingGfxDevice::ProceduralDrawRecord& draw = m_Device.GetProceduralDraws().back();
        EXPECT_EQ(c.drawnTopology, draw.topology);
        EXPECT_EQ(c.drawnCount, draw.count);
        // Only the vertex count is converted for quads. 8 vertices in 3 instances become 12
        // indices, still in 3 instances.
        EXPECT_EQ(c.instances, draw.instanceCount);
        if (c.indexSize != 0)
        {
            ASSERT_NE(nullptr, draw.indexBuffer);
            EXPECT_EQ(c.indexSize, draw.indexBuffer->GetStride());
            // The size is a lower bound because the index buffer is shared between draws and may
            // still be large from an earlier row. The 16385-quad row needs 98310 indices of 4
            // bytes, 393240 bytes in all.
            EXPECT_GE(draw.indexBuffer->GetBufferSize(), size_t(c.drawnCount) * c.indexSize);
        }
    }
}

TEST_F(ProceduralDrawingTest, DrawsCountTheirPrimitivesAndRefusalsCountNothing)
{
    GetGraphicsCaps().shaderCaps = 0;
    // One instance needs no capability, so this draw succeeds with none set. Both quad paths count
    // the vertex count passed in, so the expected 10 does not depend on quad topology.
    DrawProcedural(kPrimitiveQuads, 10, 1);
    EXPECT_EQ(1u, Counter(kGfxStatDrawCalls));
    EXPECT_EQ(1u, Counter(kGfxStatBatches));
    EXPECT_EQ(10u, Counter(kGfxStatVertices)) << "the vertex count asked for, dropped vertices included";
    EXPECT_EQ(10u, Counter(kGfxStatTriangles));

    LogCapture log;
    // The first two draws fail for their instance counts and the third for missing indirect
    // support, which gives the three errors. The counters must still show only the draw before
    // them.
    DrawProcedural(kPrimitiveTriangles, 3, 4);
    DrawProceduralIndexed(kPrimitiveTriangles, MakeBuffer(kGfxBufferTargetIndex), 6, 2);
    DrawProceduralIndirect(kPrimitiveTriangles, MakeBuffer(kGfxBufferTargetIndirectArgs), 0);
    EXPECT_EQ(3, log.CountOfType(kLogTypeError));
    EXPECT_EQ(1u, Counter(kGfxStatDrawCalls));
    EXPECT_EQ(10u, Counter(kGfxStatVertices));

    GetGraphicsCaps().shaderCaps = kShaderRequireInstancing | kShaderRequireCompute;
    // The indexed draw refused above now passes and adds 6 * 2 = 12 to the earlier 10.
    DrawProceduralIndexed(kPrimitiveTriangles, MakeBuffer(kGfxBufferTargetIndex), 6, 2);
    EXPECT_EQ(22u, Counter(kGfxStatVertices)) << "index count times instances";
    DrawProceduralIndirect(kPrimitiveTriangles, MakeBuffer(kGfxBufferTargetIndirectArgs), 16);
    EXPECT_EQ(23u, Counter(kGfxStatVertices)) << "an indirect draw counts one";
    // The quads, the indexed draw and the indirect draw make three; the refused ones are absent.
    EXPECT_EQ(3u, Counter(kGfxStatDrawCalls));
}

// Each refusal row fails a single condition, so its error text shows which check caught it.
TEST_F(ProceduralDrawingTest, IndirectDrawsNeedSupportABufferAndForQuadsTheTopology)
{
    struct Case
    {
        const char* name;
        bool indexed;
        uint32_t shaderCaps;
        bool quadTopology;
        bool buffer;
        GfxPrimitiveType topology;
        const char* error; // null: drawn
    };
    const uint32_t both = kShaderRequireInstancing | kShaderRequireCompute;
    const char* const kNoIndirect = "Can't do indirect Graphics.DrawProcedural";
    const char* const kNoBuffer = "Graphics.DrawProceduralIndirect with invalid buffer";
    const char* const kQuads = "DrawProceduralIndirect can't draw quads if platform does not support quad topology";
    // The indexed rows expect the same texts as the others because both forms go through one
    // shared check. Only the form without an index buffer looks at the topology, hence the last
    // row is drawn.
    const Case cases[] = {
        {"instancing alone is not enough", false, kShaderRequireInstancing, false, true, kPrimitiveTriangles, kNoIndirect},
        {"compute alone is not enough", false, kShaderRequireCompute, false, true, kPrimitiveTriangles, kNoIndirect},
        {"no argument buffer", false, both, false, false, kPrimitiveTriangles, kNoBuffer},
        {"quads without quad topology", false, both, false, true, kPrimitiveQuads, kQuads},
        {"quads with quad topology", false, both, true, true, kPrimitiveQuads, nullptr},
        {"triangles", false, both, false, true, kPrimitiveTriangles, nullptr},
        {"indexed without support", true, kShaderRequireInstancing, false, true, kPrimitiveTriangles, kNoIndirect},
        {"indexed without a buffer", true, both, false, false, kPrimitiveTriangles, kNoBuffer},
        {"indexed quads are not checked", true, both, false, true, kPrimitiveQuads, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().shaderCaps = c.shaderCaps;
        GetGraphicsCaps().hasQuadTopology = c.quadTopology;
        GfxBuffer* arguments = c.buffer ? MakeBuffer(kGfxBufferTargetIndirectArgs) : nullptr;
        m_Device.ClearCalls();
        LogCapture log;
        if (c.indexed)
            DrawProceduralIndexedIndirect(c.topology, MakeBuffer(kGfxBufferTargetIndex), arguments, 8);
        else
            DrawProceduralIndirect(c.topology, arguments, 8);
        const char* const drawName = c.indexed ? "DrawProceduralIndexedIndirect" : "DrawProceduralIndirect";
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error));
            // An error alone would not prove the refusal: the draw must also never have reached
            // the device.
            EXPECT_EQ(0, m_Device.CountCalls(drawName));
        }
        else
        {
            EXPECT_EQ(0, log.CountOfType(kLogTypeError));
            // This has to be an ASSERT, since the next lines read the last record and need one to
            // exist.
            ASSERT_EQ(1, m_Device.CountCalls(drawName));
            EXPECT_EQ(arguments, m_Device.GetProceduralDraws().back().arguments);
            EXPECT_EQ(c.topology, m_Device.GetProceduralDraws().back().topology);
        }
    }
}
} // namespace
