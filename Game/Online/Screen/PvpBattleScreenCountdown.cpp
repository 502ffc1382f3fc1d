// The preparation screen's frame: the online hand-over's wait, and the countdown display
// (the shared countdown's seconds left, rounded, as the label's text; from ten down each
// new value pops the label and ticks once).

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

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
        if (NuvroEngine::Object::op_Implicit(CountdownLabel.Get()))
        {
            Ref<NuvroEngine::Transform> label = CountdownLabel->transform();
            Tweening::TweenHost::Manager().Complete(label.Get());
            // Penner's cubic out.
            if (Tweening::Vector3Tween pop = Tweening::Scale(label, kTickPopScale, kTickPopSeconds))
                pop->SetEase(9).SetLoops(2, Tween::LoopType::kYoyo);
        }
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
