#include "Game/Core/Services/SoundPlayerInterface.h"

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Core
{
namespace
{
ISoundPlayer* s_InstalledSoundPlayer = nullptr;
}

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
    ISoundPlayer* player = ISoundPlayer::Instance();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    SoundPlayRequest request;
    request.name = name;
    player->Play(request);
}
} // namespace Game::Core
