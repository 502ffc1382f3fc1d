/*
 * Keeps renderers that live for one frame in lists, one list per camera, and hands out the
 * registry that holds them. An added renderer becomes a scene node plus a world box at the same
 * index, so both arrays must grow and shrink together. Callers reach the lists through the current
 * registry: an installed one comes first, else the process-wide one. Deleting a list clears it,
 * which in turn deletes its renderers.
 */
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Borrowed, not owned: whoever installs a registry must reset this pointer before destroying it.
CameraIntermediateRenderers* s_PerCameraLists = nullptr;
CameraIntermediateRenderers* s_EngineCameraLists = nullptr;

void CreateEngineCameraLists(void*)
{
    // Runs both as the static init callback and on first use, so the check keeps a second call
    // from replacing a live registry.
    if (s_EngineCameraLists == nullptr)
        s_EngineCameraLists = NuvroNew<CameraIntermediateRenderers>(kMemRenderer);
}

void DestroyEngineCameraLists(void*)
{
    if (s_EngineCameraLists == nullptr)
        return;
    NuvroDelete(s_EngineCameraLists, kMemRenderer);
    s_EngineCameraLists = nullptr;
}

StaticInitRegistration s_EngineCameraListsInit(&CreateEngineCameraLists, &DestroyEngineCameraLists, 0);

const char* const kAddAfterCullingMessage =
    "Unable to add Renderer to the Scene after Culling.\n"
    "Possible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
    "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.";
} // namespace

void IntermediateRendererList::Clear(size_t first)
{
    for (size_t i = first; i < nodes.size(); ++i)
        delete nodes[i].renderer;
    // Without this check a `first` past the end would grow the arrays with uninitialised entries.
    if (first < nodes.size())
    {
        nodes.resize_uninitialized(first, false);
        bounds.resize_uninitialized(first, false);
    }
}

bool AddIntermediateRenderer(IntermediateRendererList& list, BaseRenderer* renderer, uint64_t userValue)
{
    if (renderer == nullptr)
        return false;
    if (list.lock != 0)
    {
        ErrorString(kAddAfterCullingMessage);
        delete renderer;
        return false;
    }
    // The node is a snapshot: layer, shadow mode and bounds are read now, so the renderer must be
    // initialised before it is added.
    SceneNode node;
    node.sceneHandle = userValue;
    node.renderer = renderer;
    node.rendererType = SceneNodeRendererType(renderer);
    node.layer = static_cast<uint16_t>(renderer->GetLayer());
    node.dynamicOccludee = 1;
    node.flags = renderer->GetShadowCastingMode() << kSceneNodeShadowModeShift;
    list.nodes.push_back(node);
    list.bounds.push_back(renderer->GetWorldAABB());
    return true;
}

CameraIntermediateRenderers& GetCameraIntermediateRenderers()
{
    if (s_PerCameraLists != nullptr)
        return *s_PerCameraLists;
    if (s_EngineCameraLists == nullptr)
        CreateEngineCameraLists(nullptr);
    return *s_EngineCameraLists;
}

void SetCameraIntermediateRenderers(CameraIntermediateRenderers* lists)
{
    s_PerCameraLists = lists;
}

CameraIntermediateRenderers::~CameraIntermediateRenderers()
{
    RemoveAll();
}

IntermediateRendererList& CameraIntermediateRenderers::GetOrCreate(int32_t cameraID)
{
    // One lookup serves both cases: a null placeholder goes in, and only a new entry gets a list
    // allocated.
    auto [it, inserted] = m_Lists.insert(cameraID, nullptr);
    if (inserted)
        it->second = NuvroNew<IntermediateRendererList>(kMemRenderer);
    return *it->second;
}

IntermediateRendererList* CameraIntermediateRenderers::Find(int32_t cameraID)
{
    auto it = m_Lists.find(cameraID);
    return it != m_Lists.end() ? it->second : nullptr;
}

void CameraIntermediateRenderers::Clear(int32_t cameraID)
{
    if (IntermediateRendererList* list = Find(cameraID))
        list->Clear(0);
}

void CameraIntermediateRenderers::ClearAll()
{
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
        it->second->Clear(0);
}

void CameraIntermediateRenderers::Remove(int32_t cameraID)
{
    auto it = m_Lists.find(cameraID);
    if (it == m_Lists.end())
        return;
    // The pointer is taken out first because erasing invalidates the iterator.
    IntermediateRendererList* list = it->second;
    m_Lists.erase(it);
    NuvroDelete(list, kMemRenderer);
}

void CameraIntermediateRenderers::RemoveAll()
{
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
        NuvroDelete(it->second, kMemRenderer);
    m_Lists.clear();
}
