#pragma once
// The immediate-mode vertex state of a device: the current vertex, written field by
// field, and the open batch in the device's dynamic vertex buffer.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// 88 bytes: position float3 at 0, normal float3 at 12, colour float4 at 24,
// texture coordinates 0-3 as float3 at 40, 52, 64 and 76.
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertex) == 88, "an immediate vertex is 88 bytes");

struct VertexChannelsInfo;
// The layout of ImmediateVertex in stream 0, as the device's vertex declarations take it:
// position, normal, colour and texture coordinates 0-3, all floats.
const VertexChannelsInfo& GetImmediateVertexLayout();

class ImmediateModeState
{
public:
    static constexpr uint32_t kMaxVertices = 768;

    explicit ImmediateModeState(GfxDevice& device);

    // Ignored while a batch is open.
    void Begin(GfxPrimitiveType type, int secondArgument, int thirdValue);
    // Resets position, normal, colour (white) and texture coordinates.
    void ResetCurrentVertex();
    void SetNormal(float x, float y, float z);
    void SetColor(float r, float g, float b, float a);
    void SetTexCoordAll(float x, float y, float z);
    void SetTexCoord(int unit, float x, float y, float z);
    // Appends the current vertex with the given position to the open batch. The 768th
    // vertex draws the full chunk and opens the next one (a strip carries its last two
    // vertices over).
    void AddVertex(float x, float y, float z);
    // Releases the open batch and draws it when it holds a primitive and a pass is bound
    // (set with SetPassSet, or a vertex stage active on the device); without a pass it
    // logs an error and draws nothing.
    void End();
    // Whether a material pass was set for the immediate-mode draws.
    void SetPassSet(bool set) { m_PassSet = set; }

    bool IsBatchOpen() const { return m_Vertices != nullptr; }
    GfxPrimitiveType GetPrimitiveType() const { return m_Type; }
    int GetSecondArgument() const { return m_SecondArgument; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    const ImmediateVertex& GetCurrentVertex() const { return m_Current; }
    const ImmediateVertex& GetSecondVertex() const { return m_Second; }

private:
    GfxDevice& m_Device;
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    int m_SecondArgument = 0;
    int m_ThirdValue = 0;
    ImmediateVertex* m_Vertices = nullptr;
    void* m_Indices = nullptr;
    uint32_t m_VertexCount = 0;
    bool m_PassSet = false;
    ImmediateVertex m_Current;
    ImmediateVertex m_Second;
};

// Primitives drawn from `vertexCount` vertices of an immediate-mode batch (quads count
// one per four vertices).
uint32_t GetImmediatePrimitiveCount(GfxPrimitiveType type, uint32_t vertexCount);

// Render surfaces that follow the dynamic resolution scale.
class RenderSurfaceScaleRegistry
{
public:
    RenderSurfaceScaleRegistry();
    ~RenderSurfaceScaleRegistry();

    void Register(GfxDevice& device, struct RenderSurfaceBase* surface);
    void Unregister(GfxDevice& device, struct RenderSurfaceBase* surface, bool restore);
    bool IsRegistered(const struct RenderSurfaceBase* surface) const;
    int GetCount() const;
    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    // The device's current dynamic-resolution scale factors.
    void SetScaleFactors(float widthScale, float heightScale)
    {
        m_WidthScale = widthScale;
        m_HeightScale = heightScale;
    }
    // Fills the next frame-parameter record and hands it to the device.
    void PublishFrameParameters(GfxDevice& device);

private:
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    struct SurfaceSet;
    SurfaceSet* m_Surfaces;
    GfxFrameParameters m_FrameParameters[3];
    int m_NextFrameParameters = 0;
};
RenderSurfaceScaleRegistry& GetRenderSurfaceScaleRegistry();
void DestroyRenderSurfaceScaleRegistry();
