/*
 * Turns sprite render nodes into device draws: singly, merged into dynamic batches, or as
 * instances. InstallSpriteDrawing puts the routines into the sprite renderer's hooks;
 * DrawSpriteNodeBatch then takes a run of nodes, hands it to the instancing code or groups
 * neighbours that fit together, and leaves a node that stays alone to its own draw routine. The
 * single draw and the dynamic batch share one vertex form with the colour and flips already worked
 * in, while the deformed draw binds the mesh's own buffers and passes colour and flips as shader
 * properties. The GPU buffers are reference counted, so a node can go on drawing from buffers that
 * its sprite or renderer has since replaced.
 */
#include "Runtime/2D/Sprite/SpriteDrawing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/2D/Sprite/SpriteRenderRecord.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/InstancedRenderNodes.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The deformed and the instanced draw both take these channels out of the pass's mask before they
// ask for the mesh's buffers, so blend weights and indices are not requested even if the pass
// reads them.
constexpr uint32_t kSkinChannels = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);

// Clamps first, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Without the clamp a
// bright colour of 1.2 would give 306, which does not fit a byte.
uint8_t ColorByte(float value)
{
    const float clamped = std::min(std::max(value, 0.0f), 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The cast is unchecked, so the node must come from a sprite renderer. Null data is passed on as
// null; the draw and batch tests look for it, and the code that runs after them relies on that.
const SpriteRendererNodeData* SpriteDataOf(const RenderNode& node) { return static_cast<const SpriteRendererNodeData*>(node.rendererData); }

void SetSpriteShaderProperties(GfxDevice& device, const Vector4f& color, const Vector4f& flip)
{
    // The name lookups run once, on the first call, and the ids are kept for the life of the
    // process.
    static const int32_t s_RendererColor = GetPropertyNameID("_RendererColor");
    static const int32_t s_Flip = GetPropertyNameID("_Flip");
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(s_RendererColor, color);
    sheet.SetVector(s_Flip, flip);
    // The sheet is a local that dies on return, so the device has to take its own copy of the
    // values here.
    device.SetShaderPropertiesCopied(sheet);
}

void BindMaskStencil(GfxDevice& device, int32_t interaction)
{
    if (interaction != kSpriteMaskInteractionNone)
        device.SetStencilState(GetSpriteMaskStencilState(static_cast<SpriteMaskInteraction>(interaction)), 1);
}

// The hook is optional: while none is installed, a node's custom properties are passed over and
// the draw goes on.
void ApplyNodeCustomProperties(const RenderNode& node, GfxDevice& device)
{
    if (GetMeshRenderNodeHooks().applyCustomProperties != nullptr)
        GetMeshRenderNodeHooks().applyCustomProperties(node, device);
}

// `i` counts indices, not bytes, and is not range checked: index 3 is read at byte 12 of a 32-bit
// buffer and at byte 6 of a 16-bit one. The copy through memcpy puts no alignment demand on the
// byte buffer.
uint32_t ReadIndex(const SharedMeshData& mesh, uint32_t i)
{
    if (mesh.m_IndexFormat == kMeshIndexFormat32)
    {
        uint32_t index = 0;
        std::memcpy(&index, mesh.m_IndexBuffer.data() + static_cast<size_t>(i) * 4, 4);
        return index;
    }
    uint16_t index = 0;
    std::memcpy(&index, mesh.m_IndexBuffer.data() + static_cast<size_t>(i) * 2, 2);
    return index;
}

// The vertex routine's source layout of a sprite mesh: the position as three floats, the
// texture coordinate as two floats (or none) at or after it. False for other layouts.
bool SpriteSourceLayout(const VertexData& vertices, const uint8_t*& source, uint64_t& layout)
{
    if (!vertices.HasChannel(kShaderChannelVertex) || vertices.GetData() == nullptr)
        return false;
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    // The low four bits of the dimension are taken as the component count; the upper bits are
    // masked off, or they could make a short channel pass as long enough.
    if (position.format != kVertexFormatFloat || (position.dimension & 0xF) < 3)
        return false;
    const StreamInfo& positionStream = vertices.GetStream(position.stream);
    // A channel's offset counts from the start of its stream, so the stream's own offset is added
    // to get the place in the vertex block.
    const uint32_t positionAt = positionStream.offset + position.offset;
    source = vertices.GetData() + positionAt;
    if (!vertices.HasChannel(kShaderChannelTexCoord0))
    {
        // Zeros for the stride, size and distance stand for a mesh without texture coordinates;
        // such a mesh can still be batched.
        layout = PackBatchSourceLayout(positionStream.stride, 0, 0, 0);
        return true;
    }
    const ChannelInfo& uv = vertices.GetChannel(kShaderChannelTexCoord0);
    const StreamInfo& uvStream = vertices.GetStream(uv.stream);
    const uint32_t uvAt = uvStream.offset + uv.offset;
    // The distance from position to texture coordinate is unsigned, hence the order test: with the
    // position at byte 8 and the coordinate at 0, the subtraction would wrap to a huge number.
    if (uv.format != kVertexFormatFloat || (uv.dimension & 0xF) < 2 || uvAt < positionAt)
        return false;
    // Each channel keeps its own stride, so the two may sit in different streams. Interleaved at
    // offsets 0 and 12 the distance is 12; with the coordinates in a second stream that starts at
    // byte 48 it is 48. The 8 is the size of two floats.
    layout = PackBatchSourceLayout(positionStream.stride, uvStream.stride, 8, uvAt - positionAt);
    return true;
}

// In a dynamic batch the flips travel as flags for the batch's vertex routine, whereas
// DrawSpriteNode mirrors the positions itself.
uint32_t SpriteVertexFlags(const SpriteRendererNodeData& data)
{
    return kBatchTransformSprite | (data.flipX != 0 ? kBatchTransformFlipX : 0u) | (data.flipY != 0 ? kBatchTransformFlipY : 0u);
}

// The deformed draw: the mesh's own buffers with the deformed vertices in stream 0, the
// colour and the flips handed to the shader.
void DrawDeformedSpriteNode(const RenderNode& node, const SpriteRendererNodeData& data, uint32_t channelMask)
{
    const MeshBuffers* buffers = static_cast<const MeshBuffers*>(data.gpuMesh);
    if (buffers == nullptr || buffers->m_VertexFormat == nullptr || data.meshData->m_VertexData.GetVertexCount() == 0 ||
        data.meshData->subMeshes.empty())
        return;
    MeshRenderingData rendering;
    rendering.sharedData = data.meshData;
    rendering.buffers = const_cast<MeshBuffers*>(buffers);
    PreparedMeshBuffers prepared;
    if (!PrepareMeshRenderingBuffers(rendering, channelMask & ~kSkinChannels, prepared))
        return;
    // Stream 0 is replaced below whatever the preparation found, so at least one stream has to be
    // counted or the deformed vertices would not be bound.
    prepared.streamCount = std::max(prepared.streamCount, 1);
    prepared.streams[0].buffer = static_cast<GfxBuffer*>(data.deformedVertexBuffer);
    // A stride of 0 would make every vertex read the same bytes; the stride of the mesh's own
    // first stream is used, so the deformed vertices must be laid out like that stream.
    if (prepared.streams[0].stride == 0)
        prepared.streams[0].stride = buffers->m_Streams[0].stride;
    GfxDevice& device = GetGfxDevice();
    ApplyNodeCustomProperties(node, device);
    // Packing to bytes and unpacking again gives the shader the same clamped, rounded and
    // colour-space converted value that other sprites carry in their vertices: in gamma space 0.5
    // becomes byte 128 and comes back as about 0.502.
    const uint32_t packed = PackSpriteNodeColor(data.color);
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    // A set flip gives 1 - 2 = -1 and an unset one gives 1, so the shader can simply multiply.
    SetSpriteShaderProperties(device, Vector4f(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f),
                              Vector4f(1.0f - 2.0f * float(data.flipX != 0), 1.0f - 2.0f * float(data.flipY != 0), 0, 0));
    const DrawBuffersRange range = GetSubMeshDrawRange(data.meshData->subMeshes[0], false);
    BindMaskStencil(device, data.maskInteraction);
    device.DrawBuffers(prepared.indexBuffer, data.meshData->GetIndexSize(), prepared.streams, prepared.streamCount, &range, 1, prepared.declaration);
}

// The world matrix is set here because DrawSpriteNode writes its vertices in local space and sets
// no matrix itself. A node without a draw routine draws nothing.
void DrawSpriteNodeAlone(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry& draw, uint32_t channelMask)
{
    const RenderNode& node = queue.nodes[draw.node];
    device.SetWorldMatrixAndType(node.localToWorld, node.transformType);
    if (node.draw != nullptr)
        node.draw(queue, draw.node, channelMask, int(draw.subMesh));
}

// Draws `count` nodes of the run as one dynamic batch in world space; without room in the
// device's dynamic geometry each is drawn alone.
constexpr uint32_t kBatchPrefetchDistance = 8;

// The totals must be the sums over all `count` members, as the batch's room is reserved from them.
// Each member must have passed the batch test or share the mesh of one that did; nothing is tested
// again here.
void DrawSpriteDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, uint32_t vertexTotal,
                            uint32_t indexTotal, uint32_t channelMask)
{
    GfxDynamicBatchSetup setup;
    setup.vertexStride = kSpriteDrawVertexSize;
    setup.declaration = device.GetVertexDeclaration(SpriteDrawVertexChannels());
    setup.vertexCapacity = vertexTotal;
    setup.indexCapacity = indexTotal;
    setup.topology = kPrimitiveTriangles;
    if (!device.BeginDynamicBatch(setup))
    {
        for (uint32_t i = 0; i < count; ++i)
            DrawSpriteNodeAlone(device, queue, draws[i], channelMask);
        return;
    }
    // Sprites of one atlas page often share their mesh: its layout and counts are worked
    // out once.
    const SharedMeshData* laidOut = nullptr;
    GfxDynamicBatchMesh batchMesh;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Nodes lie far apart in memory: a later member's matrix is asked for ahead, so
        // that its load overlaps the work on this one.
        if (i + kBatchPrefetchDistance < count)
            __builtin_prefetch(&queue.nodes[draws[i + kBatchPrefetchDistance].node].localToWorld);
        const RenderNode& node = queue.nodes[draws[i].node];
        const SpriteRendererNodeData& data = *SpriteDataOf(node);
        const SharedMeshData& mesh = *data.meshData;
        // Only the mesh of the member just before is remembered, so the saving comes from
        // neighbours: meshes A, A, B, A are laid out three times.
        if (&mesh != laidOut)
        {
            // The result can be ignored: IsSpriteNodeBatchableWithChannels makes the same call and
            // admits no mesh for which it fails.
            SpriteSourceLayout(mesh.m_VertexData, batchMesh.vertices, batchMesh.sourceLayout);
            batchMesh.vertexCount = mesh.m_VertexData.GetVertexCount();
            // Reading the byte buffer as 16-bit indices holds because the batch test turns 32-bit
            // meshes away.
            batchMesh.indices = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data());
            batchMesh.indexCount = mesh.GetIndexCount();
            laidOut = &mesh;
        }
        // `batchMesh` is reused from member to member, so matrix, flags and colour are set anew
        // even when the mesh stays the same.
        batchMesh.localToWorld = node.localToWorld;
        batchMesh.transformFlags = SpriteVertexFlags(data);
        batchMesh.color = PackSpriteNodeColor(data.color);
        device.AddDynamicBatchMesh(batchMesh);
    }
    device.EndDynamicBatch(0);
}

// Whether `node` may follow `head` in one dynamic batch: the same mask interaction and the
// same formats of the channels the pass reads.
bool JoinsSpriteBatch(const RenderNode& head, const RenderNode& node, uint32_t widenedMask)
{
    // Both nodes must have passed the batch test already, since their data and meshes are used
    // without a null check.
    const SpriteRendererNodeData& a = *SpriteDataOf(head);
    const SpriteRendererNodeData& b = *SpriteDataOf(node);
    if (a.maskInteraction != b.maskInteraction)
        return false;
    const VertexData& x = a.meshData->m_VertexData;
    const VertexData& y = b.meshData->m_VertexData;
    if ((x.GetChannelMask() & widenedMask) != (y.GetChannelMask() & widenedMask))
        return false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // The masks agree by now, so a channel that `x` has is one `y` has too, and asking `x`
        // alone is enough.
        if ((widenedMask & (1u << c)) == 0 || !x.HasChannel(c))
            continue;
        if (x.GetChannel(c).format != y.GetChannel(c).format || x.GetChannel(c).dimension != y.GetChannel(c).dimension)
            return false;
    }
    return true;
}

// Shared by the two instancing callbacks through their user pointer: the caller sets the channel
// mask, SetUpSpriteInstance fills buffers and range from a node, and DrawSpriteInstances reads
// them.
struct SpriteInstanceDraw
{
    uint32_t channelMask = 0;
    PreparedMeshBuffers buffers;
    DrawBuffersRange range;
};

bool SetUpSpriteInstance(const RenderNode& node, uint32_t, void* userData)
{
    SpriteInstanceDraw& draw = *static_cast<SpriteInstanceDraw*>(userData);
    return FillSpriteInstance(node, draw.channelMask, draw.buffers, draw.range);
}

void DrawSpriteInstances(const InstancedNodeRun& run, GfxDevice& device, void* userData)
{
    const SpriteInstanceDraw& draw = *static_cast<const SpriteInstanceDraw*>(userData);
    // The range is copied so that the shared one stays as set up; only the instance count and
    // offset belong to this run.
    DrawBuffersRange range = draw.range;
    range.instanceCount = run.count;
    range.instanceOffset = run.base;
    device.DrawBuffersWithIndexFormat(draw.buffers.indexBuffer, draw.buffers.streams, draw.buffers.streamCount, &range, 1, draw.buffers.declaration);
}

// Takes one reference on behalf of a node; each hold needs one DropSpriteGpuMesh. The pointer must
// not be null.
void HoldSpriteGpuMesh(void* gpuMesh) { static_cast<MeshBuffers*>(gpuMesh)->AddRef(); }

// A renderer's own sliced or tiled mesh gets GPU buffers of its own; buffers a node still
// draws from are left to the node and replaced.
void UpdateRendererGpuMesh(SpriteRendererRenderData& data)
{
    if (data.meshData == nullptr)
        return;
    MeshBuffers* buffers = static_cast<MeshBuffers*>(data.gpuMesh);
    // A count other than 1 means someone besides this renderer holds the buffers. Uploading into
    // them would change what that holder draws, so the renderer gives up its own reference and
    // starts afresh: a count of 2 drops to 1, and the last holder frees them.
    if (buffers != nullptr && buffers->GetRefCount() != 1)
    {
        buffers->Release();
        buffers = nullptr;
    }
    if (buffers == nullptr)
    {
        buffers = MeshBuffers::Create(kMemSprites);
        data.gpuMesh = buffers;
    }
    // Without a device the buffers object still exists, but nothing is uploaded into it.
    if (HasGfxDevice())
        UploadSpriteMeshBuffers(GetGfxDevice(), *buffers, *data.meshData);
}

void ReleaseRendererGpuMesh(SpriteRendererRenderData& data)
{
    if (MeshBuffers* buffers = static_cast<MeshBuffers*>(data.gpuMesh))
    {
        // Only the last holder frees the GPU buffers, and it does so before Release, after which
        // the object may be gone.
        if (buffers->GetRefCount() == 1 && HasGfxDevice())
            buffers->ReleaseAll(GetGfxDevice());
        buffers->Release();
    }
    // Cleared so that a second call finds nothing to release and a later update creates new
    // buffers.
    data.gpuMesh = nullptr;
}

// The last holder of buffers the sprite has replaced in the meantime lets their GPU
// buffers go with them.
void DropSpriteGpuMesh(void* gpuMesh)
{
    MeshBuffers* buffers = static_cast<MeshBuffers*>(gpuMesh);
    if (buffers->GetRefCount() == 1 && HasGfxDevice())
        buffers->ReleaseAll(GetGfxDevice());
    buffers->Release();
}

} // namespace

// Position at byte 0, colour at 12 and texture coordinate at 16 make 24 bytes. DrawSpriteNode
// writes its vertices at these offsets by hand, so a change here has to be made there and in the
// vertex size too.
const VertexChannelsInfo& SpriteDrawVertexChannels()
{
    static const VertexChannelsInfo channels = [] {
        VertexChannelsInfo info;
        info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        info.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatColor, 4};
        info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
        return info;
    }();
    return channels;
}

uint32_t PackSpriteNodeColor(const float color[4])
{
    float rgba[4] = {color[0], color[1], color[2], color[3]};
    // Vertex colours reach the shader as they are, so in linear colour space the conversion is
    // done here. Alpha is not a colour intensity and stays unconverted.
    if (IsShaderColorSpaceLinear())
        for (int c = 0; c < 3; ++c)
            rgba[c] = GammaToLinearSpace(rgba[c]);
    // The bytes lie in memory as red, green, blue, alpha on any platform: opaque red is 255, 0, 0,
    // 255, which a little-endian machine reads as 0xFF0000FF.
    const uint8_t bytes[4] = {ColorByte(rgba[0]), ColorByte(rgba[1]), ColorByte(rgba[2]), ColorByte(rgba[3])};
    uint32_t packed = 0;
    std::memcpy(&packed, bytes, 4);
    return packed;
}

// Draws in the node's local space, so the world matrix must be set beforehand, as
// DrawSpriteNodeAlone does. The sub-mesh argument is ignored: the whole index buffer is drawn in
// one go.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int)
{
    if (nodeIndex >= queue.nodes.size() || !HasGfxDevice())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    const SpriteRendererNodeData* data = SpriteDataOf(node);
    if (data == nullptr || data->meshData == nullptr)
        return;
    // Deformed vertices live in a GPU buffer and cannot be copied from the mesh, so this case
    // leaves before the copying below.
    if (data->deformedVertexBuffer != nullptr)
    {
        DrawDeformedSpriteNode(node, *data, channelMask);
        return;
    }
    const SharedMeshData& mesh = *data->meshData;
    const VertexData& source = mesh.m_VertexData;
    const uint32_t vertexCount = source.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    // Stored channels may have another format or any offset: the position must be three
    // floats, the texture coordinate is copied only when it is two floats.
    const StrideIterator positions = source.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    const StrideIterator uvs = source.GetChannelIterator(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    // A mesh without usable positions is not drawn, while one without usable texture coordinates
    // is drawn with zeros in their place.
    if (vertexCount == 0 || indexCount == 0 || !positions)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // If the device has no room for the chunk, the sprite is left out of this draw.
    if (!vbo.GetChunk(kSpriteDrawVertexSize, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;

    // Flips mirror about the local origin (the pivot); the colour goes into every vertex.
    const float sx = data->flipX != 0 ? -1.0f : 1.0f;
    const float sy = data->flipY != 0 ? -1.0f : 1.0f;
    const uint32_t color = PackSpriteNodeColor(data->color);
    uint8_t* out = static_cast<uint8_t*>(vertices);
    for (uint32_t i = 0; i < vertexCount; ++i, out += kSpriteDrawVertexSize)
    {
        float position[3];
        std::memcpy(position, positions.As<uint8_t>(i), sizeof(position));
        position[0] *= sx;
        position[1] *= sy;
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &color, 4);
        float uv[2] = {0, 0};
        if (uvs)
            std::memcpy(uv, uvs.As<uint8_t>(i), 8);
        std::memcpy(out + 16, uv, 8);
    }
    uint16_t* outIndices = static_cast<uint16_t*>(indices);
    for (uint32_t i = 0; i < indexCount; ++i)
        outIndices[i] = static_cast<uint16_t>(ReadIndex(mesh, i));
    // The chunk is handed back with the counts written before it is drawn; the pointers must not
    // be used after this.
    vbo.ReleaseChunk(vertexCount, indexCount);

    ApplyNodeCustomProperties(node, device);
    BindMaskStencil(device, data->maskInteraction);
    // Colour and flips are in the vertices already, so the shader gets white and a flip of 1; the
    // node's real values would be applied twice.
    SetSpriteShaderProperties(device, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 0, 0));
    vbo.DrawChunkWithDeclaration(device.GetVertexDeclaration(SpriteDrawVertexChannels()));
}

// Counts the channels of the widened mask, the same count DrawSpriteNodeBatch works out once for a
// whole run.
bool IsSpriteNodeBatchable(const RenderNode& node, uint32_t channelMask)
{
    return IsSpriteNodeBatchableWithChannels(node, uint32_t(std::popcount(WidenBatchChannelMask(channelMask))));
}

bool IsSpriteNodeBatchableWithChannels(const RenderNode& node, uint32_t channelCount)
{
    const SpriteRendererNodeData* data = SpriteDataOf(node);
    // The batch reads vertices from the mesh in memory, which does not hold the deformed ones, so
    // a deformed sprite is refused.
    if (data == nullptr || data->meshData == nullptr || data->deformedVertexBuffer != nullptr)
        return false;
    const SharedMeshData& mesh = *data->meshData;
    const uint32_t vertexCount = mesh.m_VertexData.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    // The batch takes 16-bit indices as they are; a 32-bit mesh is drawn alone.
    const uint8_t* source = nullptr;
    uint64_t layout = 0;
    // The attribute limit weighs vertices by channels: 4 vertices with 3 channels count as 12. A
    // mesh can thus be small enough for a pass that reads few channels and too large for one that
    // reads many. The layout test comes last, after the cheap count checks.
    return vertexCount != 0 && vertexCount <= kDynamicBatchMaxMeshVertices && vertexCount * channelCount <= kDynamicBatchMaxMeshAttributes && indexCount != 0 &&
           indexCount < kDynamicBatchMaxIndices && mesh.m_IndexFormat != kMeshIndexFormat32 && SpriteSourceLayout(mesh.m_VertexData, source, layout);
}

void DrawSpriteNodeBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, bool dynamicBatching,
                         const InstancingLayout* instancing, uint32_t channelMask)
{
    if (count == 0)
        return;
    // Instancing takes precedence: the whole run goes to it, whatever `dynamicBatching` says.
    // `draw` is a local that the callbacks reach through a pointer, so it serves for the length of
    // this call only.
    if (instancing != nullptr)
    {
        RenderNodeSet set;
        set.queue = &queue;
        SpriteInstanceDraw draw;
        draw.channelMask = channelMask;
        DrawRenderNodesInstanced(*instancing, device, set, reinterpret_cast<const uint8_t*>(draws), count, &SetUpSpriteInstance, &DrawSpriteInstances, &draw);
        return;
    }
    ApplyNodeCustomProperties(queue.nodes[draws[0].node], device);
    SetSpriteShaderProperties(device, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 0, 0));
    const uint32_t widened = WidenBatchChannelMask(channelMask);
    const uint32_t channelCount = uint32_t(std::popcount(widened));
    uint32_t head = 0;
    // Groups grow from `head` over direct neighbours and stop at the first node that does not fit,
    // so no node is passed over and the run's order is kept. Each round moves `head` on by at
    // least one.
    while (head < count)
    {
        const RenderNode& first = queue.nodes[draws[head].node];
        if (!dynamicBatching || !IsSpriteNodeBatchableWithChannels(first, channelCount))
        {
            DrawSpriteNodeAlone(device, queue, draws[head], channelMask);
            ++head;
            continue;
        }
        const SpriteRendererNodeData& headData = *SpriteDataOf(first);
        const uint32_t headVertices = headData.meshData->m_VertexData.GetVertexCount();
        const uint32_t headIndices = headData.meshData->GetIndexCount();
        uint32_t vertexTotal = headVertices;
        uint32_t indexTotal = headIndices;
        uint32_t end = head + 1;
        while (end < count)
        {
            const RenderNode& next = queue.nodes[draws[end].node];
            // A node over the head's own mesh with its mask interaction joins as the head
            // did, with the head's counts; any other is checked in full.
            const SpriteRendererNodeData* nextData = SpriteDataOf(next);
            const bool sameMesh = nextData != nullptr && nextData->meshData == headData.meshData && nextData->deformedVertexBuffer == nullptr &&
                                  nextData->maskInteraction == headData.maskInteraction;
            // Null data makes `sameMesh` false and then fails the batch test, so the loop ends
            // before `nextData` is used below.
            if (!sameMesh && (!IsSpriteNodeBatchableWithChannels(next, channelCount) || !JoinsSpriteBatch(first, next, widened)))
                break;
            const SharedMeshData& mesh = *nextData->meshData;
            const uint32_t vertices = vertexTotal + (sameMesh ? headVertices : mesh.m_VertexData.GetVertexCount());
            const uint32_t indices = indexTotal + (sameMesh ? headIndices : mesh.GetIndexCount());
            // The new sums are kept only if they fit. A node that would go over either limit is
            // left out and becomes the next head; three quads of 4 vertices and 6 indices bring
            // the totals to 12 and 18.
            if (vertices > kDynamicBatchMaxVertices || indices > kDynamicBatchMaxIndices)
                break;
            vertexTotal = vertices;
            indexTotal = indices;
            ++end;
        }
        BindMaskStencil(device, SpriteDataOf(first)->maskInteraction);
        // A group of one gains nothing from a batch and goes through the node's own routine.
        if (end - head == 1)
            DrawSpriteNodeAlone(device, queue, draws[head], channelMask);
        else
            DrawSpriteDynamicBatch(device, queue, draws + head, end - head, vertexTotal, indexTotal, channelMask);
        head = end;
    }
}

// Fills `buffers` and `range` for an instanced draw from the mesh's GPU buffers, so unlike
// DrawSpriteNode it needs `gpuMesh`. Use the outputs only when it returns true: a failure may
// leave them unset. The instance count and offset are filled in later by DrawSpriteInstances.
bool FillSpriteInstance(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& buffers, DrawBuffersRange& range)
{
    const SpriteRendererNodeData* data = SpriteDataOf(node);
    if (data == nullptr || data->meshData == nullptr || data->gpuMesh == nullptr || !HasGfxDevice())
        return false;
    const MeshBuffers* meshBuffers = static_cast<const MeshBuffers*>(data->gpuMesh);
    if (meshBuffers->m_VertexFormat == nullptr || data->meshData->m_VertexData.GetVertexCount() == 0 || data->meshData->subMeshes.empty())
        return false;
    MeshRenderingData rendering;
    rendering.sharedData = data->meshData;
    rendering.buffers = const_cast<MeshBuffers*>(meshBuffers);
    if (!PrepareMeshRenderingBuffers(rendering, channelMask & ~kSkinChannels, buffers))
        return false;
    // Only the first sub-mesh is drawn, which is why an empty list was refused above.
    range = GetSubMeshDrawRange(data->meshData->subMeshes[0], false);
    return true;
}

// The hooks are plain pointers, so a second call merely stores the same values again. Hold and
// drop belong together, as do update and release: replacing one of a pair alone would upset the
// reference counts.
void InstallSpriteDrawing()
{
    SpriteRendererDrawRoutine() = &DrawSpriteNode;
    SpriteRendererBatchRoutine() = &DrawSpriteNodeBatch;
    GetSpriteRenderingServices().holdGpuMesh = &HoldSpriteGpuMesh;
    GetSpriteRenderingServices().dropGpuMesh = &DropSpriteGpuMesh;
    GetSpriteRenderingServices().updateGpuMesh = &UpdateRendererGpuMesh;
    GetSpriteRenderingServices().releaseGpuMesh = &ReleaseRendererGpuMesh;
}
