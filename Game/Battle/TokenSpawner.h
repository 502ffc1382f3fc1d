#pragma once
// The battle's spawner of tokens: a scene singleton made on first use that keeps the
// battle objects it spawned and tells its listeners when a token is taken. Teardown code
// asks for it with Existing, which never makes one.

#include <vector>

#include "Game/Battle/BattleEvent.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class TokenSpawner : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kObjectName = "TokenSpawner";

    virtual ~TokenSpawner() = default;

    // The spawner, made on its own object when the scene has none.
    static ScriptRuntime::Ref<TokenSpawner> Instance();
    // The spawner when one lives, else none.
    static ScriptRuntime::Ref<TokenSpawner> Existing();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    void ctor() {}
    void Awake();
    void OnDestroy();

    // Adds a spawned battle object to the list; a destroyed one is ignored.
    void Register(ScriptRuntime::Ref<NuvroEngine::GameObject> spawned);
    void Unregister(ScriptRuntime::Ref<NuvroEngine::GameObject> spawned);
    // The first listed object with a component of the type, or none.
    ScriptRuntime::Ref<NuvroEngine::GameObject> FindFirst(ScriptRuntime::Ref<System::Type> componentType);
    size_t SpawnedCount() const { return m_Spawned.size(); }
    // The battery a meter's drop or a knock-out releases for a side: a pooled battery
    // pickup launched at the point, listed here; without a pooled pickup, or while the
    // side's gauge is not set up, it only logs.
    static constexpr const char* kBatteryPickupName = "BatteryPickup";
    static constexpr const char* kNoBatteryText = "TokenSpawner: no battery pickup to spawn";
    static constexpr const char* kGaugeNotSetUpText = "TokenSpawner: the side's gauge is not set up";
    ScriptRuntime::Ref<NuvroEngine::GameObject> SpawnBatteryPickup(bool firstSide, NuvroEngine::Vector3 position);

    void add_TokenTaken(const BattleEvent<>::Handler& handler) { m_TokenTaken.Add(handler); }
    void remove_TokenTaken(const BattleEvent<>::Handler& handler) { m_TokenTaken.Remove(handler); }
    void RaiseTokenTaken() { m_TokenTaken.Invoke(); }

    BattleEvent<> m_TokenTaken;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Spawned;
};
} // namespace Game::Battle
