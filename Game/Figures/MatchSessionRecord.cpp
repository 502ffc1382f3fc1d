/*
 * Carries a player's versus profile between the live online session and the record that is saved.
 * Of takes a snapshot of a session and ApplyTo writes a record back over one; the two mirror each
 * other field by field, so a new field needs a line in both and in the registration at the end.
 * Both turn missing strings into empty ones and leave null elements out of the lists. The way back
 * is not an exact inverse: friends return as offline, and a missing presented level is filled in
 * from the level.
 */
#include "Game/Figures/MatchSessionRecord.h"

#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
template<typename T>
using RecordList = System::Collections::Generic::List<T>;

// Each element of from (null for none) through copy, nulls left out.
template<typename T, typename From, typename Copy>
void CopyRecordsEach(From* from, std::vector<T>& into, Copy&& copy)
{
    // Emptied before the null check, so a missing list clears what the session held instead of
    // leaving it. A list of a, null, b arrives as a, b.
    into.clear();
    if (from != nullptr)
        for (const auto& element : *from)
            if (element != nullptr)
                into.push_back(copy(element));
}

// Returns a new list even when from is empty, so a record made by Of has no null list. The
// comparison with nullptr limits this to reference elements; plain integers need a loop of their
// own.
template<typename T, typename Copy>
ScriptRuntime::Ref<RecordList<T>> RecordListOf(const std::vector<T>& from, Copy&& copy)
{
    ScriptRuntime::Ref<RecordList<T>> list = ScriptRuntime::New<RecordList<T>>();
    for (const T& element : from)
        if (element != nullptr)
            list->Add(copy(element));
    return list;
}

// Serves both directions, so neither the record nor the session sees later changes to the other's
// marks.
Ref<Online::PortraitSeenMark> CopySeenMark(const Ref<Online::PortraitSeenMark>& mark)
{
    Ref<Online::PortraitSeenMark> copy = ScriptRuntime::New<Online::PortraitSeenMark>();
    copy->Name = mark->Name;
    copy->Seen = mark->Seen;
    return copy;
}

// Clears the flags on a clone, which leaves the record's own entry as it was. Only ApplyTo uses
// this: whether a friend was online when the record was taken says nothing about the moment it is
// applied. Of keeps the flags as they are.
Ref<Online::FriendEntry> OfflineFriendCopy(const Ref<Online::FriendEntry>& entry)
{
    Ref<Online::FriendEntry> copy = entry->Clone();
    copy->IsOnline = false;
    copy->IsPlaying = false;
    return copy;
}
} // namespace

void MatchSessionRecord::ctor()
{
    FriendCode = System::String::Empty();
    Name = System::String::Empty();
    Level = 1;
    SkillRating = Online::MatchSession::kStartingRating;
    CommittedRating = Online::MatchSession::kStartingRating;
    // Above 0, so ApplyTo takes a new record's presented level and experience as they stand
    // instead of falling back to the level's.
    PresentedLevel = 1;
    Portrait = System::String::Empty();
    Friends = ScriptRuntime::New<RecordList<Ref<Online::FriendEntry>>>();
    FriendRequests = ScriptRuntime::New<RecordList<Ref<Online::FriendRequest>>>();
    PendingUnfriends = ScriptRuntime::New<RecordList<Ref<System::String>>>();
    UnlockedPortraits = ScriptRuntime::New<RecordList<Ref<System::String>>>();
    PortraitSeenMarks = ScriptRuntime::New<RecordList<Ref<Online::PortraitSeenMark>>>();
    FiredTriggerIds = ScriptRuntime::New<RecordList<int32_t>>();
}

void MatchSessionRecord::ctor(Ref<System::String> friendCode, Ref<System::String> name)
{
    // Runs first because it sets both strings to empty and makes the lists.
    ctor();
    FriendCode = std::move(friendCode);
    Name = std::move(name);
}

Ref<MatchSessionRecord> MatchSessionRecord::Of(const Online::MatchSession& session)
{
    Ref<MatchSessionRecord> record = ScriptRuntime::New<MatchSessionRecord>(
        session.OwnId != nullptr ? session.OwnId : System::String::Empty(),
        session.DisplayName != nullptr ? session.DisplayName : System::String::Empty());
    record->Level = session.Level;
    record->LevelXp = session.LevelXp;
    record->WinStreak = session.WinStreak;
    // Several fields have another name on each side: WinXpTotal is the session's TotalBaseXp,
    // CommittedRating its PresentedRating, MatchState its InProgressBattleKind and PenaltyApplied
    // its LastBattleLost. ApplyTo has to keep the same pairs, or a profile would change by being
    // saved and loaded.
    record->WinXpTotal = session.TotalBaseXp;
    record->BonusXpTotal = session.TotalBonusXp;
    record->StreakXpTotal = session.TotalStreakXp;
    record->SkillRating = session.Rating;
    record->CommittedRating = session.PresentedRating;
    record->MatchState = session.InProgressBattleKind;
    record->InMatch = session.OnlineBattleInProgress;
    record->PenaltyApplied = session.LastBattleLost;
    record->Portrait = session.Portrait != nullptr ? session.Portrait : System::String::Empty();
    // Friends and requests are cloned, so the session can go on changing its entries without
    // altering the record. The ids and portrait names further down are shared by reference.
    record->Friends = RecordListOf(session.Friends, [](const Ref<Online::FriendEntry>& entry) { return entry->Clone(); });
    record->FriendRequests = RecordListOf(session.FriendRequestList, [](const Ref<Online::FriendRequest>& request) { return request->Clone(); });
    record->PendingUnfriends = RecordListOf(session.PendingUnfriends, [](const Ref<System::String>& id) { return id; });
    record->PresentedLevel = session.PresentedLevel;
    record->PresentedXp = session.PresentedXp;
    record->BattlePoints = session.BattlePoints;
    record->ChatReady = session.ChatReady;
    record->ConnectChatAtLaunch = session.ConnectChatAtLaunch;
    record->UnlockedPortraits = RecordListOf(session.UnlockedPortraits, [](const Ref<System::String>& name) { return name; });
    record->PortraitSeenMarks = RecordListOf(session.PortraitSeenMarks, &CopySeenMark);
    record->FiredTriggerIds = ScriptRuntime::New<RecordList<int32_t>>();
    // Copied by hand, since RecordListOf compares elements with nullptr and integers cannot be.
    for (int32_t id : session.FiredTriggerIds)
        record->FiredTriggerIds->Add(id);
    return record;
}

// Overwrites each session field that Of reads and leaves the record unchanged, so one record can
// be applied more than once with the same result.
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
    session.Portrait = Portrait != nullptr ? Portrait : System::String::Empty();
    CopyRecordsEach(Friends.Get(), session.Friends, &OfflineFriendCopy);
    CopyRecordsEach(FriendRequests.Get(), session.FriendRequestList, [](const Ref<Online::FriendRequest>& request) { return request->Clone(); });
    CopyRecordsEach(PendingUnfriends.Get(), session.PendingUnfriends, [](const Ref<System::String>& id) { return id; });
    // A presented level of 0 or less counts as missing, and both values then come from the real
    // ones: level 7 with 40 experience is presented as 7 and 40. The experience follows the
    // level's check and not its own, because 0 is a valid experience and the two must belong
    // together.
    session.PresentedLevel = PresentedLevel > 0 ? PresentedLevel : Level;
    session.PresentedXp = PresentedLevel > 0 ? PresentedXp : LevelXp;
    session.BattlePoints = BattlePoints;
    session.ChatReady = ChatReady;
    session.ConnectChatAtLaunch = ConnectChatAtLaunch;
    CopyRecordsEach(UnlockedPortraits.Get(), session.UnlockedPortraits, [](const Ref<System::String>& name) { return name; });
    CopyRecordsEach(PortraitSeenMarks.Get(), session.PortraitSeenMarks, &CopySeenMark);
    // Without this, applying a record to a session that already holds ids 3 and 5 would append
    // them again and give 3, 5, 3, 5.
    session.FiredTriggerIds.clear();
    if (FiredTriggerIds != nullptr)
        for (int32_t id : *FiredTriggerIds.Get())
            session.FiredTriggerIds.push_back(id);
}

} // namespace Game::Figures

// Saves and prepared profiles name the record's class "MatchSession".
NUVRO_SCRIPT_CLASS(Game::Figures::MatchSessionRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "MatchSession")
{
    using Game::Figures::MatchSessionRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    // The runtime knows the fields by these strings and not by the member names, so a member can
    // be renamed in C++ as long as its string stays. Each field that ApplyTo reads is listed here.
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
    c.Field("Portrait", &MatchSessionRecord::Portrait);
    c.Field("Friends", &MatchSessionRecord::Friends);
    c.Field("FriendRequests", &MatchSessionRecord::FriendRequests);
    c.Field("PendingUnfriends", &MatchSessionRecord::PendingUnfriends);
    c.Field("PresentedLevel", &MatchSessionRecord::PresentedLevel);
    c.Field("PresentedXp", &MatchSessionRecord::PresentedXp);
    c.Field("BattlePoints", &MatchSessionRecord::BattlePoints);
    c.Field("ChatReady", &MatchSessionRecord::ChatReady);
    c.Field("ConnectChatAtLaunch", &MatchSessionRecord::ConnectChatAtLaunch);
    c.Field("UnlockedPortraits", &MatchSessionRecord::UnlockedPortraits);
    c.Field("PortraitSeenMarks", &MatchSessionRecord::PortraitSeenMarks);
    c.Field("FiredTriggerIds", &MatchSessionRecord::FiredTriggerIds);
}
