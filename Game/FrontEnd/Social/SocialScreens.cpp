/*
 * Keeps one shared pointer to the installed screens and falls back to a default object when it is
 * null, so callers of Current() get a usable reference either way.
 */
#include "Game/FrontEnd/Social/SocialScreens.h"

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"

namespace Game::FrontEnd
{
namespace
{
ISocialScreens s_NoSocialScreens;
ISocialScreens* s_InstalledSocialScreens = nullptr;
} // namespace

// Defined here because the header only forward-declares the panel's type.
ScriptRuntime::Ref<SocialRequestsPanel> ISocialScreens::MapSocialPanel() const
{
    return nullptr;
}

ScriptRuntime::Ref<PauseMenu> ISocialScreens::HudPauseMenu() const
{
    return nullptr;
}

ISocialScreens& ISocialScreens::Current()
{
    return s_InstalledSocialScreens != nullptr ? *s_InstalledSocialScreens : s_NoSocialScreens;
}

void ISocialScreens::Install(ISocialScreens* screens)
{
    s_InstalledSocialScreens = screens;
}
} // namespace Game::FrontEnd
