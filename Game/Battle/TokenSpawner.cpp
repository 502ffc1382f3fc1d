/*
 * Takes batteries and drop tokens from the object pool by name, sets them up and lists them until
 * they are unregistered. Both spawns keep one order: set up, SetActive(true), then Register. A
 * holder in this file tracks the live spawner; Awake or Instance fills it and OnDestroy gives it
 * up. The function that starts drop tokens is a separate static pointer, shared by all spawners
 * and installed from outside.
 */
#include "Game/Battle/TokenSpawner.h"

#include <algorithm>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattlePickup.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<TokenSpawner> s_TokenSpawnerInstance;
TokenSpawner::DropTokenStarter s_DropTokenStarter = nullptr;
} // namespace

Ref<TokenSpawner> TokenSpawner::Instance()
{
    if (TokenSpawner* live = s_TokenSpawnerInstance.Get())
        return Ref<TokenSpawner>(live);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    Ref<TokenSpawner> added = host->AddComponent<TokenSpawner>();
    // Awake also fills the holder, so this acts only when adding the component did not run it.
    // Without it, the next call would find no instance and build a second host object.
    if (s_TokenSpawnerInstance.Get() == nullptr && added.Get() != nullptr)
        s_TokenSpawnerInstance.Set(added.Get());
    return Existing();
}

Ref<TokenSpawner> TokenSpawner::Existing()
{
    TokenSpawner* live = s_TokenSpawnerInstance.Get();
    return live != nullptr ? Ref<TokenSpawner>(live) : nullptr;
}

void TokenSpawner::ResetStatics()
{
    // Only the instance is dropped; an installed drop token starter stays in place across the
    // reset.
    s_TokenSpawnerInstance.Clear();
}

void TokenSpawner::Awake()
{
    s_TokenSpawnerInstance.Set(this);
}

void TokenSpawner::OnDestroy()
{
    s_TokenSpawnerInstance.Forget(this);
}

void TokenSpawner::Register(Ref<NuvroEngine::GameObject> spawned)
{
    if (spawned == nullptr)
        return;
    // Duplicates are not filtered: an object registered twice is listed twice and needs two
    // Unregister calls.
    m_Spawned.push_back(std::move(spawned));
}

Ref<NuvroEngine::GameObject> TokenSpawner::SpawnBatteryPickup(bool firstSide, NuvroEngine::Vector3 position)
{
    // A side whose gauge is not set up takes no batteries.
    if (Ref<BattleManager> battle = BattleManager::Instance())
    {
        // The gauge is checked only when there is a battle manager; without one the battery is
        // spawned regardless.
        const Ref<AccessoryGauge>& gauge = firstSide ? battle->m_FirstGauge : battle->m_SecondGauge;
        if (gauge == nullptr || !gauge->IsSetUp())
        {
            NuvroEngine::Debug::Log(System::String::New(kGaugeNotSetUpText));
            return nullptr;
        }
    }
    Ref<NuvroEngine::GameObject> battery = Game::Core::ObjectPool::SpawnByName(System::String::New(kBatteryPickupName), position, false);
    if (battery == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kNoBatteryText));
        return nullptr;
    }
    // Launched before it is activated, so the pickup knows its side by then. An object without a
    // BattlePickup is still activated and listed.
    if (Ref<BattlePickup> pickup = battery->GetComponent<BattlePickup>())
        pickup->Launch(firstSide);
    battery->SetActive(true);
    Register(battery);
    return battery;
}

void TokenSpawner::InstallDropTokenStarter(DropTokenStarter starter)
{
    s_DropTokenStarter = starter;
}

TokenSpawner::DropTokenStarter TokenSpawner::InstalledDropTokenStarter()
{
    return s_DropTokenStarter;
}

Ref<NuvroEngine::GameObject> TokenSpawner::SpawnDropToken(bool firstSide, int32_t direction, float x, float y)
{
    // Recorded before the pool is asked, so the key is added even when no token can be spawned.
    if (firstSide)
        Game::Figures::PlayerData::Instance()->AddUnlock(kDropSeenKey);
    Ref<NuvroEngine::GameObject> token = Game::Core::ObjectPool::SpawnByName(System::String::New(kDropTokenName), NuvroEngine::Vector3{x, y, kTokenDepth}, false);
    if (token == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kNoDropTokenText));
        return nullptr;
    }
    StartDropToken(token, firstSide, direction);
    return token;
}

void TokenSpawner::StartDropToken(const Ref<NuvroEngine::GameObject>& token, bool firstSide, int32_t direction)
{
    // The starter runs while the token has yet to be activated here. With none installed, the
    // token is still activated and listed, just not started.
    if (s_DropTokenStarter != nullptr)
        s_DropTokenStarter(token, firstSide, direction);
    token->SetActive(true);
    Register(token);
}

void TokenSpawner::Unregister(Ref<NuvroEngine::GameObject> spawned)
{
    // Compares the raw pointers, so an object that has since been destroyed can still be found and
    // taken off the list.
    auto found = std::find_if(m_Spawned.begin(), m_Spawned.end(), [&](const Ref<NuvroEngine::GameObject>& listed) { return listed.Get() == spawned.Get(); });
    if (found != m_Spawned.end())
        m_Spawned.erase(found);
}

Ref<NuvroEngine::GameObject> TokenSpawner::FindFirst(Ref<System::Type> componentType)
{
    // Goes in the order of registration. Destroyed objects stay listed until unregistered, hence
    // the null test before GetComponent.
    for (const Ref<NuvroEngine::GameObject>& listed : m_Spawned)
        if (listed != nullptr && listed->GetComponent(componentType) != nullptr)
            return listed;
    return nullptr;
}
} // namespace Game::Battle

namespace
{
// Shows the runtime's visitor the references held by the event's handlers and by the spawned list.
// A new member that holds references needs its own visit here.
void TraverseTokenSpawner(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* spawner = static_cast<Game::Battle::TokenSpawner*>(object);
    spawner->m_TokenTaken.VisitReferences(visitor);
    for (auto& spawned : spawner->m_Spawned)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&spawned));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::TokenSpawner, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "TokenSpawner")
{
    using Game::Battle::TokenSpawner;
    c.Traverse(&TraverseTokenSpawner);
    c.Method("ctor", &TokenSpawner::ctor);
    c.Method("Awake", &TokenSpawner::Awake);
    c.Method("OnDestroy", &TokenSpawner::OnDestroy);
    c.Method("Register", &TokenSpawner::Register);
    c.Method("Unregister", &TokenSpawner::Unregister);
    c.Method("FindFirst", &TokenSpawner::FindFirst);
    c.Method("SpawnDropToken", &TokenSpawner::SpawnDropToken);
}
