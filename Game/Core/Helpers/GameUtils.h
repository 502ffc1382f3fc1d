#pragma once
// Small pieces the game's objects share: moving a whole hierarchy to one rendering
// layer, a stable random identifier per object, and an empty marker behaviour.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class GameObject;
}

namespace Game::Core
{
class GameUtils
{
public:
    // Sets the layer of the object, then of each child's object in child order, depth first.
    static void SetLayerRecursively(ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject, int32_t layer);
};

class UniqueId : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<System::String> Id() { return m_Id; }
    void set_Id(ScriptRuntime::Ref<System::String> value) { m_Id = std::move(value); }
    // Gives the object an identifier when it has none (run when it wakes).
    void EnsureId();
    // A new random identifier in the hyphenated 8-4-4-4-12 form.
    void GenerateId();

    ScriptRuntime::Ref<System::String> m_Id;
};

class MarkerBehaviour : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Core
