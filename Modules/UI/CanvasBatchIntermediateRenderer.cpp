/*
 * Hands canvas batches to cameras as pooled renderers, then turns those renderers into render
 * nodes that can draw on their own. Emission walks the root canvases, recurses into nested ones
 * and creates one renderer per batch and camera, numbering them with a counter shared through the
 * whole walk. When a renderer is asked for a node, it copies its buffers and draw items into the
 * queue's scratch memory and installs a draw and a cleanup callback. Property sheets are reference
 * counted at both stages: the renderer holds one reference per item, and the node holds another
 * until its cleanup runs.
 */
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"

#include <cmath>
#include <limits>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
namespace
{
constexpr uint32_t kRendererAlignment = 16;
constexpr uint32_t kRendererPoolBlockSize = 65536;

int s_LiveRenderers = 0;

// Renderers may outlive any one module's start and stop (the camera lists free them), so
// the pool stays for the process.
FixedSizePool& RendererPool()
{
    static FixedSizePool pool(kMemCanvas, "CanvasBatchIntermediateRenderer", static_cast<uint32_t>(sizeof(CanvasBatchIntermediateRenderer)),
                              kRendererPoolBlockSize, kRendererAlignment);
    return pool;
}

// A node's own copy of what it draws, in the queue's page memory: the buffers, the
// channel mask and the draw items, of whose sheets it holds one reference each.
struct CanvasNodeDrawData
{
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t drawItemCount;
    CanvasDrawItem* drawItems;
};
static_assert(sizeof(CanvasDrawItem) == 40, "a copied draw item is 40 bytes");

// Draw callback of a canvas node. It reads only the node's scratch copy, never the canvas or the
// renderer. One vertex declaration, stream and input identity serve every item, so between items
// only the property sheet and the index range change.
void DrawCanvasNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passChannels, int)
{
    const CanvasNodeDrawData* data = static_cast<const CanvasNodeDrawData*>(queue.nodes[nodeIndex].rendererData);
    if (data == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The declaration depends on both the channels stored in the buffers and those the current
    // pass asks for, so it is looked up per draw call rather than stored in the node.
    VertexDeclaration* declaration = device.GetVertexDeclaration(CanvasVertexChannels(data->channelMask, passChannels));
    VertexStreamSource stream;
    stream.buffer = data->vertexBuffer;
    stream.stride = data->stride;
    const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(data);
    for (uint32_t n = 0; n < data->drawItemCount; ++n)
    {
        const CanvasDrawItem& item = data->drawItems[n];
        if (item.properties != nullptr)
            device.SetShaderPropertiesCopied(*item.properties);
        device.DrawBuffersOfInput(input, data->indexBuffer, 2, &stream, 1, &item.range, 1, declaration);
    }
}

// Gives back the sheet references taken in AddAsRenderNode. The structs themselves are not freed
// here, as they lie in the queue's page memory. Clearing rendererData makes a second call, or a
// later draw, do nothing.
void CleanupCanvasNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    const CanvasNodeDrawData* data = static_cast<const CanvasNodeDrawData*>(node.rendererData);
    if (data == nullptr)
        return;
    for (uint32_t n = 0; n < data->drawItemCount; ++n)
        if (data->drawItems[n].properties != nullptr)
            data->drawItems[n].properties->Release();
    node.rendererData = nullptr;
}

// Looks the material up by ID on each use, so a destroyed material, or an ID that now names
// another type, gives null instead of a stale pointer.
Material* MaterialOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}

// Recognises the inverted box that nothing has been added to: minimum at +infinity or maximum at
// -infinity on all three axes. It must be tested before a centre is computed, since adding
// +infinity and -infinity gives NaN.
bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const Vector3f& mn = bounds.m_Min;
    const Vector3f& mx = bounds.m_Max;
    return (mn.x == kInfinity && mn.y == kInfinity && mn.z == kInfinity) || (mx.x == -kInfinity && mx.y == -kInfinity && mx.z == -kInfinity);
}

// Creates the renderer for one batch and adds it to the camera's list. Bounds and sorting come
// from the sorting root, while buffers and draw items come from the canvas itself, so nested
// canvases sort and cull with their root.
void EmitBatch(Canvas& canvas, const CanvasBatch& batch, const Matrix4x4f& matrix, uint32_t layer, Camera* camera, uint16_t sequenceNumber)
{
    Canvas& sortingRoot = canvas.GetSortingRoot();
    const MinMaxAABB bounds = sortingRoot.GetBounds();
    if (IsEmptyBounds(bounds))
        return;
    const AABB localBounds((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    CanvasBatchData& data = canvas.GetBatchData();
    CanvasBatchIntermediateRenderer* renderer =
        new CanvasBatchIntermediateRenderer(data.bufferPair, data.vertexChannelMask, data.vertexStride, sequenceNumber, CanvasBatchUsesClipRect(data, batch));
    // The class's operator new is noexcept, so a failed pool allocation yields null here without
    // running the constructor.
    if (renderer == nullptr)
        return;
    renderer->Initialize(matrix, localBounds, batch.materialID, layer, 0, false);
    // Low half: order and layer, each offset by 32768; high half: no sorting group.
    const uint64_t sortKey = (uint64_t(uint16_t(sortingRoot.GetSortingOrder() + 32768))) | (uint64_t(uint16_t(sortingRoot.GetSortingLayerValue() + 32768)) << 16);
    renderer->SetSortingData(sortKey | 0xFFFFF00000000000ull);
    for (int32_t n = 0; n < batch.drawItemCount; ++n)
        renderer->AppendDrawItem(data.drawItems[size_t(batch.firstDrawItem + n)]);
    IntermediateRendererList& list =
        camera != nullptr ? GetCameraIntermediateRenderers().GetOrCreate(camera->GetInstanceID()) : GetEngineRendererScene().GetIntermediateRenderers();
    AddIntermediateRenderer(list, renderer, kNoOwnerSceneHandle);
}

// Emits a canvas and its nested canvases in drawing order. The counter is passed by reference so
// numbering continues through the recursion. With standalone set, a camera that is not registered
// is accepted too.
void EmitBatches(Canvas& canvas, Camera* camera, uint16_t& counter, bool standalone)
{
    CanvasBatchData& data = canvas.GetBatchData();
    // The jobs fill the batch data, so they must finish before the batches or draw items are read.
    WaitForCanvasBatchJobs(data);
    if (!standalone && camera != nullptr && !camera->IsRegistered())
        return;
    GameObject* gameObject = canvas.GetGameObject();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // The matrix comes from the root canvas even when this canvas is nested.
    Transform* rootTransform = canvas.GetRootCanvas().GetTransform();
    const Matrix4x4f matrix = rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f(Matrix4x4f::IdentityTag{});
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    // Without batches there are no nested markers to follow, so the children are visited directly;
    // otherwise their geometry would be lost.
    if (data.batches.empty())
    {
        for (Canvas* child : children)
            EmitBatches(*child, camera, counter, standalone);
        return;
    }
    // Each nested marker stands for the next child in order. For batches own, nested, own, where
    // the child has two batches, the numbers are 1 for the first, 2 and 3 for the child and 4 for
    // the last. A marker with no child left is skipped.
    size_t nextChild = 0;
    for (size_t b = 0; b < data.batches.size(); ++b)
    {
        const CanvasBatch& batch = data.batches[b];
        if (batch.nestedCanvas != 0)
        {
            if (nextChild < children.size())
                EmitBatches(*children[nextChild++], camera, counter, standalone);
            continue;
        }
        ++counter;
        EmitBatch(canvas, batch, matrix, layer, camera, counter);
    }
}

Camera* CameraOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}
} // namespace

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(CanvasBufferPair* buffers, uint32_t channelMask, uint32_t stride, uint16_t sequenceNumber,
                                                                 bool clip)
    : m_Buffers(buffers), m_ChannelMask(channelMask), m_Stride(stride), m_SequenceNumber(sequenceNumber), m_Clip(clip)
{
    if (m_Buffers != nullptr)
        m_Buffers->AddRef();
    ++s_LiveRenderers;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseDrawItems();
    if (m_Buffers != nullptr)
        m_Buffers->Release();
    --s_LiveRenderers;
}

// Must stay noexcept: that is what makes a new expression check for null before constructing.
void* CanvasBatchIntermediateRenderer::operator new(size_t size) noexcept
{
    return RendererPool().Allocate(size);
}

void CanvasBatchIntermediateRenderer::operator delete(void* memory)
{
    if (memory != nullptr)
        RendererPool().Deallocate(memory);
}

int CanvasBatchIntermediateRenderer::GetLiveCount() { return s_LiveRenderers; }

// Copying the item copies only the sheet pointer, so the reference is added by hand and later
// dropped by ReleaseDrawItems.
void CanvasBatchIntermediateRenderer::AppendDrawItem(const CanvasDrawItem& item)
{
    m_DrawItems.push_back(item);
    if (item.properties != nullptr)
        item.properties->AddRef();
}

void CanvasBatchIntermediateRenderer::ReleaseDrawItems()
{
    for (CanvasDrawItem& item : m_DrawItems)
        if (item.properties != nullptr)
            item.properties->Release();
    m_DrawItems.clear();
}

// Builds the node through the base class, then attaches the canvas draw data and callbacks to it.
int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    Material* material = MaterialOf(m_MaterialID);
    if (m_DrawItems.empty() || material == nullptr || m_Buffers == nullptr)
        return -1;
    // The node takes the material's passes and keywords as they are now: with the clip
    // keyword as this batch needs it.
    const bool had = material->IsKeywordEnabled(kClipRectKeyword);
    // The material is shared, so the keyword is switched only while the node is built. If it was
    // off and this batch clips, it is enabled here, captured in the shared data, and disabled
    // again after the base call.
    if (had != m_Clip)
        m_Clip ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);
    SharedMaterialData* shared = material->AcquireSharedData();
    SetMaterial(shared);
    ReleaseSharedMaterialData(shared);
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    // Restored before the index is checked, so a failed node also leaves the material as it was
    // found.
    if (had != m_Clip)
        had ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);
    if (index < 0)
        return index;
    RenderNode& node = nodes[index];
    const uint32_t count = static_cast<uint32_t>(m_DrawItems.size());
    CanvasNodeDrawData* data = context.scratch != nullptr ? static_cast<CanvasNodeDrawData*>(context.scratch->Reserve(sizeof(CanvasNodeDrawData))) : nullptr;
    CanvasDrawItem* items = data != nullptr ? static_cast<CanvasDrawItem*>(context.scratch->Reserve(count * sizeof(CanvasDrawItem))) : nullptr;
    // Both reservations are checked before any sheet reference is taken, so returning here leaves
    // none to release.
    if (data == nullptr || items == nullptr)
        return index;
    data->vertexBuffer = m_Buffers->vertexBuffer;
    data->indexBuffer = m_Buffers->indexBuffer;
    data->channelMask = m_ChannelMask;
    data->stride = m_Stride;
    data->drawItemCount = count;
    data->drawItems = items;
    for (uint32_t n = 0; n < count; ++n)
    {
        // Scratch memory is raw, hence the placement new. The added reference lets the node's
        // sheets outlast the renderer's own and is matched in CleanupCanvasNode.
        new (&items[n]) CanvasDrawItem(m_DrawItems[n]);
        if (items[n].properties != nullptr)
            items[n].properties->AddRef();
    }
    node.rendererData = data;
    // The batch's place in this emission, so batches of one canvas keep their order
    // within the same sorting layer and order.
    node.reserved2 = m_SequenceNumber;
    node.draw = &DrawCanvasNode;
    node.cleanupCallback = &CleanupCanvasNode;
    return index;
}

void EmitCanvasGeometry(CanvasManager& manager, const std::list<int32_t>& cameras, int32_t displayFilter)
{
    // Runs on across canvases and cameras: a world canvas with three batches seen by two cameras
    // gets 1 to 3, then 4 to 6. Being 16 bits wide, it wraps to 0 after 65535.
    uint16_t counter = 0;
    dynamic_array<Canvas*> roots(manager.GetRoots(), kMemTempAlloc);
    for (Canvas* canvas : roots)
    {
        const int32_t mode = canvas->GetRenderMode();
        // Canvases in any other render mode are not emitted to cameras.
        if (mode != kScreenSpaceCamera && mode != kWorldSpace)
            continue;
        for (int32_t cameraID : cameras)
        {
            Camera* camera = CameraOf(cameraID);
            if (camera == nullptr || (displayFilter != -1 && displayFilter != camera->GetTargetDisplay()))
                continue;
            if (mode == kWorldSpace || canvas->GetWorldCamera() == camera)
                EmitBatches(*canvas, camera, counter, false);
        }
    }
}

// Applies the same canvas choice as EmitCanvasGeometry, but for one camera, with its own counter
// and no display filter.
void EmitCanvasGeometryForCamera(CanvasManager& manager, Camera& camera)
{
    uint16_t counter = 0;
    dynamic_array<Canvas*> roots(manager.GetRoots(), kMemTempAlloc);
    for (Canvas* canvas : roots)
    {
        const int32_t mode = canvas->GetRenderMode();
        if (mode == kWorldSpace || (mode == kScreenSpaceCamera && canvas->GetWorldCamera() == &camera))
            EmitBatches(*canvas, &camera, counter, true);
    }
}

void EmitCanvasGeometryInFrame()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    RenderManager* renderManager = GetRenderManager();
    if (manager == nullptr || renderManager == nullptr)
        return;
    // Copies: emission may not change the camera lists, but nothing here relies on it.
    const std::list<int32_t> offscreen = renderManager->GetOffscreenCameras();
    const std::list<int32_t> onscreen = renderManager->GetOnscreenCameras();
    // Each call starts its own counter, so off-screen and on-screen numbering are independent.
    EmitCanvasGeometry(*manager, offscreen, -1);
    EmitCanvasGeometry(*manager, onscreen, -1);
}
} // namespace UI
