/*
 * Builds and copies the versus profile and registers it with the script runtime. Both constructors
 * start from the same defaults, and Copy goes through the second one and then carries the
 * remaining fields over one by one. Copy and the registration each list the fields themselves, so
 * a new field needs a line in both.
 */
#include "Game/Figures/MatchSession.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// The fields not set here count on a new object starting zeroed; calling this on a used object
// would leave their old values.
void MatchSession::ctor()
{
    FriendCode = System::String::Empty();
    Name = System::String::Empty();
    Level = 1;
    SkillRating = kStartingRating;
    CommittedRating = kStartingRating;
}

void MatchSession::ctor(Ref<System::String> friendCode, Ref<System::String> name)
{
    // The defaults come first, since they would otherwise overwrite both strings with empty ones.
    ctor();
    FriendCode = std::move(friendCode);
    Name = std::move(name);
}

Ref<MatchSession> MatchSession::Copy() const
{
    // The copy refers to the same two strings; the numbers and flags are its own.
    Ref<MatchSession> copy = ScriptRuntime::New<MatchSession>(FriendCode, Name);
    copy->Level = Level;
    copy->LevelXp = LevelXp;
    copy->WinStreak = WinStreak;
    copy->WinXpTotal = WinXpTotal;
    copy->BonusXpTotal = BonusXpTotal;
    copy->StreakXpTotal = StreakXpTotal;
    copy->SkillRating = SkillRating;
    copy->CommittedRating = CommittedRating;
    copy->MatchState = MatchState;
    copy->InMatch = InMatch;
    copy->PenaltyApplied = PenaltyApplied;
    return copy;
}

} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::MatchSession, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "MatchSession")
{
    using Game::Figures::MatchSession;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FriendCode", &MatchSession::FriendCode);
    c.Field("Name", &MatchSession::Name);
    c.Field("Level", &MatchSession::Level);
    c.Field("LevelXp", &MatchSession::LevelXp);
    c.Field("WinStreak", &MatchSession::WinStreak);
    c.Field("WinXpTotal", &MatchSession::WinXpTotal);
    c.Field("BonusXpTotal", &MatchSession::BonusXpTotal);
    c.Field("StreakXpTotal", &MatchSession::StreakXpTotal);
    c.Field("SkillRating", &MatchSession::SkillRating);
    c.Field("CommittedRating", &MatchSession::CommittedRating);
    c.Field("MatchState", &MatchSession::MatchState);
    c.Field("InMatch", &MatchSession::InMatch);
    c.Field("PenaltyApplied", &MatchSession::PenaltyApplied);
    c.Method("Copy", &MatchSession::Copy);
}
