#pragma once
// The records that describe a battle and travel with it: the set-up a launching screen
// hands to the battle scene, the team rules checked before a battle, what one figure must
// offer to join a team, the result of a battle and the message that announces it, and
// the record of a battle's entries.

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
// The result of a finished battle: whether side one won.
class BattleResult : public ScriptRuntime::Object
{
public:
    void ctor(bool won) { m_Won = won; }
    bool Won() const { return m_Won; }

    bool m_Won;
};

// One rule a team must meet. The key is shared by clones, never copied.
class TeamRequirement : public ScriptRuntime::Object
{
public:
    void ctor() {}
    ScriptRuntime::Ref<TeamRequirement> Clone() const;

    int32_t Kind() const { return m_Kind; }
    void set_Kind(int32_t value) { m_Kind = value; }
    int32_t Count() const { return m_Count; }
    void set_Count(int32_t value) { m_Count = value; }
    int32_t Value() const { return m_Value; }
    void set_Value(int32_t value) { m_Value = value; }
    const ScriptRuntime::Ref<System::String>& Key() const { return m_Key; }
    void set_Key(ScriptRuntime::Ref<System::String> value) { m_Key = std::move(value); }
    int32_t CountComparison() const { return m_CountComparison; }
    void set_CountComparison(int32_t value) { m_CountComparison = value; }
    int32_t ValueComparison() const { return m_ValueComparison; }
    void set_ValueComparison(int32_t value) { m_ValueComparison = value; }
    bool MustMatch() const { return m_MustMatch; }
    void set_MustMatch(bool value) { m_MustMatch = value; }

    int32_t m_Kind;
    int32_t m_Count;
    int32_t m_Value;
    ScriptRuntime::Ref<System::String> m_Key;
    int32_t m_CountComparison;
    int32_t m_ValueComparison;
    bool m_MustMatch;
};

// What one figure must offer to join a team: by kind, a level (0) or a bonus (1) of at
// least the value, a name holding the name of the catalogue figure of the id (2), or one
// of two flags of its definition (3 and 4).
class FigureRequirement : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t Kind() const { return m_Kind; }
    int32_t Value() const { return m_Value; }
    int32_t FigureId() const { return m_FigureId; }

    int32_t m_Kind;
    int32_t m_Value;
    int32_t m_FigureId;
};

class BattleSetup : public ScriptRuntime::Object
{
public:
    using RequirementList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<TeamRequirement>>>;
    using ObjectList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>>;
    using TeamList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>>;
    using FigureRequirementList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureRequirement>>>;

    static constexpr const char* kDefaultMusic = "Music/Battle";

    // Kinds: 0 plain, 1 tower, 2 challenge, 3 online host, 4 local lobby, 5 online guest.
    // Modes: 0 the computer plays side two, 1 a scripted player, 2 a remote player.
    void ctor(int32_t kind);

    // Battles of an online or local session: kinds 3, 4 and 5.
    static bool IsSessionKind(int32_t kind) { return kind >= 3 && kind <= 5; }
    bool IsSessionBattle() const { return IsSessionKind(m_Kind); }
    // The bonus the current set-up grants the record for a stat type: 0 without a set-up;
    // the first group's amount when the record is in it and the group's stat is the type;
    // else, when the record is in the second group, its amount if its stat is the type.
    // (A group's stat is its "blocked" field: 0, health, is what a tower battle grants.)
    static int32_t SetupBonusFor(const Game::Figures::FigureStats& record, int32_t type);
    static int32_t HealthBonusFor(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record)
    {
        return SetupBonusFor(*record.Get(), Game::Figures::kStatHealth);
    }
    // What a victory gives: the XP a team figure that fought earns (m_ValueA) and the
    // coins (m_ValueB; 0 or less leaves the game's default), with the opponent's key that
    // the player's defeated opponents record and the progress key reported to the missions.
    int32_t XpReward() const { return m_ValueA; }
    int32_t CoinReward() const { return m_ValueB; }
    const ScriptRuntime::Ref<System::String>& OpponentKey() const { return m_OpponentName; }
    const ScriptRuntime::Ref<System::String>& ProgressKey() const { return m_ProgressKey; }

    int32_t m_Kind;
    int32_t m_LauncherValue;
    // The opponent's key (its character entry's); m_SecondTeam is the opponent's team.
    ScriptRuntime::Ref<System::String> m_OpponentName;
    ScriptRuntime::Ref<System::String> m_TextB;
    ScriptRuntime::Ref<System::String> m_TextC;
    ScriptRuntime::Ref<System::String> m_TextD;
    int32_t m_LauncherCode;
    TeamList m_SecondTeam;
    RequirementList m_Requirements;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_LauncherObject;
    TeamList m_BonusRecordsA;
    int32_t m_BonusBlockedA;
    int32_t m_BonusAmountA;
    TeamList m_BonusRecordsB;
    int32_t m_BonusBlockedB;
    int32_t m_BonusAmountB;
    ScriptRuntime::Ref<System::String> m_DefaultMusic;
    int32_t m_ValueA;
    int32_t m_ValueB;
    int32_t m_FirstAccessory;
    int32_t m_SecondAccessory;
    int32_t m_Mode;
    int32_t m_StartStatusDuration;
    bool m_FlagA;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_ObjectA;
    int32_t m_AnnouncerVoice;
    int32_t m_Tier;
    TeamList m_FirstTeam;
    int32_t m_ArenaId;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_OpponentRecord;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_OpponentProfile;
    bool m_FlagB;
    ObjectList m_OpponentTeamRecords;
    // A computer opponent's shown name, text and character entry id.
    ScriptRuntime::Ref<System::String> m_OpponentDisplayName;
    ScriptRuntime::Ref<System::String> m_OpponentText;
    int32_t m_OpponentId;
    // The mission progress key a victory reports; empty for none.
    ScriptRuntime::Ref<System::String> m_ProgressKey;
    // What one figure must offer to be picked for the battle (one requirement met is
    // enough); none or empty for no such bound. The team rules above come first.
    FigureRequirementList m_FigureRequirements;
    // The figures the preparation screen's opponent cards show in an online battle.
    TeamList m_CardFigures;
    // The opponent team's best combo (kind, value and its members); no members for none.
    int32_t m_ComboKind;
    int32_t m_ComboValue;
    TeamList m_ComboMembers;
};

// Posted on the message hub when a battle has a result.
class BattleEndedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<BattleSetup> setup, ScriptRuntime::Ref<BattleResult> result)
    {
        m_Setup = std::move(setup);
        m_Result = std::move(result);
    }
    const ScriptRuntime::Ref<BattleSetup>& Setup() const { return m_Setup; }
    void set_Setup(ScriptRuntime::Ref<BattleSetup> value) { m_Setup = std::move(value); }
    const ScriptRuntime::Ref<BattleResult>& Result() const { return m_Result; }
    void set_Result(ScriptRuntime::Ref<BattleResult> value) { m_Result = std::move(value); }

    ScriptRuntime::Ref<BattleSetup> m_Setup;
    ScriptRuntime::Ref<BattleResult> m_Result;
};

// A battle's entry records (the kind the mission records hold), with three values and an
// index.
class BattleEntryRecords : public ScriptRuntime::Object
{
public:
    void ctor();

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>> m_Entries;
    int32_t m_ValueA;
    int32_t m_ValueB;
    int32_t m_ValueC;
    int32_t m_Index;
};
} // namespace Game::Battle
