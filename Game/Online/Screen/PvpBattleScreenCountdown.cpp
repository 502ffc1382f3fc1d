// The preparation screen's frame: the online hand-over's wait, and the countdown display
// (the shared countdown's seconds left, rounded, as the label's text; from ten down each
// new value ticks once).

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::Online
{
void PvpBattleScreen::Update()
{
    HandOverOnceOpponentReady();
    RoomCountdown* countdown = RoomCountdown::get_Instance();
    if (countdown == nullptr || !countdown->get_IsRunning())
        return;
    const int32_t seconds = NuvroEngine::Mathf::RoundToInt(countdown->get_SecondsLeft());
    if (LastShownSeconds == -1)
        LastShownSeconds = seconds;
    if (NuvroEngine::Object::op_Implicit(CountdownLabel.Get()))
        CountdownLabel->set_text(System::String::New(std::to_string(seconds)));
    if (seconds <= kTickFromSeconds && seconds != LastShownSeconds)
    {
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest tick;
            tick.name = kTickSound;
            sounds->Play(tick);
        }
    }
    LastShownSeconds = seconds;
}
} // namespace Game::Online
