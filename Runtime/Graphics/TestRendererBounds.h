#pragma once
// Test renderers for code that fits itself to a game object's renderer: the world
// bounds each listed game object's renderer reports, and whether it draws from a
// statically combined mesh. Constructing one installs the renderer queries; the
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
        SetGameObjectRendererStaticBatchQuery(&QueryStaticBatch);
    }
    ~TestRendererBounds()
    {
        SetGameObjectRendererBoundsQuery(nullptr);
        SetGameObjectRendererStaticBatchQuery(nullptr);
        s_Current = nullptr;
    }
    TestRendererBounds(const TestRendererBounds&) = delete;
    TestRendererBounds& operator=(const TestRendererBounds&) = delete;

    void Set(const GameObject& gameObject, const AABB& worldBounds) { m_Bounds[&gameObject] = worldBounds; }
    void SetStaticBatched(const GameObject& gameObject) { m_StaticBatched.insert(&gameObject); }

private:
    static bool Query(const GameObject& gameObject, AABB& worldBounds)
    {
        auto found = s_Current->m_Bounds.find(&gameObject);
        if (found == s_Current->m_Bounds.end())
            return false;
        worldBounds = found->second;
        return true;
    }

    static bool QueryStaticBatch(const GameObject& gameObject) { return s_Current->m_StaticBatched.count(&gameObject) != 0; }

    static inline TestRendererBounds* s_Current = nullptr;
    std::map<const GameObject*, AABB> m_Bounds;
    std::set<const GameObject*> m_StaticBatched;
};
