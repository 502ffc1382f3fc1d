// The avatar choice service of the running game: the choice is kept in the save data as
// its kind's upper-case name under the service's key, and handed to the district map,
// which keeps the avatar as its flag value under its own key and raises its change event
// when the avatar takes a new value. Installed when the collection library loads.

#include <string>

#include "Game/Collection/AvatarKind.h"
#include "Game/Core/Services/AvatarChoice.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/MapAvatar.h"

namespace Game::Collection
{
namespace
{
constexpr const char* kAvatarChoiceKey = "AvatarChoice";
constexpr int32_t kDefaultAvatar = static_cast<int32_t>(AvatarKind::Arlo);

class SavedAvatarChoice final : public Core::IAvatarChoice
{
public:
    std::string GetChoice() override
    {
        std::string saved = Figures::SaveSystem::GetString(kAvatarChoiceKey, std::string());
        if (saved.empty())
        {
            saved = AvatarKindName(kDefaultAvatar);
            Figures::SaveSystem::SetString(kAvatarChoiceKey, saved);
        }
        return saved;
    }
    void SetChoice(const std::string& name) override
    {
        Figures::SaveSystem::SetString(kAvatarChoiceKey, name);
        const int32_t kind = AvatarKindOfName(name);
        if (kind == 0)
            return;
        Figures::SaveSystem::SetString(Map::MapAvatar::kSavedKey, std::to_string(kind));
        Map::MapAvatar::SetCurrent(kind);
    }
};

SavedAvatarChoice s_SavedAvatarChoice;

struct AvatarChoiceInstaller
{
    AvatarChoiceInstaller() { Core::IAvatarChoice::Install(&s_SavedAvatarChoice); }
};
const AvatarChoiceInstaller s_AvatarChoiceInstaller;
} // namespace
} // namespace Game::Collection
