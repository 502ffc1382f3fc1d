#include "Game/Platform/SocialBindingBridge.h"

namespace Game::Platform
{
namespace
{
SocialBindingBridge* s_InstalledSocialBindingBridge = nullptr;
} // namespace

SocialBindingBridge* SocialBindingBridge::Current()
{
    return s_InstalledSocialBindingBridge;
}

void SocialBindingBridge::Install(SocialBindingBridge* bridge)
{
    s_InstalledSocialBindingBridge = bridge;
}
} // namespace Game::Platform
