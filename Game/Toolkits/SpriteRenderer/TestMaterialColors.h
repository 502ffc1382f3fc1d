#pragma once
// Test support: materials as a table of main colours. A material the test adds has the
// colour property; clones are new material handles that take the source's colour and are
// counted, so a test can see whether a clone was made again.

#include <map>

#include "Game/Toolkits/SpriteRenderer/SpriteRenderer.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace Game::Toolkits
{
class TestMaterialColors : public MaterialColors
{
public:
    TestMaterialColors() { MaterialColors::Install(this); }
    ~TestMaterialColors() override { MaterialColors::Install(nullptr); }

    // A material handle with the colour property.
    ScriptRuntime::Ref<NuvroEngine::Material> Add(NuvroEngine::Color color)
    {
        ScriptRuntime::Ref<NuvroEngine::Material> material = ScriptRuntime::New<NuvroEngine::Material>();
        m_Colors[material.Get()] = color;
        m_Handles.push_back(material);
        return material;
    }
    bool HasColor(NuvroEngine::Material* material) override { return m_Colors.count(material) != 0; }
    NuvroEngine::Color GetColor(NuvroEngine::Material* material) override { return m_Colors.at(material); }
    void SetColor(NuvroEngine::Material* material, NuvroEngine::Color color) override { m_Colors[material] = color; }
    ScriptRuntime::Ref<NuvroEngine::Material> Clone(NuvroEngine::Material* source) override
    {
        ++m_Clones;
        return Add(m_Colors.count(source) != 0 ? m_Colors[source] : NuvroEngine::Color{1, 1, 1, 1});
    }
    // Lets go of the handles before the runtime stops.
    void Clear()
    {
        m_Colors.clear();
        m_Handles.clear();
    }

    std::map<const NuvroEngine::Material*, NuvroEngine::Color> m_Colors;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Material>> m_Handles;
    int m_Clones = 0;
};
} // namespace Game::Toolkits
