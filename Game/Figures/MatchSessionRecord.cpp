#include "Game/Figures/MatchSessionRecord.h"

#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void MatchSessionRecord::ctor()
{
    FriendCode = System::String::Empty();
    Name = System::String::Empty();
    Level = 1;
    SkillRating = Online::MatchSession::kStartingRating;
    CommittedRating = Online::MatchSession::kStartingRating;
}

void MatchSessionRecord::ctor(Ref<System::String> friendCode, Ref<System::String> name)
{
    ctor();
    FriendCode = std::move(friendCode);
    Name = std::move(name);
}

Ref<MatchSessionRecord> MatchSessionRecord::Copy() const
{
    Ref<MatchSessionRecord> copy = ScriptRuntime::New<MatchSessionRecord>(FriendCode, Name);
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

Ref<MatchSessionRecord> MatchSessionRecord::Of(const Online::MatchSession& session)
{
    Ref<MatchSessionRecord> record = ScriptRuntime::New<MatchSessionRecord>(
        session.OwnId != nullptr ? session.OwnId : System::String::Empty(),
        session.DisplayName != nullptr ? session.DisplayName : System::String::Empty());
    record->Level = session.Level;
    record->LevelXp = session.LevelXp;
    record->WinStreak = session.WinStreak;
    record->WinXpTotal = session.TotalBaseXp;
    record->BonusXpTotal = session.TotalBonusXp;
    record->StreakXpTotal = session.TotalStreakXp;
    record->SkillRating = session.Rating;
    record->CommittedRating = session.PresentedRating;
    record->MatchState = session.InProgressBattleKind;
    record->InMatch = session.OnlineBattleInProgress;
    record->PenaltyApplied = session.LastBattleLost;
    return record;
}

void MatchSessionRecord::ApplyTo(Online::MatchSession& session) const
{
    session.OwnId = FriendCode != nullptr ? FriendCode : System::String::Empty();
    session.DisplayName = Name != nullptr ? Name : System::String::Empty();
    session.Level = Level;
    session.LevelXp = LevelXp;
    session.WinStreak = WinStreak;
    session.TotalBaseXp = WinXpTotal;
    session.TotalBonusXp = BonusXpTotal;
    session.TotalStreakXp = StreakXpTotal;
    session.Rating = SkillRating;
    session.PresentedRating = CommittedRating;
    session.InProgressBattleKind = MatchState;
    session.OnlineBattleInProgress = InMatch;
    session.LastBattleLost = PenaltyApplied;
}

} // namespace Game::Figures

// Saves and prepared profiles name the record's class "MatchSession".
NUVRO_SCRIPT_CLASS(Game::Figures::MatchSessionRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "MatchSession")
{
    using Game::Figures::MatchSessionRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FriendCode", &MatchSessionRecord::FriendCode);
    c.Field("Name", &MatchSessionRecord::Name);
    c.Field("Level", &MatchSessionRecord::Level);
    c.Field("LevelXp", &MatchSessionRecord::LevelXp);
    c.Field("WinStreak", &MatchSessionRecord::WinStreak);
    c.Field("WinXpTotal", &MatchSessionRecord::WinXpTotal);
    c.Field("BonusXpTotal", &MatchSessionRecord::BonusXpTotal);
    c.Field("StreakXpTotal", &MatchSessionRecord::StreakXpTotal);
    c.Field("SkillRating", &MatchSessionRecord::SkillRating);
    c.Field("CommittedRating", &MatchSessionRecord::CommittedRating);
    c.Field("MatchState", &MatchSessionRecord::MatchState);
    c.Field("InMatch", &MatchSessionRecord::InMatch);
    c.Field("PenaltyApplied", &MatchSessionRecord::PenaltyApplied);
    c.Method("Copy", &MatchSessionRecord::Copy);
}
