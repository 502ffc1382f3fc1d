#pragma once
// Test renderers for code that fits itself to a game object's renderer: the world
// bounds and the bounds in its transform's space each listed game object's renderer
// reports, and whether it draws from a statically combined mesh. Constructing one installs the renderer queries; the
// destructor removes them.

#include <map>
#include <set>

#include "Runtime/Graphics/RendererBoundsQuery.h"

class TestRendererBounds
{
public:
    TestRendererBounds()
    {
        s_Current = this;
        SetGameObjectRendererBoundsQuery(&Query);
        SetGameObjectRendererLocalBoundsQuery(&QueryLocal);
        SetGameObjectRendererStaticBatchQuery(&QueryStaticBatch);
    }
    ~TestRendererBounds()
    {
        SetGameObjectRendererBoundsQuery(nullptr);
        SetGameObjectRendererLocalBoundsQuery(nullptr);
        SetGameObjectRendererStaticBatchQuery(nullptr);
        s_Current = nullptr;
    }
    TestRendererBounds(const TestRendererBounds&) = delete;
    TestRendererBounds& operator=(const TestRendererBounds&) = delete;

    void Set(const GameObject& gameObject, const AABB& worldBounds) { m_Bounds[&gameObject] = worldBounds; }
    void SetLocal(const GameObject& gameObject, const AABB& localBounds) { m_LocalBounds[&gameObject] = localBounds; }
    void SetStaticBatched(const GameObject& gameObject) { m_StaticBatched.insert(&gameObject); }

private:
    static bool Find(const std::map<const GameObject*, AABB>& listed, const GameObject& gameObject, AABB& bounds)
    {
        auto found = listed.find(&gameObject);
        if (found == listed.end())
            return false;
        bounds = found->second;
        return true;
    }
    static bool Query(const GameObject& gameObject, AABB& worldBounds) { return Find(s_Current->m_Bounds, gameObject, worldBounds); }
    static bool QueryLocal(const GameObject& gameObject, AABB& localBounds) { return Find(s_Current->m_LocalBounds, gameObject, localBounds); }

    static bool QueryStaticBatch(const GameObject& gameObject) { return s_Current->m_StaticBatched.count(&gameObject) != 0; }

    static inline TestRendererBounds* s_Current = nullptr;
    std::map<const GameObject*, AABB> m_Bounds;
    std::map<const GameObject*, AABB> m_LocalBounds;
    std::set<const GameObject*> m_StaticBatched;
};
