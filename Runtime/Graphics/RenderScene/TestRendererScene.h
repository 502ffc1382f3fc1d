#pragma once
// A complete in-memory scene for tests and benchmarks, with the culling lock: the engine's
// own scene is EngineRendererScene.

#include <vector>

#include "Runtime/Graphics/RenderScene/RendererScene.h"

class TestRendererScene : public RendererScene
{
public:
    int32_t AddRenderer(SceneRenderer& renderer) override;
    SceneRenderer* RemoveRenderer(int32_t handle) override;
    void RemoveFromPendingAdd(SceneRenderer& renderer) override;
    SceneNode& GetNode(int32_t handle) override { return m_Nodes[static_cast<size_t>(handle)]; }
    AABB& GetWorldBounds(int32_t handle) override { return m_Bounds[static_cast<size_t>(handle)]; }
    AABB* GetWorldBoundsArray() override { return m_Bounds.data(); }
    int32_t GetNodeCount() const override { return static_cast<int32_t>(m_Nodes.size()); }

    void Lock() { m_Locked = true; }
    // Unlocks and refreshes every queued renderer.
    void Unlock();
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<SceneRenderer*> m_Pending;
    bool m_Locked = false;
};
