#pragma once
// Abilities whose damage lands in several hits along the user's animation. The total is
// worked out once when the use starts and handed out hit by hit: the multi-hit splits it
// into a fixed number of hits (the last takes the remainder), the bury into equal minor
// hits and a final one, and also sinks the target into the floor and lifts it out again.
// The number of hits is the definition's second minimum; one that is below 1 counts as
// one hit, and hit events beyond the last hit are ignored.

#include <cstdint>

#include "Game/AbilityEffects/AbilityBehaviour.h"

namespace Game::AbilityEffects
{
class MultiHitBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kExtraHitError = "MultiHitBehaviour: a hit event past the last hit is ignored; ability ";
    static constexpr const char* kNoHitsError = "MultiHitBehaviour: an ability of fewer than one hit deals them in one; ability ";

    // The amounts of n hits of the total: equal shares with the remainder on the last,
    // or, for a total below n, ones on the last hits and noughts before them.
    static ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> SplitHits(int32_t total, int32_t n);

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;

    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> Hits;
    int32_t HitIndex;
    bool LoweredPreview;

private:
    // The next hit's amount; false (with a warning) when every hit has been dealt.
    bool NextHit(int32_t& amount);
    void MinorHit(const EventWords& words, const EventRef& animationEvent);
    void FullHit(const EventWords& words, const EventRef& animationEvent);
    DamageRef Deal(const StatsRef& receiver, int32_t amount, int32_t kind, bool allowAdvantage);
    void SecondStatusAfter(const DamageRef& record);
};

class BuryBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kDefaultState = "Bury";
    static constexpr const char* kSinkWord = "Sink";
    static constexpr const char* kRiseWord = "Rise";
    static constexpr float kSunkenHeight = -2.5f;

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;

    int32_t MinorHit;
    int32_t FinalHit;

private:
    void ShakeCamera(float seconds, float amplitude);
};

// The definition's hit count, at least 1 (an error names the ability when it was less).
int32_t HitCountOf(const Game::Abilities::AbilityDefinition& definition, const char* error);
} // namespace Game::AbilityEffects
