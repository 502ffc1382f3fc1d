#include "Game/Core/Services/SoundPlayerInterface.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Core
{
namespace
{
ISoundPlayer* s_InstalledSoundPlayer = nullptr;

// The installed player, else the game's own made now; null only once the game's player
// can no longer be made (the application quitting or the player destroyed).
ISoundPlayer* PlayerForOneShot()
{
    if (ISoundPlayer* installed = ISoundPlayer::Instance(); installed != nullptr)
        return installed;
    Ref<SoundPlayer> made = SoundPlayer::Instance();
    if (!NuvroEngine::Object::op_Implicit(made.Get()))
        return nullptr;
    return made.Get();
}
} // namespace

ISoundPlayer* ISoundPlayer::Instance()
{
    return s_InstalledSoundPlayer;
}

void ISoundPlayer::SetInstance(ISoundPlayer* player)
{
    s_InstalledSoundPlayer = player;
}

void PlayOneShotEffect(const std::string& name)
{
    ISoundPlayer* player = PlayerForOneShot();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    SoundPlayRequest request;
    request.name = name;
    player->Play(request);
}
} // namespace Game::Core
