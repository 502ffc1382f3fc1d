/*
 * Describes the data classes of a figure's battle presentation to the script runtime: camera
 * framing, voices, the asset with its framing and voice fields, and an extras object. Each
 * registration pairs a script-side name with a C++ member, for fields as well as accessors. No
 * values are computed or checked here; the block only says what the runtime can reach and under
 * which name.
 */
#include "Game/Battle/Records/FigureBattleRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::CameraFramingSet, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "CameraFramingSet")
{
    // Set on the plain object classes of this file. FigureBattleData goes without it and derives
    // from ScriptableObject instead.
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::CameraFramingSet;
    // The string is the name given to the runtime and the pointer is the C++ member, so the two
    // can differ: "firstIdlePosition" stands for m_FirstIdlePosition. Renaming the member leaves
    // the script name alone, while changing the string changes what the runtime sees.
    c.Field("firstIdlePosition", &CameraFramingSet::m_FirstIdlePosition);
    c.Field("firstIdleRotation", &CameraFramingSet::m_FirstIdleRotation);
    c.Field("firstActionPosition", &CameraFramingSet::m_FirstActionPosition);
    c.Field("firstActionRotation", &CameraFramingSet::m_FirstActionRotation);
    c.Field("secondIdlePosition", &CameraFramingSet::m_SecondIdlePosition);
    c.Field("secondIdleRotation", &CameraFramingSet::m_SecondIdleRotation);
    c.Field("secondActionPosition", &CameraFramingSet::m_SecondActionPosition);
    c.Field("secondActionRotation", &CameraFramingSet::m_SecondActionRotation);
    c.Field("extraVectorA", &CameraFramingSet::m_ExtraVectorA);
    c.Field("extraVectorB", &CameraFramingSet::m_ExtraVectorB);
    c.Field("dropOffset", &CameraFramingSet::m_DropOffset);
    // Every field above has a getter, registered with the "get_" prefix of a script property while
    // the C++ method goes without it.
    c.Method("get_firstIdlePosition", &CameraFramingSet::firstIdlePosition);
    c.Method("get_firstIdleRotation", &CameraFramingSet::firstIdleRotation);
    c.Method("get_firstActionPosition", &CameraFramingSet::firstActionPosition);
    // Only the action positions and rotations of the two sides have setters, four in all. The idle
    // values, the extra vectors and the drop offset are read-only through their accessors, though
    // their fields are still registered.
    c.Method("set_firstActionPosition", &CameraFramingSet::set_firstActionPosition);
    c.Method("get_firstActionRotation", &CameraFramingSet::firstActionRotation);
    c.Method("set_firstActionRotation", &CameraFramingSet::set_firstActionRotation);
    c.Method("get_secondIdlePosition", &CameraFramingSet::secondIdlePosition);
    c.Method("get_secondIdleRotation", &CameraFramingSet::secondIdleRotation);
    c.Method("get_secondActionPosition", &CameraFramingSet::secondActionPosition);
    c.Method("set_secondActionPosition", &CameraFramingSet::set_secondActionPosition);
    c.Method("get_secondActionRotation", &CameraFramingSet::secondActionRotation);
    c.Method("set_secondActionRotation", &CameraFramingSet::set_secondActionRotation);
    c.Method("get_extraVectorA", &CameraFramingSet::extraVectorA);
    c.Method("get_extraVectorB", &CameraFramingSet::extraVectorB);
    c.Method("get_dropOffset", &CameraFramingSet::dropOffset);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigureVoiceTable, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "FigureVoiceTable")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::FigureVoiceTable;
    // Nine fields and nine getters in the same order, with no setter among them. A new kind of
    // voice needs a line in both groups to be reachable in the same two ways.
    c.Field("voiceRefA", &FigureVoiceTable::m_VoiceRefA);
    c.Field("voiceRefB", &FigureVoiceTable::m_VoiceRefB);
    c.Field("hurtVoices", &FigureVoiceTable::m_HurtVoices);
    c.Field("abilityVoices", &FigureVoiceTable::m_AbilityVoices);
    c.Field("defeatVoices", &FigureVoiceTable::m_DefeatVoices);
    c.Field("rewardVoices", &FigureVoiceTable::m_RewardVoices);
    c.Field("victoryVoices", &FigureVoiceTable::m_VictoryVoices);
    c.Field("enteringVoices", &FigureVoiceTable::m_EnteringVoices);
    c.Field("leavingVoices", &FigureVoiceTable::m_LeavingVoices);
    // The getters are bound by method pointer, so a renamed C++ method fails to compile here,
    // whereas a mistyped string would still build.
    c.Method("get_voiceRefA", &FigureVoiceTable::voiceRefA);
    c.Method("get_voiceRefB", &FigureVoiceTable::voiceRefB);
    c.Method("get_hurtVoices", &FigureVoiceTable::hurtVoices);
    c.Method("get_abilityVoices", &FigureVoiceTable::abilityVoices);
    c.Method("get_defeatVoices", &FigureVoiceTable::defeatVoices);
    c.Method("get_rewardVoices", &FigureVoiceTable::rewardVoices);
    c.Method("get_victoryVoices", &FigureVoiceTable::victoryVoices);
    c.Method("get_enteringVoices", &FigureVoiceTable::enteringVoices);
    c.Method("get_leavingVoices", &FigureVoiceTable::leavingVoices);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigureBattleData, NuvroEngine::ScriptableObject, "Game.Battle.dll", "Game.Battle", "FigureBattleData")
{
    using Game::Battle::FigureBattleData;
    // These members are bound directly, without accessors, and carry the same names in C++ as in
    // the script.
    c.Field("framing", &FigureBattleData::framing);
    c.Field("alternateFraming", &FigureBattleData::alternateFraming);
    c.Field("voices", &FigureBattleData::voices);
    c.Field("firstShotPartnerPosition", &FigureBattleData::firstShotPartnerPosition);
    c.Field("secondShotPartnerPosition", &FigureBattleData::secondShotPartnerPosition);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigureEntryExtras, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "FigureEntryExtras")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The constructor is the only member registered. No field is listed, so the runtime is told of
    // no data in this class.
    c.Method("ctor", &Game::Battle::FigureEntryExtras::ctor);
}
