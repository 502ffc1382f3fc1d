#pragma once
// The avatar choice service: the player's chosen avatar as its saved text (an avatar
// kind's name in upper case), which the district map and the sprites that follow the
// avatar read. The application layer installs the service that keeps it in the save data
// and tells the map; until one is installed the choice reads empty and a new one is
// dropped.

#include <string>

namespace Game::Core
{
class IAvatarChoice
{
public:
    virtual ~IAvatarChoice() = default;

    // The saved choice (the default one, saved first, when none is saved).
    virtual std::string GetChoice() = 0;
    // Saves the choice and raises the service's change event.
    virtual void SetChoice(const std::string& name) = 0;

    // The installed service, or the one that keeps nothing.
    static IAvatarChoice& Instance();
    // The installed service, or null.
    static IAvatarChoice* Installed();
    // Installs the service (null puts the empty one back); the caller keeps ownership.
    static void Install(IAvatarChoice* service);
};
} // namespace Game::Core
