/*
 * Works out a timed event's remaining seconds and shows them as text. The coroutine asks
 * TimedEventSecondsLeft again each frame and keeps no counter of its own, so a change of the hub's
 * clock shows in the next frame. CountdownText only formats the result.
 */
#include "Game/Story/Map/TimedEventCountdown.h"

#include <algorithm>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
namespace
{
std::string TwoDigits(int32_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}
} // namespace

std::string CountdownText(int32_t secondsLeft)
{
    secondsLeft = std::max(secondsLeft, 0);
    // 125 gives "02:05"; minutes do not roll over into hours, so 3725 gives "62:05".
    return TwoDigits(secondsLeft / 60) + kCountdownSeparator + TwoDigits(secondsLeft % 60);
}

int32_t TimedEventSecondsLeft(const Game::Map::MapTimedEvent& timedEvent)
{
    // Without the player's record there is no start to count from: nothing is left.
    ScriptRuntime::Ref<Game::Missions::TimedEventRecord> record = Game::Figures::PlayerData::Instance()->FindTimedEvent(timedEvent.Id);
    ScriptRuntime::Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    if (record == nullptr)
        return 0;
    // The sum is made in 64 bits so it cannot overflow before the clamp: start 1000, duration 300
    // and clock 1240 leave 60.
    const int64_t left = int64_t(record->StartTime) + timedEvent.Duration - (hub != nullptr ? hub->ClockValue() : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

SCRIPT_STATIC_COROUTINE ScriptRuntime::IEnumerator TimedEventCountdown(ScriptRuntime::Ref<NuvroEngine::GameObject> highlight, ScriptRuntime::Ref<Game::Map::MapTimedEvent> timedEvent)
{
    ScriptRuntime::Ref<RichText::RichTextBase> text = highlight->GetComponentInChildren<RichText::RichTextBase>(true);
    int32_t left = TimedEventSecondsLeft(*timedEvent.Get());
    while (left > 0)
    {
        // Read before the text is set, so the last pass still writes "00:00".
        left = TimedEventSecondsLeft(*timedEvent.Get());
        if (NuvroEngine::Object::op_Implicit(text.Get()))
            text->set_text(System::String::New(CountdownText(left)));
        co_yield nullptr;
    }
}
} // namespace Game::Story
