/*
 * Gives a new battle set-up and its entry records their starting values, copies team rules, and
 * works out the bonus the current battle grants a figure record. The bonus question comes from the
 * figures through a source object installed during static initialisation, and is answered from
 * BattleManager's current set-up at the moment of asking, so nothing is cached here. The
 * registration blocks at the end tie the C++ members to the names the script runtime knows them
 * by.
 */
#include "Game/Battle/BattleSetup.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/FigureSetupBonus.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

// Copies field by field into a new rule. The key is copied as a reference, so both rules hold the
// same string object, while later changes to the numbers or the flag of one do not reach the
// other. A field added to the class has to be added here too.
Ref<TeamRequirement> TeamRequirement::Clone() const
{
    Ref<TeamRequirement> copy = ScriptRuntime::New<TeamRequirement>();
    copy->m_Kind = m_Kind;
    copy->m_Count = m_Count;
    copy->m_Value = m_Value;
    copy->m_Key = m_Key;
    copy->m_CountComparison = m_CountComparison;
    copy->m_ValueComparison = m_ValueComparison;
    copy->m_MustMatch = m_MustMatch;
    return copy;
}

namespace
{
using BattleTeamEntries = System::Collections::Generic::List<Ref<Game::Figures::FigureStats>>;

// Matches by address: another record with the same level and health does not count as listed. A
// null list is treated as an empty one, so a set-up whose list was cleared to null needs no check
// by the caller.
bool ListsRecord(const BattleSetup::TeamList& list, const Game::Figures::FigureStats* record)
{
    if (list.Get() == nullptr)
        return false;
    for (const Ref<Game::Figures::FigureStats>& listed : *list.Get())
        if (listed.Get() == record)
            return true;
    return false;
}
} // namespace

// The amount is granted when type equals the list's m_BonusBlocked value, and list A is tried
// before B. For a record in both lists, with A holding type 2 and amount 10 and B type 3 and
// amount 5, type 2 gives 10, type 3 gives 5 and type 1 gives 0. Amounts are not added: if both
// held type 2, the answer would be A's 10, not 15.
int32_t BattleSetup::SetupBonusFor(const Game::Figures::FigureStats& record, int32_t type)
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    if (setup.Get() == nullptr)
        return 0;
    // Both conditions must hold; a record in list A asked about another type still gets its chance
    // in list B.
    if (ListsRecord(setup->m_BonusRecordsA, &record) && setup->m_BonusBlockedA == type)
        return setup->m_BonusAmountA;
    if (ListsRecord(setup->m_BonusRecordsB, &record))
        return setup->m_BonusBlockedB == type ? setup->m_BonusAmountB : 0;
    return 0;
}

namespace
{
// The figures read their set-up bonus through this source, installed when the battle's
// library loads.
class SetupBonusSource final : public Game::Figures::FigureSetupBonus
{
public:
    // The figure is passed on as a FigureStats reference, and its address is what gets compared
    // with the lists, so they must hold this very object.
    int32_t BonusFor(const Game::Figures::FigureInstance& figure, int32_t type) const override { return BattleSetup::SetupBonusFor(figure, type); }
};
const SetupBonusSource s_SetupBonusSource;
// The comma expression drops Install's result and yields true, which lets a variable's initialiser
// make the call before any battle code asks for it. The source is defined first and has static
// storage, so the pointer handed over stays valid after the call.
const bool s_SetupBonusInstalled = (Game::Figures::FigureSetupBonus::Install(&s_SetupBonusSource), true);
} // namespace

// Assigns only what must not start as 0 or null. The lists made here are empty but present, so
// records can be added at once; m_FirstTeam gets none here, unlike m_SecondTeam.
void BattleSetup::ctor(int32_t kind)
{
    m_Kind = kind;
    m_SecondTeam = ScriptRuntime::New<BattleTeamEntries>();
    m_BonusRecordsA = ScriptRuntime::New<BattleTeamEntries>();
    m_BonusRecordsB = ScriptRuntime::New<BattleTeamEntries>();
    m_CardFigures = ScriptRuntime::New<BattleTeamEntries>();
    m_ComboMembers = ScriptRuntime::New<BattleTeamEntries>();
    m_LauncherValue = 3;
    m_OpponentName = System::String::New("");
    m_TextB = System::String::New("");
    m_TextC = System::String::New("");
    m_TextD = System::String::New("");
    m_DefaultMusic = System::String::New(kDefaultMusic);
    m_ValueA = 50;
    m_ValueB = 50;
    // The -1 values have to be written out, since an integer field left alone, such as m_Mode,
    // starts at 0.
    m_FirstAccessory = -1;
    m_SecondAccessory = -1;
    m_AnnouncerVoice = -1;
    m_ArenaId = -1;
    m_OpponentDisplayName = System::String::New("");
    m_OpponentText = System::String::New("");
    m_OpponentId = -1;
    m_ProgressKey = System::String::New("");
}

// The array has length 0 rather than being null, so its length can be read straight away; holding
// entries means putting a longer array in its place.
void BattleEntryRecords::ctor()
{
    m_Entries = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(0);
    m_ValueA = 50;
    m_ValueB = 50;
    m_ValueC = 50;
    m_Index = -1;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleResult, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "BattleResult")
{
    c.Field("won", &Game::Battle::BattleResult::m_Won);
    c.Method("ctor", &Game::Battle::BattleResult::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Battle::TeamRequirement, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "TeamRequirement")
{
    using Game::Battle::TeamRequirement;
    c.Field("kind", &TeamRequirement::m_Kind);
    c.Field("count", &TeamRequirement::m_Count);
    c.Field("value", &TeamRequirement::m_Value);
    c.Field("key", &TeamRequirement::m_Key);
    c.Field("countComparison", &TeamRequirement::m_CountComparison);
    c.Field("valueComparison", &TeamRequirement::m_ValueComparison);
    c.Field("mustMatch", &TeamRequirement::m_MustMatch);
    c.Method("ctor", &TeamRequirement::ctor);
    c.Method("Clone", &TeamRequirement::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigureRequirement, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "FigureRequirement")
{
    using Game::Battle::FigureRequirement;
    c.Field("kind", &FigureRequirement::m_Kind);
    c.Field("value", &FigureRequirement::m_Value);
    c.Field("figureId", &FigureRequirement::m_FigureId);
    c.Method("ctor", &FigureRequirement::ctor);
}

// The compiler checks each member pointer but not the string beside it. Renaming a C++ member
// therefore leaves the script name as it was, and a mistyped string still compiles.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleSetup, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "BattleSetup")
{
    using Game::Battle::BattleSetup;
    c.Field("kind", &BattleSetup::m_Kind);
    c.Field("launcherValue", &BattleSetup::m_LauncherValue);
    c.Field("opponentName", &BattleSetup::m_OpponentName);
    c.Field("textB", &BattleSetup::m_TextB);
    c.Field("textC", &BattleSetup::m_TextC);
    c.Field("textD", &BattleSetup::m_TextD);
    c.Field("launcherCode", &BattleSetup::m_LauncherCode);
    c.Field("secondTeam", &BattleSetup::m_SecondTeam);
    c.Field("requirements", &BattleSetup::m_Requirements);
    c.Field("launcherObject", &BattleSetup::m_LauncherObject);
    c.Field("bonusRecordsA", &BattleSetup::m_BonusRecordsA);
    c.Field("bonusBlockedA", &BattleSetup::m_BonusBlockedA);
    c.Field("bonusAmountA", &BattleSetup::m_BonusAmountA);
    c.Field("bonusRecordsB", &BattleSetup::m_BonusRecordsB);
    c.Field("bonusBlockedB", &BattleSetup::m_BonusBlockedB);
    c.Field("bonusAmountB", &BattleSetup::m_BonusAmountB);
    c.Field("defaultMusic", &BattleSetup::m_DefaultMusic);
    c.Field("valueA", &BattleSetup::m_ValueA);
    c.Field("valueB", &BattleSetup::m_ValueB);
    c.Field("firstAccessory", &BattleSetup::m_FirstAccessory);
    c.Field("secondAccessory", &BattleSetup::m_SecondAccessory);
    c.Field("mode", &BattleSetup::m_Mode);
    c.Field("startStatusDuration", &BattleSetup::m_StartStatusDuration);
    c.Field("flagA", &BattleSetup::m_FlagA);
    c.Field("objectA", &BattleSetup::m_ObjectA);
    c.Field("announcerVoice", &BattleSetup::m_AnnouncerVoice);
    c.Field("tier", &BattleSetup::m_Tier);
    c.Field("firstTeam", &BattleSetup::m_FirstTeam);
    c.Field("arenaId", &BattleSetup::m_ArenaId);
    c.Field("opponentRecord", &BattleSetup::m_OpponentRecord);
    c.Field("opponentProfile", &BattleSetup::m_OpponentProfile);
    c.Field("flagB", &BattleSetup::m_FlagB);
    c.Field("opponentTeamRecords", &BattleSetup::m_OpponentTeamRecords);
    c.Field("opponentDisplayName", &BattleSetup::m_OpponentDisplayName);
    c.Field("opponentText", &BattleSetup::m_OpponentText);
    c.Field("opponentId", &BattleSetup::m_OpponentId);
    c.Field("progressKey", &BattleSetup::m_ProgressKey);
    c.Field("figureRequirements", &BattleSetup::m_FigureRequirements);
    c.Field("cardFigures", &BattleSetup::m_CardFigures);
    c.Field("comboKind", &BattleSetup::m_ComboKind);
    c.Field("comboValue", &BattleSetup::m_ComboValue);
    c.Field("comboMembers", &BattleSetup::m_ComboMembers);
    c.Method("ctor", &BattleSetup::ctor);
    // Registered under a property getter's name, so the script side sees IsSessionBattle as a
    // property.
    c.Method("get_IsSessionBattle", &BattleSetup::IsSessionBattle);
}

// The second argument is the base class: this one derives from GameMessage, where the other
// classes registered here name Object.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleEndedMessage, Game::Core::GameMessage, "Game.Battle.dll", "Game.Battle", "BattleEndedMessage")
{
    using Game::Battle::BattleEndedMessage;
    c.Field("setup", &BattleEndedMessage::m_Setup);
    c.Field("result", &BattleEndedMessage::m_Result);
    c.Method("ctor", &BattleEndedMessage::ctor);
    c.Method("get_Setup", &BattleEndedMessage::Setup);
    c.Method("set_Setup", &BattleEndedMessage::set_Setup);
    c.Method("get_Result", &BattleEndedMessage::Result);
    c.Method("set_Result", &BattleEndedMessage::set_Result);
}

NUVRO_SCRIPT_CLASS(Game::Battle::BattleEntryRecords, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "BattleEntryRecords")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::BattleEntryRecords;
    c.Field("entries", &BattleEntryRecords::m_Entries);
    c.Field("valueA", &BattleEntryRecords::m_ValueA);
    c.Field("valueB", &BattleEntryRecords::m_ValueB);
    c.Field("valueC", &BattleEntryRecords::m_ValueC);
    c.Field("index", &BattleEntryRecords::m_Index);
    c.Method("ctor", &BattleEntryRecords::ctor);
}
