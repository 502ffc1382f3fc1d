#pragma once
// Test line and trail renderers for code that reaches a renderer's line parameters: each
// listed object holds a reference to a shared record (a new default one, or the record
// another listed renderer holds) and, for a trail, its point lifetime. Constructing one
// installs the line renderer queries; the destructor removes them and drops every
// reference the renderers still hold.

#include <map>
#include <memory>

#include "Runtime/Graphics/LineRendererQuery.h"

class TestLineRenderers
{
public:
    struct Renderer
    {
        SharedLineParameters* parameters = nullptr;
        float time = 0.0f;
        bool trail = false;
    };

    TestLineRenderers()
    {
        s_Current = this;
        LineRendererQueries queries;
        queries.line = &QueryLine;
        queries.trail = &QueryTrail;
        SetLineRendererQueries(queries);
    }
    ~TestLineRenderers()
    {
        SetLineRendererQueries(LineRendererQueries());
        s_Current = nullptr;
        for (auto& listed : m_Renderers)
            SharedLineParameters::Release(listed.second->parameters);
    }
    TestLineRenderers(const TestLineRenderers&) = delete;
    TestLineRenderers& operator=(const TestLineRenderers&) = delete;

    Renderer& AddLine(const Object& object) { return Add(object, false); }
    Renderer& AddTrail(const Object& object) { return Add(object, true); }
    // The renderer of the object takes a reference to the record the other one holds, as
    // renderers and pending geometry jobs do.
    void Share(const Object& object, const Object& holder)
    {
        Renderer& renderer = *m_Renderers.at(&object);
        SharedLineParameters* record = m_Renderers.at(&holder)->parameters;
        record->Retain();
        SharedLineParameters::Release(renderer.parameters);
        renderer.parameters = record;
    }
    Renderer& Get(const Object& object) { return *m_Renderers.at(&object); }

private:
    Renderer& Add(const Object& object, bool trail)
    {
        std::unique_ptr<Renderer>& renderer = m_Renderers[&object];
        if (renderer == nullptr)
        {
            renderer = std::make_unique<Renderer>();
            renderer->parameters = SharedLineParameters::Create(kMemRenderer);
        }
        renderer->trail = trail;
        return *renderer;
    }

    static bool Query(Object& object, LineRendererFields& fields, bool trail)
    {
        auto found = s_Current->m_Renderers.find(&object);
        if (found == s_Current->m_Renderers.end() || found->second->trail != trail)
            return false;
        fields.parameters = &found->second->parameters;
        fields.trailTime = trail ? &found->second->time : nullptr;
        return true;
    }
    static bool QueryLine(Object& object, LineRendererFields& fields) { return Query(object, fields, false); }
    static bool QueryTrail(Object& object, LineRendererFields& fields) { return Query(object, fields, true); }

    static inline TestLineRenderers* s_Current = nullptr;
    std::map<const Object*, std::unique_ptr<Renderer>> m_Renderers;
};
