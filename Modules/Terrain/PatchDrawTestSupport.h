#pragma once
// Test support for terrain patch draws: the recording device keeping, for each draw, its
// buffers and range, the base instance set before it and the instance chunk uploaded
// before it, and the shared sheets applied; and a render node queue to fill.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class PatchDrawDevice : public RecordingGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        GfxBuffer* vertexBuffer;
        uint32_t stride;
        int streamCount;
        DrawBuffersRange range;
        float baseInstance;
        std::vector<Vector4f> chunk;
    };

    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        RecordingGfxDevice::SetShaderPropertiesCopied(properties);
        const int base = properties.FindPropertyIndex(GetPropertyNameID("nuvro_BaseInstanceID"), kShaderPropFloat);
        if (base >= 0)
            m_BaseInstance = properties.GetFloat(base);
        const int chunk = properties.FindVectorIndex(GetPropertyNameID("_TerrainPatchInstanceData"));
        if (chunk >= 0)
        {
            const Vector4f* values = reinterpret_cast<const Vector4f*>(properties.GetValueFloats(chunk));
            m_Chunk.assign(values, values + ShaderPropertyDescriptor::ArraySize(properties.GetDescriptor(chunk)));
        }
        const int scale = properties.FindVectorIndex(GetPropertyNameID("_TerrainHeightmapScale"));
        if (scale >= 0)
            heightmapScale = properties.GetVector(scale);
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override
    {
        RecordingGfxDevice::SetShaderPropertiesShared(properties);
        sharedSheets.push_back(&properties);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        ASSERT_EQ(rangeCount, 1);
        EXPECT_EQ(indexSize, 2u);
        draws.push_back(Draw{indexBuffer, streams[0].buffer, streams[0].stride, streamCount, ranges[0], m_BaseInstance, m_Chunk});
    }

    std::vector<Draw> draws;
    std::vector<const ShaderPropertySheet*> sharedSheets;
    Vector4f heightmapScale = Vector4f(0, 0, 0, 0);

private:
    float m_BaseInstance = -1.0f;
    std::vector<Vector4f> m_Chunk;
};

// A node queue of `count` nodes with its scratch pages, and the fill context of node
// `index`.
struct PatchNodeQueue
{
    RenderNodeQueue queue;
    PagedScratchBuffer scratch{queue.pageAllocator};
    explicit PatchNodeQueue(size_t count = 4) { queue.nodes.resize(count); }
    RenderNodePrepareContext Context(uint32_t index)
    {
        RenderNodePrepareContext context;
        context.nodeIndex = index;
        context.scratch = &scratch;
        return context;
    }
};
