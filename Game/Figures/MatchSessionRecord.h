#pragma once
// The saved form of the player's online session (Game/Online/OnlineSession.h): the friend
// code, name and portrait, the versus level with its experience and running sums, the
// skill rating, the presented level, experience and rating, the win streak, the mark of an
// online battle under way, the battle points, the friends, received friend requests and
// friends still to be told of an unfriending, the unlocked and seen portraits, the lobby's
// fired triggers and the chat's flags: everything but the battle invites. The player data
// keeps the live session and writes it into this record to save it; the record keeps the
// class and field names saves and prepared profiles were written with, and members an
// older save lacks read as empty.

#include <cstdint>

#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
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

    // The record of the session's saved values (copies of its records), and those values put
    // back into a session (its invites and subscribers stay as they are; friends read back
    // offline until the chat reports them).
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
    ScriptRuntime::Ref<System::String> Portrait;
    template<typename T>
    using List = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;
    List<ScriptRuntime::Ref<Online::FriendEntry>> Friends;
    List<ScriptRuntime::Ref<Online::FriendRequest>> FriendRequests;
    List<ScriptRuntime::Ref<System::String>> PendingUnfriends;
    // 0 in a save older than the presented level: the level is presented then.
    int32_t PresentedLevel;
    int32_t PresentedXp;
    int32_t BattlePoints;
    bool ChatReady;
    bool ConnectChatAtLaunch;
    List<ScriptRuntime::Ref<System::String>> UnlockedPortraits;
    List<ScriptRuntime::Ref<Online::PortraitSeenMark>> PortraitSeenMarks;
    List<int32_t> FiredTriggerIds;
};

} // namespace Game::Figures
