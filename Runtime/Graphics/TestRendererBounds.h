#pragma once
// Test renderers for code that fits itself to a game object's renderer: the world
// bounds each listed game object's renderer reports. Constructing one installs the
// renderer bounds query; the destructor removes it.

#include <map>

#include "Runtime/Graphics/RendererBoundsQuery.h"

class TestRendererBounds
{
public:
    TestRendererBounds()
    {
        s_Current = this;
        SetGameObjectRendererBoundsQuery(&Query);
    }
    ~TestRendererBounds()
    {
        SetGameObjectRendererBoundsQuery(nullptr);
        s_Current = nullptr;
    }
    TestRendererBounds(const TestRendererBounds&) = delete;
    TestRendererBounds& operator=(const TestRendererBounds&) = delete;

    void Set(const GameObject& gameObject, const AABB& worldBounds) { m_Bounds[&gameObject] = worldBounds; }

private:
    static bool Query(const GameObject& gameObject, AABB& worldBounds)
    {
        auto found = s_Current->m_Bounds.find(&gameObject);
        if (found == s_Current->m_Bounds.end())
            return false;
        worldBounds = found->second;
        return true;
    }

    static inline TestRendererBounds* s_Current = nullptr;
    std::map<const GameObject*, AABB> m_Bounds;
};
