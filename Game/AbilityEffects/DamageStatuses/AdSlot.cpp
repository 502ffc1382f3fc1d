/*
 * On Start, gives the ads manager the parent's game object as the place for an ad, together with
 * the unit id and keywords set on the component, then logs the parent's name.
 */
#include "Game/AbilityEffects/DamageStatuses/AdSlot.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
void AdSlot::Start()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> parent = transform()->parent();
    // Checked first because the parent's game object is needed both for the request and for the
    // log text.
    if (!NuvroEngine::Object::op_Implicit(parent.Get()))
        return;
    ScriptRuntime::Ref<Game::Core::AdsManager> ads = Game::Core::AdsManager::Instance();
    if (ads == nullptr)
        return;
    ads->LoadAd(parent->gameObject(), m_UnitId, m_Keywords);
    NuvroEngine::Debug::Log(System::String::New(std::string(kLoadLogText) + parent->gameObject()->name()->ToUtf8()));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AdSlot, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AdSlot")
{
    using Game::AbilityEffects::AdSlot;
    c.Field("unitId", &AdSlot::m_UnitId);
    c.Field("keywords", &AdSlot::m_Keywords);
    c.Method("Start", &AdSlot::Start);
}
