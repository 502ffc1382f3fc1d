#pragma once
// The battle's spawner of tokens: a scene singleton made on first use that keeps the
// battle objects it spawned and tells its listeners when a token is taken. Teardown code
// asks for it with Existing, which never makes one.

#include <cstdint>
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

    // A side's drop token: a pooled token at (x, y) on the overlay, started for the side
    // and drifting in the direction, listed here; on the player's side the player data
    // first learns that a drop was seen. The drops' library installs what starts a token;
    // without a pooled token it only logs.
    static constexpr const char* kDropTokenName = "DropToken";
    static constexpr const char* kDropSeenKey = "DropTokenSeen";
    static constexpr const char* kNoDropTokenText = "TokenSpawner: no drop token to spawn";
    static constexpr float kTokenDepth = -175.0f;
    using DropTokenStarter = void (*)(const ScriptRuntime::Ref<NuvroEngine::GameObject>& token, bool firstSide, int32_t direction);
    static void InstallDropTokenStarter(DropTokenStarter starter);
    static DropTokenStarter InstalledDropTokenStarter();
    ScriptRuntime::Ref<NuvroEngine::GameObject> SpawnDropToken(bool firstSide, int32_t direction, float x, float y);
    // A drop token taken from the pool by another spawner: started for the side and the
    // direction, activated and listed here.
    void StartDropToken(const ScriptRuntime::Ref<NuvroEngine::GameObject>& token, bool firstSide, int32_t direction);

    void add_TokenTaken(const BattleEvent<>::Handler& handler) { m_TokenTaken.Add(handler); }
    void remove_TokenTaken(const BattleEvent<>::Handler& handler) { m_TokenTaken.Remove(handler); }
    void RaiseTokenTaken() { m_TokenTaken.Invoke(); }

    BattleEvent<> m_TokenTaken;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Spawned;
};
} // namespace Game::Battle
