#pragma once
// The component that plays one side of the battle in place of this device's touches: the
// computer, a scripted opponent or the peer of an online battle. The battle's set-up adds
// the kind its mode asks for through the maker its players' library installs when it
// loads; the side's action manager reads the shared seed of the side's next action from it.

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class SidePlayer : public NuvroEngine::NovaBehaviour
{
public:
    // Set-up modes: 0 the computer, 1 a scripted opponent, 2 the peer of an online battle.
    static constexpr int32_t kScriptedMode = 1;
    static constexpr int32_t kRemoteMode = 2;

    virtual ~SidePlayer() = default;

    // The seed the side's next ability action draws from; -1 draws from the running
    // generator. Only the peer's player has one.
    virtual int32_t SharedSeed() const { return -1; }

    using Maker = ScriptRuntime::Ref<SidePlayer> (*)(NuvroEngine::GameObject& side, int32_t setupMode);
    // Installs the maker (none uninstalls it).
    static void InstallMaker(Maker maker);
    // Adds the player of the mode to the side's object; none without an installed maker.
    static ScriptRuntime::Ref<SidePlayer> AddTo(NuvroEngine::GameObject& side, int32_t setupMode);
};
} // namespace Game::Battle
