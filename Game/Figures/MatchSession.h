#pragma once
// The player's versus profile as the player data keeps and saves it: the friend code and
// name, the versus level with its experience and running sums, the skill rating with the
// last committed one, the win streak, and the mark of a match under way. The friend code
// follows the online layer's rules (Game/Online/FriendCode.h).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
class MatchSession : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kStartingRating = 2500;
    // The match state a session saved while the player had left the match carries.
    static constexpr int32_t kLeftMatchState = 3;

    // Empty friend code and name, level 1, rating 2500 (committed too), everything else 0.
    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> friendCode, ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<MatchSession> Copy() const;

    ScriptRuntime::Ref<System::String> FriendCode;
    ScriptRuntime::Ref<System::String> Name;
    int32_t Level;
    int32_t LevelXp;
    int32_t WinStreak;
    int32_t WinXpTotal;
    int32_t BonusXpTotal;
    int32_t StreakXpTotal;
    int32_t SkillRating;
    int32_t CommittedRating;
    int32_t MatchState;
    bool InMatch;
    bool PenaltyApplied;
};

} // namespace Game::Figures
