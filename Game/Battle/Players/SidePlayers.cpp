// The battle's set-up adds the side's player through this maker: the scripted player for
// a scripted battle, the peer's player for an online one, else the computer.

#include "Game/Battle/Players/RemoteBattlePlayer.h"
#include "Game/Battle/Players/ScriptedBattlePlayer.h"
#include "Game/Battle/SidePlayer.h"

namespace Game::Battle
{
namespace
{
ScriptRuntime::Ref<SidePlayer> MakeSidePlayer(NuvroEngine::GameObject& side, int32_t setupMode)
{
    switch (setupMode)
    {
        case SidePlayer::kScriptedMode:
            return side.AddComponent<ScriptedBattlePlayer>();
        case SidePlayer::kRemoteMode:
            return side.AddComponent<RemoteBattlePlayer>();
        default:
            return side.AddComponent<BattlePlayer>();
    }
}

struct SidePlayerMakerInstall
{
    SidePlayerMakerInstall() { SidePlayer::InstallMaker(&MakeSidePlayer); }
};
const SidePlayerMakerInstall s_SidePlayerMakerInstall;
} // namespace
} // namespace Game::Battle
