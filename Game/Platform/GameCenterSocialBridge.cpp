#include "Game/Platform/GameCenterSocialBridge.h"

#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

namespace Game::Platform
{
namespace
{
using NuvroEngine::SocialPlatforms::ActiveSocialPlatform;
using NuvroEngine::SocialPlatforms::BoolCallback;
using NuvroEngine::SocialPlatforms::LocalUser;
using ScriptRuntime::Ref;

GameCenterSocialBridge s_GameCenterSocialBridge;

bool OnDevice()
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) == GameCenterSocialBridge::kDevicePlatform;
}

void OnAuthenticated(bool success)
{
    if (success)
        NuvroEngine::SocialPlatforms::GameCenter::GameCenterPlatform::SetShowsDefaultAchievementBanner(false);
    s_GameCenterSocialBridge.SignedIn.Invoke(success);
}

struct GameCenterSocialBridgeInstaller
{
    GameCenterSocialBridgeInstaller() { SocialBindingBridge::Install(&s_GameCenterSocialBridge); }
};
const GameCenterSocialBridgeInstaller s_GameCenterSocialBridgeInstaller;
} // namespace

GameCenterSocialBridge& GameCenterSocialBridge::Shared()
{
    return s_GameCenterSocialBridge;
}

bool GameCenterSocialBridge::IsSignedIn()
{
    Ref<LocalUser> user = ActiveSocialPlatform::Instance()->localUser();
    return user != nullptr && user->authenticated();
}

void GameCenterSocialBridge::SignInToGameCenter()
{
    if (!OnDevice() || IsSignedIn())
        return;
    Ref<LocalUser> user = ActiveSocialPlatform::Instance()->localUser();
    if (user != nullptr)
        user->Authenticate(BoolCallback::Of(BoolCallback::Handler(&OnAuthenticated)));
}

void GameCenterSocialBridge::ShowGameCenter()
{
    if (IsSignedIn())
    {
        NuvroEngine::Debug::Log(System::String::New(kShowLog));
        ActiveSocialPlatform::Instance()->ShowAchievementsUI();
        return;
    }
    NuvroEngine::Debug::Log(System::String::New(kNotSignedInLog));
    SignInToGameCenter();
    SignedIn.Invoke(false);
}
} // namespace Game::Platform
