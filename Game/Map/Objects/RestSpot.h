#pragma once
// A place of the district map where the player rests for coins: after the HUD's
// confirmation the day clock jumps to the next half of the day (the first half to the
// start of the second, the second to the start of the next day). The spot is busy from
// half a second after the confirmation until three seconds later and ignores taps then.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class RestSpot : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFirstHalfQuestionKey = "map_rest_question_day";
    static constexpr const char* kSecondHalfQuestionKey = "map_rest_question_night";
    static constexpr const char* kCooldownRoutine = "CooldownRoutine";
    static constexpr int32_t kDefaultRestCost = 50;
    static constexpr float kRestDelay = 0.5f;
    static constexpr float kBusySeconds = 3.0f;
    static constexpr float kHintDelay = 0.5f;
    static constexpr float kHintSeconds = 1.5f;

    // The configuration's rest cost, the default without one.
    static int32_t RestCost();

    void OnEnable();
    void OnDisable();
    void OnTap();
    void Confirm();
    void Cancel();
    ScriptRuntime::IEnumerator RestRoutine();
    ScriptRuntime::IEnumerator CooldownRoutine();

    bool Busy;

private:
    int32_t m_TapHandler;
};
} // namespace Game::Map
