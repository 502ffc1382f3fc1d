/*
 * Puts one layer on an object and everything below it by recursion, and fills in an identifier on
 * waking where none is stored. The registrations at the end make both components and their members
 * known to the script runtime.
 */
#include "Game/Core/Helpers/GameUtils.h"

#include "Platform/ScriptRuntime/ScriptGuid.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
void GameUtils::SetLayerRecursively(ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = gameObject->transform();
    const int32_t count = transform->childCount();
    for (int32_t i = 0; i < count; ++i)
        SetLayerRecursively(transform->GetChild(i)->gameObject(), layer);
}

void UniqueId::EnsureId()
{
    // Null is tested before Length is read. An identifier that is already there is kept.
    if (m_Id.Get() == nullptr || m_Id->Length() == 0)
        GenerateId();
}

void UniqueId::GenerateId()
{
    // Replaces whatever identifier is stored, so calling it on an object that has one changes it.
    m_Id = System::Guid::NewGuid().ToString();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::UniqueId, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "UniqueId")
{
    c.Field("id", &Game::Core::UniqueId::m_Id);
    c.Method("get_Id", &Game::Core::UniqueId::Id);
    c.Method("set_Id", &Game::Core::UniqueId::set_Id);
    // Waking runs EnsureId rather than GenerateId, so a stored identifier survives.
    c.Method("Awake", &Game::Core::UniqueId::EnsureId);
    c.Method("GenerateId", &Game::Core::UniqueId::GenerateId);
}

NUVRO_SCRIPT_CLASS(Game::Core::MarkerBehaviour, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "MarkerBehaviour")
{
}
