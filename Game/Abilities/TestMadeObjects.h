#pragma once
// Test support: the game objects a test makes for its widgets. A root object is kept and
// destroyed when the test ends (with its children); a child goes with its parent.

#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
class TestMadeObjects
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> Make(const char* name, const ScriptRuntime::Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        else
            m_Roots.push_back(made);
        return made;
    }

    // Destroys the roots still alive.
    void DestroyAll()
    {
        for (ScriptRuntime::Ref<NuvroEngine::GameObject>& made : m_Roots)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Roots.clear();
    }

private:
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Roots;
};
} // namespace Game::Abilities
