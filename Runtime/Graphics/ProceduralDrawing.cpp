/*
 * Each kind of draw checks what it needs, hands the work to the device and counts last, so a
 * refused draw logs an error and leaves before the counters move. Direct draws ask for instancing
 * only from two instances up, while the indirect ones share one check for device support and an
 * argument buffer. Quads the device can't take as they are become triangles over a shared index
 * buffer. The overloads without a device fetch the current one and forward to the matching form.
 */
#include "Runtime/Graphics/ProceduralDrawing.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The hull and domain stages: with either bound the device draws quads as patches.
constexpr int kHullShaderStage = 4;
constexpr int kDomainShaderStage = 5;

bool HasInstancingSupport()
{
    return (GetGraphicsCaps().shaderCaps & kShaderRequireInstancing) != 0;
}

bool HasIndirectDrawSupport()
{
    const uint32_t needed = kShaderRequireInstancing | kShaderRequireCompute;
    // Both bits must be present: a plain non-zero test would let a device with only one of them
    // through.
    return (GetGraphicsCaps().shaderCaps & needed) == needed;
}

void CountProceduralDraw(GfxDevice& device, uint64_t primitives)
{
    GfxFrameStats& stats = device.GetFrameStats();
    // The product arrives in 64 bits and is capped rather than cast, since a cast would count a
    // draw of 4294967296 primitives as 0.
    const uint32_t added = primitives > UINT32_MAX ? UINT32_MAX : uint32_t(primitives);
    stats.SetDrawCounter(kGfxStatDrawCalls, stats.GetDrawCounter(kGfxStatDrawCalls) + 1);
    stats.SetDrawCounter(kGfxStatBatches, stats.GetDrawCounter(kGfxStatBatches) + 1);
    stats.SetDrawCounter(kGfxStatTriangles, stats.GetDrawCounter(kGfxStatTriangles) + added);
    stats.SetDrawCounter(kGfxStatVertices, stats.GetDrawCounter(kGfxStatVertices) + added);
}

uint64_t PrimitivesOf(int count, int instanceCount)
{
    // Negative counts become 0 before widening, because -1 converted to uint64_t would be huge.
    // Two int factors always fit the 64-bit product: 6 indices in 2 instances give 12.
    return uint64_t(count > 0 ? count : 0) * uint64_t(instanceCount > 0 ? instanceCount : 0);
}

bool CheckIndirectDraw(GfxBuffer* arguments)
{
    // Support is tested before the pointer, so a device without it reports the support error even
    // when the buffer is null too.
    if (!HasIndirectDrawSupport())
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return false;
    }
    if (arguments == nullptr)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return false;
    }
    return true;
}
} // namespace

void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (instanceCount >= 2 && !HasInstancingSupport())
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    if (topology != kPrimitiveQuads || GetGraphicsCaps().hasQuadTopology || device.IsShaderStageActive(kHullShaderStage) ||
        device.IsShaderStageActive(kDomainShaderStage))
    {
        device.DrawProcedural(topology, vertexCount, instanceCount);
        CountProceduralDraw(device, PrimitivesOf(vertexCount, instanceCount));
        return;
    }
    // This return is silent, and it also stops negative counts, so the code below works with at
    // least one quad.
    if (vertexCount < 4)
        return;
    // Integer division drops the leftovers: 14 vertices make 3 quads, drawn with 18 indices.
    const int quads = vertexCount / 4;
    // 16384 quads use 65536 vertices, whose last index, 65535, is the highest that 16 bits can
    // hold.
    if (quads > kMaxProceduralQuads16 && !GetGraphicsCaps().has32BitIndexBuffer)
    {
        ErrorString("Too much quads for DrawProcedural (platform does not support 32bits index buffer)");
        return;
    }
    GfxBuffer* indices = device.GetQuadIndexBuffer(uint32_t(quads));
    if (indices == nullptr)
    {
        ErrorString("Unable to create ProceduralQuad Index Buffer");
        return;
    }
    device.DrawProceduralIndexed(indices, kPrimitiveTriangles, quads * 6, instanceCount);
    // The count uses the vertices asked for, not the indices drawn: 14 vertices add 14, although
    // 18 indices went to the device.
    CountProceduralDraw(device, PrimitivesOf(vertexCount, instanceCount));
}

void DrawProceduralIndexed(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    if (instanceCount >= 2 && !HasInstancingSupport())
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device.DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
    CountProceduralDraw(device, PrimitivesOf(indexCount, instanceCount));
}

void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t argumentsOffset)
{
    if (!CheckIndirectDraw(arguments))
        return;
    // Turning quads into triangles needs the vertex count, which here sits in the argument buffer
    // and not in a parameter, so the draw is refused instead.
    if (topology == kPrimitiveQuads && !GetGraphicsCaps().hasQuadTopology)
    {
        ErrorString("DrawProceduralIndirect can't draw quads if platform does not support quad topology");
        return;
    }
    device.DrawProceduralIndirect(topology, arguments, argumentsOffset);
    // The real count is known only from the argument buffer, so the draw is entered as a single
    // primitive.
    CountProceduralDraw(device, 1);
}

void DrawProceduralIndexedIndirect(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t argumentsOffset)
{
    if (!CheckIndirectDraw(arguments))
        return;
    device.DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, argumentsOffset);
    CountProceduralDraw(device, 1);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    DrawProcedural(GetGfxDevice(), topology, vertexCount, instanceCount);
}

void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    DrawProceduralIndexed(GetGfxDevice(), topology, indexBuffer, indexCount, instanceCount);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t argumentsOffset)
{
    DrawProceduralIndirect(GetGfxDevice(), topology, arguments, argumentsOffset);
}

void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t argumentsOffset)
{
    DrawProceduralIndexedIndirect(GetGfxDevice(), topology, indexBuffer, arguments, argumentsOffset);
}
