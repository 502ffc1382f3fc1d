#pragma once
// Test sprite renderers for code that asks a game object for its sprite renderer: the
// renderer record each listed game object answers with. Constructing one installs the
// sprite renderer query; the destructor removes it.

#include <map>

#include "Runtime/2D/SpriteRendererQuery.h"

class TestSpriteRenderers
{
public:
    TestSpriteRenderers()
    {
        s_Current = this;
        SetSpriteRendererQuery(&Query);
    }
    ~TestSpriteRenderers()
    {
        SetSpriteRendererQuery(nullptr);
        s_Current = nullptr;
    }
    TestSpriteRenderers(const TestSpriteRenderers&) = delete;
    TestSpriteRenderers& operator=(const TestSpriteRenderers&) = delete;

    void Set(const GameObject& gameObject, const SpriteRendererInfo& info) { m_Renderers[&gameObject] = info; }

private:
    static bool Query(GameObject& gameObject, SpriteRendererInfo& info)
    {
        auto found = s_Current->m_Renderers.find(&gameObject);
        if (found == s_Current->m_Renderers.end())
            return false;
        info = found->second;
        return true;
    }

    static inline TestSpriteRenderers* s_Current = nullptr;
    std::map<const GameObject*, SpriteRendererInfo> m_Renderers;
};
