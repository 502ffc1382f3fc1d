/*
 * Routes avatar choice calls to the installed service, or to a static fallback when there is none.
 */
#include "Game/Core/Services/AvatarChoice.h"

namespace Game::Core
{
namespace
{
class NoAvatarChoice final : public IAvatarChoice
{
public:
    std::string GetChoice() override { return std::string(); }
    void SetChoice(const std::string& name) override { (void)name; }
};

NoAvatarChoice s_NoAvatarChoice;
IAvatarChoice* s_InstalledAvatarChoice = nullptr;
} // namespace

IAvatarChoice& IAvatarChoice::Instance()
{
    return s_InstalledAvatarChoice != nullptr ? *s_InstalledAvatarChoice : s_NoAvatarChoice;
}

// Unlike Instance, this never returns the fallback, so a caller can tell whether a service is
// installed.
IAvatarChoice* IAvatarChoice::Installed()
{
    return s_InstalledAvatarChoice;
}

void IAvatarChoice::Install(IAvatarChoice* service)
{
    s_InstalledAvatarChoice = service;
}
} // namespace Game::Core
