/*
 * Keeps nodes and bounds in two parallel arrays in which a renderer's handle is its index, so both
 * must grow, shrink and move together. While locked, additions wait in a queue that unlocking
 * replays.
 */
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

int32_t TestRendererScene::AddRenderer(SceneRenderer& renderer)
{
    if (m_Locked)
    {
        // Repeated adds under the lock queue the renderer once; -1 means it has no handle yet.
        if (std::find(m_Pending.begin(), m_Pending.end(), &renderer) == m_Pending.end())
            m_Pending.push_back(&renderer);
        return -1;
    }
    SceneNode node;
    node.renderer = &renderer;
    node.rendererType = SceneNodeRendererType(&renderer);
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB());
    return static_cast<int32_t>(m_Nodes.size() - 1);
}

SceneRenderer* TestRendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    const size_t index = static_cast<size_t>(handle);
    SceneRenderer* removed = m_Nodes[index].renderer;
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
    {
        // The last entry fills the hole: removing handle 1 of 4 moves entry 3 to 1 and tells its
        // renderer.
        m_Nodes[index] = m_Nodes[last];
        m_Bounds[index] = m_Bounds[last];
        m_Nodes[index].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    return removed;
}

void TestRendererScene::RemoveFromPendingAdd(SceneRenderer& renderer)
{
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), &renderer), m_Pending.end());
}

void TestRendererScene::Unlock()
{
    m_Locked = false;
    std::vector<SceneRenderer*> pending;
    // Emptying the member first lets a refresh queue renderers without disturbing this loop.
    pending.swap(m_Pending);
    for (SceneRenderer* renderer : pending)
        renderer->RefreshSceneState();
}
