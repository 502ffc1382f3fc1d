#include "Game/Platform/GameCenterSocialBridge.h"

namespace Game::Platform
{
namespace
{
GameCenterSocialBridge s_GameCenterSocialBridge;

void ForwardToTitle(bool result)
{
    s_GameCenterSocialBridge.SignedIn.Invoke(result);
}

// The static events' handlers are plain functions: they hold no script object, so they may
// stay subscribed across runtime restarts.
struct GameCenterSocialBridgeInstaller
{
    GameCenterSocialBridgeInstaller()
    {
        SocialBindingBridge::Install(&s_GameCenterSocialBridge);
        SocialBindingBridge::AuthenticationResult.Add(ScriptRuntime::Delegate<void(bool)>(&ForwardToTitle));
        SocialBindingBridge::AchievementsResult.Add(ScriptRuntime::Delegate<void(bool)>(&ForwardToTitle));
    }
};
const GameCenterSocialBridgeInstaller s_GameCenterSocialBridgeInstaller;
} // namespace

GameCenterSocialBridge& GameCenterSocialBridge::Shared()
{
    return s_GameCenterSocialBridge;
}

void GameCenterSocialBridge::SignInToGameCenter()
{
    Authenticate();
}

void GameCenterSocialBridge::ShowGameCenter()
{
    ShowAchievements();
}
} // namespace Game::Platform
