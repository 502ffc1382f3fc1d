#pragma once
// Test support: the least concrete renderer, a mesh-type renderer without mesh, for tests
// of the renderer itself and of components that watch renderers.

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Renderer.h"

class TestRenderer : public Renderer
{
public:
    TestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// Registers Renderer and TestRenderer.
inline void RegisterTestRendererClasses()
{
    RegisterRendererClass();
    RegisterObjectClass({&TestRenderer::s_Type, Renderer::GetTypeStatic(), "TestRenderer", "", "Core", 100025, sizeof(TestRenderer),
                         &ProduceObjectOfType<TestRenderer>});
}
