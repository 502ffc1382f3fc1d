#pragma once
// The saved form of the player's online session (Game/Online/OnlineSession.h): the friend
// code and name, the versus level with its experience and running sums, the skill rating
// with the presented one, the win streak, and the mark of an online battle under way. The
// player data keeps the live session and writes it into this record to save it; the record
// keeps the class and field names saves and prepared profiles were written with.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class MatchSession;
}

namespace Game::Figures
{
class MatchSessionRecord : public ScriptRuntime::Object
{
public:
    // Empty friend code and name, level 1, rating 2500 (presented too), everything else 0.
    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> friendCode, ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<MatchSessionRecord> Copy() const;

    // The record of the session's saved values, and those values put back into a session
    // (its friends, requests, invites and subscribers stay as they are).
    static ScriptRuntime::Ref<MatchSessionRecord> Of(const Online::MatchSession& session);
    void ApplyTo(Online::MatchSession& session) const;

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
    // The kind of the online battle under way (3 is the host battle that costs rating when
    // left), whether one is, and whether the last one was lost.
    int32_t MatchState;
    bool InMatch;
    bool PenaltyApplied;
};

} // namespace Game::Figures
