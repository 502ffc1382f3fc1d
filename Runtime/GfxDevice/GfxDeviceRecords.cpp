// The small records beside the device state: immediate mode, frame statistics,
// built-in value defaults, the render-surface scale registry, the declaration front
// caches and the declaration base.

#include <cstddef>
#include <cstring>
#include <set>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/VertexDeclarationFrontCache.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

// --- Built-in values -------------------------------------------------------------------

void BuiltinShaderParams::SetDefaults()
{
    // Filling in defaults does not count as a change; SetVector raises the flag.
    changed = false;
    std::memset(vectors, 0, sizeof(vectors));
    // The eight light positions become (1, 0, 0, 0); the other vectors stay zero.
    for (int i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i][0] = 1.0f;
    for (Matrix4x4f& m : matrices)
        m.SetZero();
    for (BuiltinTextureEntry& entry : textures)
    {
        entry.words[0] = 0;
        entry.words[1] = 1;
        entry.words[2] = 0xFFFFFFFF00000000ull;
    }
}

// Marks the block as changed even if the value is the same as before. A negative slot is ignored.
void BuiltinShaderParams::SetVector(int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    vectors[slot][0] = value.x;
    vectors[slot][1] = value.y;
    vectors[slot][2] = value.z;
    vectors[slot][3] = value.w;
    changed = true;
}

// --- Frame statistics --------------------------------------------------------------------

GfxFrameStats::GfxFrameStats()
    : m_DisplayFigures{64, 64, 4, 4, 4, 49152, 0}
    , m_Written(true)
{
    // The constructor starts with m_Written true because this call would otherwise return early
    // and leave the counters uninitialised.
    ResetFull();
}

// Clears the counters and timing but keeps m_DisplayFigures. Code that stores a value has to raise
// m_Written, or the next reset is skipped and the value carries over into the following frame.
void GfxFrameStats::ResetFull()
{
    // Reset after every present, mostly of frames that counted nothing.
    if (!m_Written)
        return;
    m_Written = false;
    std::memset(m_DrawCounters, 0, sizeof(m_DrawCounters));
    std::memset(m_ExtraCounters, 0, sizeof(m_ExtraCounters));
    std::memset(m_ClientCounters, 0, sizeof(m_ClientCounters));
    m_StartTime = 0.0;
    m_RenderTime = 0.0f;
    m_TimingValue = 0;
    m_TimingActive = false;
}

// Leaves m_Written alone: it just zeroes values, so there is nothing new for ResetFull to clear.
void GfxFrameStats::ResetClient()
{
    std::memset(m_ClientCounters, 0, sizeof(m_ClientCounters));
    m_RenderTime = 0.0f;
}

void GfxFrameStats::BeginFrame(double nowSeconds)
{
    m_Written = true;
    m_TimingActive = true;
    m_StartTime = nowSeconds;
}

void GfxFrameStats::EndFrame(double nowSeconds)
{
    m_Written = true;
    m_TimingActive = false;
    // Time is added, so several begin and end pairs between resets sum up: 4 ms and 3 ms give 7
    // ms. The subtraction is done in double, because at 100000 seconds neighbouring floats lie
    // almost 8 ms apart.
    m_RenderTime += float(nowSeconds - m_StartTime);
}

// Takes over the draw side, meaning both counter blocks and the timing value. The client counters
// and render time are left to CopyClientStats, so the two halves can come from different sources.
void GfxFrameStats::CopyDrawStats(const GfxFrameStats& from)
{
    m_Written = true;
    std::memcpy(m_DrawCounters, from.m_DrawCounters, sizeof(m_DrawCounters));
    std::memcpy(m_ExtraCounters, from.m_ExtraCounters, sizeof(m_ExtraCounters));
    m_TimingValue = from.m_TimingValue;
}

void GfxFrameStats::CopyClientStats(const GfxFrameStats& from)
{
    m_Written = true;
    std::memcpy(m_ClientCounters, from.m_ClientCounters, sizeof(m_ClientCounters));
    // The render time is replaced here, unlike in EndFrame, which adds to it.
    m_RenderTime = from.m_RenderTime;
}

// --- Immediate mode ------------------------------------------------------------------------

const VertexChannelsInfo& GetImmediateVertexLayout()
{
    // Built once on first use. Offsets are narrowed to one byte, so the members of ImmediateVertex
    // have to start below 256.
    static const VertexChannelsInfo layout = [] {
        VertexChannelsInfo channels;
        const auto set = [&channels](int channel, size_t offset, int dimension) {
            channels.channels[channel] = ChannelInfo{0, uint8_t(offset), kVertexFormatFloat, uint8_t(dimension)};
        };
        set(kShaderChannelVertex, offsetof(ImmediateVertex, position), 3);
        set(kShaderChannelNormal, offsetof(ImmediateVertex, normal), 3);
        set(kShaderChannelColor, offsetof(ImmediateVertex, color), 4);
        // Each unit takes three floats, so unit 2 starts 24 bytes after unit 0.
        for (int unit = 0; unit < 4; ++unit)
            set(kShaderChannelTexCoord0 + unit, offsetof(ImmediateVertex, texCoords) + sizeof(float) * 3 * size_t(unit), 3);
        return channels;
    }();
    return layout;
}

ImmediateModeState::ImmediateModeState(GfxDevice& device)
    : m_Device(device)
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    std::memset(&m_Second, 0, sizeof(m_Second));
    for (int i = 0; i < 4; ++i)
        m_Current.color[i] = m_Second.color[i] = 1.0f;
}

// Starts a batch, or does nothing if one is open. The arguments are stored because AddVertex needs
// them to reopen the batch when a chunk fills up.
void ImmediateModeState::Begin(GfxPrimitiveType type, int secondArgument, int thirdValue)
{
    if (IsBatchOpen())
        return;
    m_Type = type;
    m_SecondArgument = secondArgument;
    m_ThirdValue = thirdValue;
    void* vertices = nullptr;
    void* indices = nullptr;
    if (GetDynamicVBOFactory() != nullptr || m_Device.HasDynamicVBO())
    {
        // The full vertex capacity is requested since the final count is unknown; End gives back
        // the count used. Without a chunk the vertex pointer stays null, and later vertices are
        // dropped.
        if (m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kMaxVertices, 0, type, &vertices, &indices) && vertices != nullptr)
        {
            m_Vertices = static_cast<ImmediateVertex*>(vertices);
            m_Indices = indices;
            m_VertexCount = 0;
        }
    }
    // Normals, colours and texture coordinates set before Begin are lost here, so they have to be
    // set after it.
    ResetCurrentVertex();
}

void ImmediateModeState::ResetCurrentVertex()
{
    std::memset(m_Current.position, 0, sizeof(m_Current.position));
    std::memset(m_Current.normal, 0, sizeof(m_Current.normal));
    std::memset(m_Current.texCoords, 0, sizeof(m_Current.texCoords));
    for (float& c : m_Current.color)
        c = 1.0f;
}

void ImmediateModeState::SetNormal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeState::SetColor(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeState::SetTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        SetTexCoord(unit, x, y, z);
}

// The value stays in m_Current and goes into each following vertex until it is changed. Units
// outside 0 to 3 are ignored.
void ImmediateModeState::SetTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeState::AddVertex(float x, float y, float z)
{
    if (!IsBatchOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    // The whole current vertex is copied, so attributes that were not set again repeat from the
    // vertex before.
    m_Vertices[m_VertexCount++] = m_Current;
    // This is the last vertex but one of the chunk; it is kept because a strip has to repeat it in
    // the next chunk.
    if (m_VertexCount == kMaxVertices - 1 && m_Type == kPrimitiveTriangleStrip)
        m_Second = m_Current;
    if (m_VertexCount < kMaxVertices)
        return;
    // A full chunk is drawn now and the batch goes on in a new one; a strip repeats its
    // last two vertices there so that it continues without a gap.
    const ImmediateVertex last = m_Current;
    End();
    Begin(m_Type, m_SecondArgument, m_ThirdValue);
    m_Current = last;
    // Begin may have failed to get a new chunk, and there is then nowhere to write. The two
    // repeated vertices form no triangle by themselves; the next vertex completes the first new
    // one.
    if (IsBatchOpen() && m_Type == kPrimitiveTriangleStrip)
    {
        m_Vertices[0] = m_Second;
        m_Vertices[1] = m_Current;
        m_VertexCount = 2;
    }
}

// Counts complete primitives and ignores leftovers: 8 vertices make 2 triangles as a list and 6 as
// a strip. Quads count as quads, which is why EndDynamicBatch passes triangles for its converted
// ones.
uint32_t GetImmediatePrimitiveCount(GfxPrimitiveType type, uint32_t vertexCount)
{
    switch (type)
    {
        case kPrimitiveTriangles: return vertexCount / 3;
        // The guard is needed because the count is unsigned: 1 - 2 would wrap to 4294967295.
        case kPrimitiveTriangleStrip: return vertexCount < 2 ? 0 : vertexCount - 2;
        case kPrimitiveQuads: return vertexCount / 4;
        case kPrimitiveLines: return vertexCount / 2;
        case kPrimitiveLineStrip: return vertexCount == 0 ? 0 : vertexCount - 1;
        case kPrimitivePoints: return vertexCount;
        default: return 0;
    }
}

// Closes the batch, drawing it if it holds a complete primitive and a pass is bound. AddVertex
// also calls this for a full chunk.
void ImmediateModeState::End()
{
    if (!IsBatchOpen())
        return;
    const uint32_t primitives = GetImmediatePrimitiveCount(m_Type, m_VertexCount);
    const bool passBound = m_PassSet || m_Device.IsShaderStageActive(0); // stage 0: vertex
    if (!passBound)
        ErrorString("GL.End requires material.SetPass before!");
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    // The chunk is given back even if nothing will be drawn, so that the dynamic buffer is not
    // left with an open chunk.
    vbo.ReleaseChunk(m_VertexCount, 0);
    if (primitives > 0 && passBound)
        vbo.DrawChunkWithDeclaration(m_Device.GetVertexDeclaration(GetImmediateVertexLayout()));
    m_Vertices = nullptr;
    m_Indices = nullptr;
    m_VertexCount = 0;
}

// --- Render-surface scale registry ------------------------------------------------------------

struct RenderSurfaceScaleRegistry::SurfaceSet
{
    // The pointers are not owned. A surface registered twice is held once, so a single Unregister
    // removes it.
    std::set<RenderSurfaceBase*> surfaces;
};

namespace
{
RenderSurfaceScaleRegistry* s_ScaleRegistry = nullptr;
}

RenderSurfaceScaleRegistry::RenderSurfaceScaleRegistry()
    : m_Surfaces(new SurfaceSet())
{
}

RenderSurfaceScaleRegistry::~RenderSurfaceScaleRegistry() { delete m_Surfaces; }

// A surface that joins while a scale other than 1 is in force gets that scale at once.
void RenderSurfaceScaleRegistry::Register(GfxDevice& device, RenderSurfaceBase* surface)
{
    m_Surfaces->surfaces.insert(surface);
    if (m_WidthScale != 1.0f || m_HeightScale != 1.0f)
        device.ScaleRenderSurface(surface, m_WidthScale, m_HeightScale);
}

void RenderSurfaceScaleRegistry::Unregister(GfxDevice& device, RenderSurfaceBase* surface, bool restore)
{
    // Scaling back is skipped at scale 1, where it would change nothing.
    if (restore && (m_WidthScale != 1.0f || m_HeightScale != 1.0f))
        device.ScaleRenderSurface(surface, 1.0f, 1.0f);
    m_Surfaces->surfaces.erase(surface);
}

bool RenderSurfaceScaleRegistry::IsRegistered(const RenderSurfaceBase* surface) const
{
    // The cast merely matches the set's key type; the surface is not modified.
    return m_Surfaces->surfaces.count(const_cast<RenderSurfaceBase*>(surface)) != 0;
}

int RenderSurfaceScaleRegistry::GetCount() const { return int(m_Surfaces->surfaces.size()); }

// The device gets a pointer into a ring of three records, used in the order 0, 1, 2, 0. A
// published record stays unchanged through the next two calls and is overwritten by the third.
void RenderSurfaceScaleRegistry::PublishFrameParameters(GfxDevice& device)
{
    GfxFrameParameters& parameters = m_FrameParameters[m_NextFrameParameters];
    parameters.widthScale = m_WidthScale;
    parameters.heightScale = m_HeightScale;
    parameters.vSyncCount = GetGfxDeviceServices().getQualityVSyncCount();
    device.SetCurrentFrameData(&parameters);
    m_NextFrameParameters = (m_NextFrameParameters + 1) % 3;
}

// Creates the registry on first use. After DestroyRenderSurfaceScaleRegistry, references from
// earlier calls are invalid and the next call creates a new, empty one.
RenderSurfaceScaleRegistry& GetRenderSurfaceScaleRegistry()
{
    if (s_ScaleRegistry == nullptr)
        s_ScaleRegistry = NuvroNew<RenderSurfaceScaleRegistry>(kMemManager);
    return *s_ScaleRegistry;
}

void DestroyRenderSurfaceScaleRegistry()
{
    NuvroDelete(s_ScaleRegistry, kMemManager);
    s_ScaleRegistry = nullptr;
}

// --- Vertex declarations ------------------------------------------------------------------------

VertexDeclaration::VertexDeclaration(const VertexChannelsInfo& channels)
{
    std::memset(m_StreamUsed, 0, sizeof(m_StreamUsed));
    for (const ChannelInfo& channel : channels.channels)
    {
        // One valid channel is enough to mark its stream as used. The bound keeps the index below
        // kMaxVertexStreams.
        if (channel.IsValid() && channel.stream < kMaxVertexStreams)
            m_StreamUsed[channel.stream] = 1;
    }
}

VertexDeclarationFrontCache::VertexDeclarationFrontCache() { Clear(); }

// Forgets the cached pointers without deleting the declarations, which come from the device. It
// has to run before cached pointers go stale.
void VertexDeclarationFrontCache::Clear()
{
    std::memset(m_Declarations, 0, sizeof(m_Declarations));
    for (VertexChannelsInfo& key : m_Keys)
        key = VertexChannelsInfo();
    std::memset(m_Order, kEmpty, sizeof(m_Order));
}

// Looks the key up in a small list ordered by last use and asks the device only on a miss. m_Order
// holds entry numbers, newest first and without gaps, so the first kEmpty ends the search.
VertexDeclaration* VertexDeclarationFrontCache::Get(GfxDevice& device, const VertexChannelsInfo& key)
{
    int position = 0;
    for (; position < kEntryCount && m_Order[position] != kEmpty; ++position)
    {
        const uint8_t entry = m_Order[position];
        if (m_Keys[entry] == key)
        {
            // Moves the hit to the front: with order 2, 0, 1, a hit on entry 1 gives 1, 2, 0. Keys
            // and declarations stay where they are.
            for (int i = position; i > 0; --i)
                m_Order[i] = m_Order[i - 1];
            m_Order[0] = entry;
            return m_Declarations[entry];
        }
    }
    // When the list is full, the least recently used entry is overwritten. Otherwise position
    // equals the number of entries in use and so names the next free one: after three entries it
    // is 3.
    const uint8_t entry = position == kEntryCount ? m_Order[kEntryCount - 1] : uint8_t(position);
    m_Keys[entry] = key;
    m_Declarations[entry] = device.GetVertexDeclaration(key);
    // The shift drops the last place, which is either empty or the entry just reused, so no entry
    // number appears twice.
    for (int i = kEntryCount - 1; i > 0; --i)
        m_Order[i] = m_Order[i - 1];
    m_Order[0] = entry;
    return m_Declarations[entry];
}
