/*
 * Fills a new settings asset with its default values, answers the lookups that need more than a
 * plain getter, and describes the asset to the inspector and the script runtime. The lookups by
 * figure class share one pattern: a number from 0 to 5 is checked, turned into one of six separate
 * list fields, and a random element is drawn from that list. They differ in how they treat missing
 * data: the sound lookup falls back quietly, while the phrase lookups and the battle entry lookups
 * raise a null-reference exception when their list is missing.
 */
#include "Game/App/GameSettings.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

// Each row is tied to a setting by the field's name without its m_ prefix, so renaming a field
// means changing its row too. A row carries only what its setting needs; unused texts are null and
// unused limits are 0.
const InspectorNote GameSettings::kInspectorNotes[] = {
    {"LongPressSeconds", nullptr, "How long the player must hold a button down for the action to be a Long Press.", 0, 0},
    {"CommunicatorThreshold", "Communicator", nullptr, 0, 0},
    {"DialogueCost", "Costs", nullptr, 0, 0},
    {"MaxPawnCurrency", nullptr, "Maximum amount of currency that can be received when pawning a figure in the tower", 0, 0},
    {"BattleOption", "Battle Specific Settings", nullptr, 0, 0},
    {"BonusDamageFactor", "Bonus Damage Settings", nullptr, 0, 0},
    {"UseActionMeterFormula", "Action Meter Settings", nullptr, 0, 0},
    {"ActionMeterFillRange", nullptr, "The range of seconds it takes to completely fill the Action Meter", 0, 0},
    {"DropChanceA", "Drop Chance Settings", nullptr, 0, 1},
    {"AccessoryChargeFromBatteries", "Accessory/Battery Settings", "The amount of Accessory charge gained from batteries while the Accessory is NOT active", 0, 100},
    {"BatteryChargeModifier", nullptr, "The amount of battery charge gained from using an ability equals: ability Position (0-100) x this modifier", 0, 0},
    {"AccessoryChargeWhileActive", nullptr, "The amount of Accessory charge gained from picking up batteries while the Accessory is active", 0, 0},
    {"BatteryChargeModifierWhileActive", nullptr,
     "The amount of battery charge gained from using an ability equals: ability Position (0-100) x this modifier. This is used only while the Accessory is active.", 0, 0},
    {"ClassPhraseKeys0", "Class Phrases Settings", nullptr, 0, 0},
    {"VersusChance", nullptr, nullptr, 0, 1},
    {"MapEventChance", nullptr, nullptr, 0, 1},
};
// Taken from the array's size, so a new row needs no second edit. The header declares the array
// without a length, so code elsewhere needs this count to walk it.
const int32_t GameSettings::kInspectorNoteCount = static_cast<int32_t>(sizeof(kInspectorNotes) / sizeof(kInspectorNotes[0]));

// The left name is the one other code asks for, the right one the field that answers. The table
// does not drive the getters, which are written by hand in the header, so both must change
// together. For example DropMinActions returns m_MaxBatteries, which is 3 on a new asset.
const SettingAlias GameSettings::kSettingAliases[] = {
    {"AbilityTierCount", "ActionMeterSteps"},
    {"LongPressDuration", "LongPressSeconds"},
    {"BatteryCharge", "AccessoryChargeFromBatteries"},
    {"BatteryChargeActive", "AccessoryChargeWhileActive"},
    {"BatteryPerPosition", "BatteryChargeModifier"},
    {"BatteryPerPositionActive", "BatteryChargeModifierWhileActive"},
    {"DiminishStep", "ActionDelayOffset"},
    {"DiminishFloor", "MinActionDelay"},
    {"DropMinActions", "MaxBatteries"},
    {"DropChance", "BatteryDropChance"},
    {"showTouchTrails", "TouchEffectsEnabled"},
    {"MaxPawnValue", "MaxPawnCurrency"},
    {"DropSettings", "DropBlock"},
    {"PlayersPerRoom", "OnlineCompatibilityNumber"},
    {"HeartbeatInterval", "OnlineTimeoutSeconds"},
};
const int32_t GameSettings::kSettingAliasCount = static_cast<int32_t>(sizeof(kSettingAliases) / sizeof(kSettingAliases[0]));

// Sets the values a new asset starts with. The phrase lists, the phrase key lists and the battle
// entries get no list here, so the lookups on them throw until the asset's data supplies one. The
// sound, voice and penalty lists start empty instead.
void GameSettings::ctor()
{
    m_StarterFlag = false;
    m_DefaultMapSceneName = System::String::New(kDefaultMapSceneName);
    m_LongPressSeconds = 0.5f;
    m_CommunicatorThreshold = 20.0f;
    m_DialogueCost = 50;
    m_FigureViewerCost = 20;
    // The front end's pawn maximum is this value, read through MaxPawnValue; its own default
    // constant serves only when there is no settings asset.
    m_MaxPawnCurrency = 1500;
    m_BattleOption = false;
    m_BattleScaleFactor = 0.25f;
    m_VictoryRewardAmount = 500;
    m_UseComputedStats = false;
    // The battle code reads this value as DiminishStep and the next one as DiminishFloor, so the
    // two belong together when tuning.
    m_ActionDelayOffset = -0.1f;
    m_MinActionDelay = 0.5f;
    m_BattleFeatureEnabled = true;
    m_PresentationOption = false;
    m_ExtraBattleValues = Game::Core::ExtraBattleValues{};
    m_BonusDamageFactor = 0.25f;
    m_BonusDamageMultiplier = 1.5f;
    m_UseActionMeterFormula = true;
    m_ActionMeterOption = false;
    m_ActionMeterSteps = 4;
    m_ActionMeterRange = NuvroEngine::Vector2{0, 0};
    m_ActionMeterFillRange = NuvroEngine::Vector2{0, 0};
    m_DropChanceA = 0.8f;
    m_DropChanceB = 0.4f;
    m_DropChanceC = 0.4f;
    m_AccessoryChargeFromBatteries = 20.0f;
    // By the formula in the inspector note, an ability at position 50 gives 50 x 0.2 = 10 battery
    // charge and one at position 100 gives 20.
    m_BatteryChargeModifier = 0.2f;
    m_AccessoryChargeWhileActive = 20.0f;
    m_BatteryChargeModifierWhileActive = 0.2f;
    m_MaxBatteries = 3;
    m_BatteryDropChance = 0.5f;
    m_AccessoryTuningA = 2.0f;
    m_AccessoryTuningB = 1.0f;
    m_AccessoryTuningC = 0.2f;
    m_AccessoryTuningD = 1.0f;
    m_BattleHelperCount = 2;
    m_BattleSetupCount = 1;
    m_StartingCurrencyA = 1000;
    m_StartingCurrencyB = 0;
    m_VersusChance = 0.5f;
    m_MapEventChance = 0.5f;
    m_MapActionCost = 50;
    m_AbilityBarLimit = 500;
    m_ScreenText0 = System::String::New("");
    m_ScreenText1 = System::String::New("");
    m_ScreenText2 = System::String::New("");
    m_ScreenText3 = System::String::New("");
    m_ScreenText4 = System::String::New("");
    m_ScreenText5 = System::String::New("");
    m_ScreenText6 = System::String::New("");
    m_ScreenText7 = System::String::New("");
    m_TouchEffectsEnabled = false;
    // Also answers get_PlayersPerRoom, so changing this number changes the size of a room as well.
    m_OnlineCompatibilityNumber = 2;
    // Also answers get_HeartbeatInterval, so the two cannot be tuned apart.
    m_OnlineTimeoutSeconds = 3.0f;
    m_RepeatPenaltySteps = ScriptRuntime::New<System::Collections::Generic::List<Ref<Abilities::RepeatPenaltyStep>>>();
    m_GiftLinkFirstValue = System::String::New(kDefaultGiftLinkFirstValue);
    m_GiftLinkSecondValue = System::String::New(kDefaultGiftLinkSecondValue);
    m_ShowBattleTexts = true;
    m_DropBlock = ScriptRuntime::New<Battle::DropSettings>();
    m_DropBlock->ctor();
    m_KnockoutBatteryCount = 0;
    m_SwapEmptiesMeter = false;
    m_OneHealthOpponents = false;
    m_OpeningMeterFill = 0.0f;
    // With an empty list AnnouncerVoice returns none for every index.
    m_AnnouncerVoices = ScriptRuntime::New<System::Collections::Generic::List<Ref<Battle::AnnouncerVoiceSet>>>();
    m_SwipeSounds = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    // A new asset speaks every line, as the map does without settings.
    m_VoiceChance = 1.0f;
    // Zero means that queued map tasks follow each other without a pause.
    m_TaskPause = 0.0f;
    // ClassSounds returns a reference to the field itself, so this assignment stores a separate
    // empty list in each of the six fields.
    for (int32_t figureClass = 0; figureClass < kClassCount; ++figureClass)
        ClassSounds(figureClass) = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
}

// Turns a class number into its sound list field. The number must be 0 to 5 and is not checked
// here, so a caller with an unchecked number has to test it first, as RandomClassSound does. The
// reference allows the caller to replace the list as well as read it.
GameSettings::PhraseList& GameSettings::ClassSounds(int32_t figureClass)
{
    // The position in this array is the class number, so the order must stay as it is: class 2
    // takes the third pointer, m_ClassSounds2. A seventh class would need a new field, a new
    // pointer here and a higher kClassCount.
    PhraseList* lists[] = {&m_ClassSounds0, &m_ClassSounds1, &m_ClassSounds2, &m_ClassSounds3, &m_ClassSounds4, &m_ClassSounds5};
    return *lists[figureClass];
}

// The forgiving lookup of the three: an unknown class, a missing list, an empty list and a null
// element all end in a string object, so the caller never gets null.
Ref<System::String> GameSettings::RandomClassSound(int32_t figureClass)
{
    // Has to come before ClassSounds, which indexes its array with the number as given.
    if (figureClass < 0 || figureClass >= kClassCount)
        return System::String::New("");
    const PhraseList& list = ClassSounds(figureClass);
    // The null test stands first so that Count is not called on a missing list.
    if (list.Get() == nullptr || list->Count() == 0)
        return System::String::New("");
    // Passing Count as the upper end relies on Range leaving that end out: three sounds give the
    // index 0, 1 or 2.
    Ref<System::String> sound = (*list.Get())[NuvroEngine::Random::Range(0, list->Count())];
    return sound.Get() != nullptr ? sound : System::String::New("");
}

// Works as ClassSounds does, with the same unchecked range of 0 to 5, for the lists of
// localization keys. The returned reference may hold null, so callers test it before use.
GameSettings::PhraseKeyList& GameSettings::ClassPhraseKeys(int32_t figureClass)
{
    PhraseKeyList* lists[] = {&m_ClassPhraseKeys0, &m_ClassPhraseKeys1, &m_ClassPhraseKeys2, &m_ClassPhraseKeys3, &m_ClassPhraseKeys4, &m_ClassPhraseKeys5};
    return *lists[figureClass];
}

// The same selection for the plain phrases. A class's phrases and its keys are independent lists,
// so an index drawn from one means nothing in the other.
GameSettings::PhraseList& GameSettings::ClassPhrases(int32_t figureClass)
{
    PhraseList* lists[] = {&m_ClassPhrases0, &m_ClassPhrases1, &m_ClassPhrases2, &m_ClassPhrases3, &m_ClassPhrases4, &m_ClassPhrases5};
    return *lists[figureClass];
}

// Draws a key entry of the class and returns what the localization service finds for its key.
// GetClassPhrase forwards here, so a change to the error handling reaches its callers too.
Ref<System::String> GameSettings::RandomClassPhraseText(int32_t figureClass)
{
    if (figureClass < 0 || figureClass >= kClassCount)
        return System::String::New("");
    PhraseKeyList& list = ClassPhraseKeys(figureClass);
    // A class in range without a list counts as broken data and throws, unlike a class out of
    // range, which returns quietly above.
    if (list.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // An empty list is not caught beforehand: there is no valid index to draw, and the list's own
    // range check raises the exception.
    Ref<ClassPhraseEntry> entry = (*list.Get())[NuvroEngine::Random::Range(0, list->Count())];
    // A null row is an error here, whereas RandomClassSound replaces a null element with its
    // fallback.
    if (entry.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return LocalizationService::GetText(entry->Key, System::String::New(LocalizationService::kFixedTextTable));
}

// Stands between the other two lookups: a missing list throws and an empty one fails in the list's
// range check, but a null or empty phrase in the list is accepted and gives the fallback string.
Ref<System::String> GameSettings::RandomClassPhrase(int32_t figureClass)
{
    if (figureClass < 0 || figureClass >= kClassCount)
        return System::String::New("");
    PhraseList& list = ClassPhrases(figureClass);
    if (list.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<System::String> phrase = (*list.Get())[NuvroEngine::Random::Range(0, list->Count())];
    // The null test must stay first, because the second test calls a method on the phrase.
    if (phrase.Get() == nullptr || phrase->ToUtf8().empty())
        return System::String::New("");
    return phrase;
}

// Walks the list from the front, so with duplicate ids the earlier entry hides the later one: for
// the ids 4, 7, 7 a search for 7 returns the second element.
Ref<BattleEntry> GameSettings::FindBattleEntry(int32_t id)
{
    // A missing list throws, while an unknown id is an ordinary result and returns none, so
    // callers must still test what they get.
    if (m_BattleEntries.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Null rows are skipped, so a gap in the list does not stop the search.
    for (Ref<BattleEntry>& entry : *m_BattleEntries.Get())
        if (entry.Get() != nullptr && entry->Id == id)
            return entry;
    return nullptr;
}

// Does not fall back to DefaultAnnouncerVoice; a caller that wants the default has to ask for it
// when this returns none.
Ref<Battle::AnnouncerVoiceSet> GameSettings::AnnouncerVoice(int32_t index) const
{
    // The list is tested before its Count is read. With two voice sets the indices 0 and 1 pass,
    // and 2 already returns none.
    if (m_AnnouncerVoices.Get() == nullptr || index < 0 || index >= m_AnnouncerVoices->Count())
        return nullptr;
    return (*m_AnnouncerVoices.Get())[index];
}

// Each element has its place in the draw, so an entry listed twice can be drawn through either
// place, and a null row can come back as none.
Ref<BattleEntry> GameSettings::RandomBattleEntry()
{
    if (m_BattleEntries.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Leaves before the draw, because an empty list has no index to pick; the phrase lookups above
    // have no such exit.
    if (m_BattleEntries->Count() == 0)
        return nullptr;
    return (*m_BattleEntries.Get())[NuvroEngine::Random::Range(0, m_BattleEntries->Count())];
}
} // namespace Game::Core

// Binds each registered name to its member. The names are plain strings, so renaming a member in
// C++ leaves the registered name as it was. A new setting needs its field in the header, its
// default in the ctor and its line here.
NUVRO_SCRIPT_CLASS(Game::Core::GameSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "GameSettings")
{
    using Game::Core::GameSettings;
    c.Field("StarterPreset", &GameSettings::m_StarterPreset);
    c.Field("StarterFlag", &GameSettings::m_StarterFlag);
    c.Field("DefaultMapSceneName", &GameSettings::m_DefaultMapSceneName);
    c.Field("LongPressSeconds", &GameSettings::m_LongPressSeconds);
    c.Field("CommunicatorThreshold", &GameSettings::m_CommunicatorThreshold);
    c.Field("DialogueCost", &GameSettings::m_DialogueCost);
    c.Field("FigureViewerCost", &GameSettings::m_FigureViewerCost);
    c.Field("MaxPawnCurrency", &GameSettings::m_MaxPawnCurrency);
    c.Field("BattleOption", &GameSettings::m_BattleOption);
    c.Field("BattleScaleFactor", &GameSettings::m_BattleScaleFactor);
    c.Field("VictoryRewardAmount", &GameSettings::m_VictoryRewardAmount);
    c.Field("UseComputedStats", &GameSettings::m_UseComputedStats);
    c.Field("BattleTeamConfig", &GameSettings::m_BattleTeamConfig);
    c.Field("BattleInterfacePrefab", &GameSettings::m_BattleInterfacePrefab);
    c.Field("ActionDelayOffset", &GameSettings::m_ActionDelayOffset);
    c.Field("MinActionDelay", &GameSettings::m_MinActionDelay);
    c.Field("BattleFeatureEnabled", &GameSettings::m_BattleFeatureEnabled);
    c.Field("PresentationOption", &GameSettings::m_PresentationOption);
    c.Field("AbilityLookupList", &GameSettings::m_AbilityLookupList);
    c.Field("BonusDamageFactor", &GameSettings::m_BonusDamageFactor);
    c.Field("BonusDamageMultiplier", &GameSettings::m_BonusDamageMultiplier);
    c.Field("UseActionMeterFormula", &GameSettings::m_UseActionMeterFormula);
    c.Field("ActionMeterOption", &GameSettings::m_ActionMeterOption);
    c.Field("ActionMeterSteps", &GameSettings::m_ActionMeterSteps);
    c.Field("DropChanceA", &GameSettings::m_DropChanceA);
    c.Field("DropChanceB", &GameSettings::m_DropChanceB);
    c.Field("DropChanceC", &GameSettings::m_DropChanceC);
    // Settings are registered under their field names only; the alias names, such as BatteryCharge
    // for this one, exist as C++ getters and in the alias table.
    c.Field("AccessoryChargeFromBatteries", &GameSettings::m_AccessoryChargeFromBatteries);
    c.Field("BatteryChargeModifier", &GameSettings::m_BatteryChargeModifier);
    c.Field("AccessoryChargeWhileActive", &GameSettings::m_AccessoryChargeWhileActive);
    c.Field("BatteryChargeModifierWhileActive", &GameSettings::m_BatteryChargeModifierWhileActive);
    c.Field("MaxBatteries", &GameSettings::m_MaxBatteries);
    c.Field("BatteryDropChance", &GameSettings::m_BatteryDropChance);
    c.Field("AccessoryTuningA", &GameSettings::m_AccessoryTuningA);
    c.Field("AccessoryTuningB", &GameSettings::m_AccessoryTuningB);
    c.Field("AccessoryTuningC", &GameSettings::m_AccessoryTuningC);
    c.Field("AccessoryTuningD", &GameSettings::m_AccessoryTuningD);
    c.Field("BattleHelperCount", &GameSettings::m_BattleHelperCount);
    c.Field("BattleSetupCount", &GameSettings::m_BattleSetupCount);
    // Keys and phrases are registered in pairs per class, and the digit in the name is the class
    // number that the accessor arrays use as index.
    c.Field("ClassPhraseKeys0", &GameSettings::m_ClassPhraseKeys0);
    c.Field("ClassPhrases0", &GameSettings::m_ClassPhrases0);
    c.Field("ClassPhraseKeys1", &GameSettings::m_ClassPhraseKeys1);
    c.Field("ClassPhrases1", &GameSettings::m_ClassPhrases1);
    c.Field("ClassPhraseKeys2", &GameSettings::m_ClassPhraseKeys2);
    c.Field("ClassPhrases2", &GameSettings::m_ClassPhrases2);
    c.Field("ClassPhraseKeys3", &GameSettings::m_ClassPhraseKeys3);
    c.Field("ClassPhrases3", &GameSettings::m_ClassPhrases3);
    c.Field("ClassPhraseKeys4", &GameSettings::m_ClassPhraseKeys4);
    c.Field("ClassPhrases4", &GameSettings::m_ClassPhrases4);
    c.Field("ClassPhraseKeys5", &GameSettings::m_ClassPhraseKeys5);
    c.Field("ClassPhrases5", &GameSettings::m_ClassPhrases5);
    c.Field("StartingCurrencyA", &GameSettings::m_StartingCurrencyA);
    c.Field("StartingCurrencyB", &GameSettings::m_StartingCurrencyB);
    c.Field("StarterCollection", &GameSettings::m_StarterCollection);
    c.Field("BattleEntries", &GameSettings::m_BattleEntries);
    c.Field("VersusChance", &GameSettings::m_VersusChance);
    c.Field("MapEventChance", &GameSettings::m_MapEventChance);
    c.Field("MapActionCost", &GameSettings::m_MapActionCost);
    c.Field("AbilityBarLimit", &GameSettings::m_AbilityBarLimit);
    c.Field("ScreenText0", &GameSettings::m_ScreenText0);
    c.Field("ScreenText1", &GameSettings::m_ScreenText1);
    c.Field("ScreenText2", &GameSettings::m_ScreenText2);
    c.Field("ScreenText3", &GameSettings::m_ScreenText3);
    c.Field("ScreenText4", &GameSettings::m_ScreenText4);
    c.Field("ScreenText5", &GameSettings::m_ScreenText5);
    c.Field("ScreenText6", &GameSettings::m_ScreenText6);
    c.Field("ScreenText7", &GameSettings::m_ScreenText7);
    c.Field("MapSoundSet", &GameSettings::m_MapSoundSet);
    c.Field("SpareReference", &GameSettings::m_SpareReference);
    c.Field("TouchEffectsEnabled", &GameSettings::m_TouchEffectsEnabled);
    c.Field("OnlineCompatibilityNumber", &GameSettings::m_OnlineCompatibilityNumber);
    c.Field("OnlineTimeoutSeconds", &GameSettings::m_OnlineTimeoutSeconds);
    c.Field("RepeatPenaltySteps", &GameSettings::m_RepeatPenaltySteps);
    c.Field("GiftLinkFirstValue", &GameSettings::m_GiftLinkFirstValue);
    c.Field("GiftLinkSecondValue", &GameSettings::m_GiftLinkSecondValue);
    c.Field("ShowBattleTexts", &GameSettings::m_ShowBattleTexts);
    c.Field("ShowOpponentAccessory", &GameSettings::m_ShowOpponentAccessory);
    c.Field("ClassSounds0", &GameSettings::m_ClassSounds0);
    c.Field("ClassSounds1", &GameSettings::m_ClassSounds1);
    c.Field("ClassSounds2", &GameSettings::m_ClassSounds2);
    c.Field("ClassSounds3", &GameSettings::m_ClassSounds3);
    c.Field("ClassSounds4", &GameSettings::m_ClassSounds4);
    c.Field("ClassSounds5", &GameSettings::m_ClassSounds5);
    c.Field("DropBlock", &GameSettings::m_DropBlock);
    c.Field("KnockoutBatteryCount", &GameSettings::m_KnockoutBatteryCount);
    c.Field("SwapEmptiesMeter", &GameSettings::m_SwapEmptiesMeter);
    c.Field("OneHealthOpponents", &GameSettings::m_OneHealthOpponents);
    c.Field("OpeningMeterFill", &GameSettings::m_OpeningMeterFill);
    c.Field("AnnouncerVoices", &GameSettings::m_AnnouncerVoices);
    c.Field("DefaultAnnouncerVoice", &GameSettings::m_DefaultAnnouncerVoice);
    c.Field("SwipeSounds", &GameSettings::m_SwipeSounds);
    c.Field("VoiceChance", &GameSettings::m_VoiceChance);
    c.Field("TaskPause", &GameSettings::m_TaskPause);
    // The only plain property getter registered as a method; the others can be called from C++
    // alone.
    c.Method("get_TaskPause", &GameSettings::get_TaskPause);
    c.Method("ctor", &GameSettings::ctor);
    // Awake and OnEnable have empty bodies in the header, so calling them by name changes nothing
    // in the asset.
    c.Method("Awake", &GameSettings::Awake);
    c.Method("OnEnable", &GameSettings::OnEnable);
    c.Method("RandomClassPhraseText", &GameSettings::RandomClassPhraseText);
    c.Method("RandomClassPhrase", &GameSettings::RandomClassPhrase);
    c.Method("FindBattleEntry", &GameSettings::FindBattleEntry);
    c.Method("RandomBattleEntry", &GameSettings::RandomBattleEntry);
    c.Method("AnnouncerVoice", &GameSettings::AnnouncerVoice);
}
