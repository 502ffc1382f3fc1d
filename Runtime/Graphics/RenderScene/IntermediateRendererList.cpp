#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
CameraIntermediateRenderers* s_PerCameraLists = nullptr;

const char* const kAddAfterCullingMessage =
    "Unable to add Renderer to the Scene after Culling.\n"
    "Possible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
    "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.";
} // namespace

void IntermediateRendererList::Clear(size_t first)
{
    for (size_t i = first; i < nodes.size(); ++i)
    {
        delete nodes[i].renderer;
        nodes[i].renderer = nullptr;
    }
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
    SceneNode node;
    node.sceneHandle = userValue;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.dynamicOccludee = 1;
    node.flags = renderer->GetShadowCastingMode() << kSceneNodeShadowModeShift;
    list.nodes.push_back(node);
    list.bounds.push_back(renderer->GetWorldAABB());
    return true;
}

CameraIntermediateRenderers* GetPerCameraIntermediateRenderers()
{
    if (s_PerCameraLists != nullptr)
        return s_PerCameraLists;
    static TestCameraIntermediateRenderers s_DefaultLists;
    return &s_DefaultLists;
}

void SetPerCameraIntermediateRenderers(CameraIntermediateRenderers* lists)
{
    s_PerCameraLists = lists;
}

TestCameraIntermediateRenderers::~TestCameraIntermediateRenderers()
{
    for (Entry& entry : m_Lists)
        delete entry.list;
}

IntermediateRendererList& TestCameraIntermediateRenderers::GetOrCreate(int32_t cameraID)
{
    if (IntermediateRendererList* list = Find(cameraID))
        return *list;
    m_Lists.push_back(Entry{cameraID, new IntermediateRendererList()});
    return *m_Lists.back().list;
}

IntermediateRendererList* TestCameraIntermediateRenderers::Find(int32_t cameraID)
{
    for (Entry& entry : m_Lists)
        if (entry.cameraID == cameraID)
            return entry.list;
    return nullptr;
}

void TestCameraIntermediateRenderers::Remove(int32_t cameraID)
{
    for (size_t i = 0; i < m_Lists.size(); ++i)
    {
        if (m_Lists[i].cameraID != cameraID)
            continue;
        delete m_Lists[i].list;
        m_Lists.erase(m_Lists.begin() + i);
        return;
    }
}
