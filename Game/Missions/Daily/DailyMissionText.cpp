/*
 * Turns a daily mission into the localised sentence that describes it. Description picks one of
 * three builders by the mission's kind; the builder casts the loosely typed task, rule or
 * requirement, looks up a sentence by its key and fills the numbered places through Format. If a
 * part is absent or of a type or content the builder does not handle, a fixed fallback text takes
 * the sentence's place. The builders log whatever they return. No state is kept here, so the
 * result depends on the localisation, character catalogue and figure sources at the time of the
 * call.
 */
#include "Game/Missions/Daily/DailyMissionText.h"

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/DailyMissionTemplate.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Missions::Daily::DailyMissionText
{
namespace
{
// Each category's suffix after its localised name.
constexpr const char* kCategorySuffixes[kCategoryCount] = {" figure", " figure", " figure", " figure", " figure", " figure", " figure"};

std::string Localised(const std::string& key)
{
    return Game::Core::LocalizationService::GetText(key);
}

std::string Text(const System::String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}

// Hands the text back after logging it, so a builder can log and return in one statement.
std::string Logged(std::string text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
    return text;
}

// The character's localised name, put into the character phrase.
std::string CharacterPhrase(const std::string& key)
{
    // The key itself serves as the name when no catalogue is installed or it has no such
    // character.
    std::string name = key;
    if (Game::Story::CharacterCatalog* catalog = Game::Story::CharacterCatalog::Installed())
        if (const ScriptRuntime::Ref<Game::Story::CharacterDefinition> character = catalog->FindByKey(key); character.Get() != nullptr)
            name = Localised(Text(character->idText.Get()));
    return Format(Localised(kCharacterPhraseKey), name);
}

template<typename T>
const T* As(const ScriptRuntime::Ref<ScriptRuntime::Object>& object)
{
    // The cast gives null both for an empty reference and for an object of another type, so
    // callers need a single null check. The pointer owns nothing and is valid only while the
    // mission keeps the object.
    return dynamic_cast<const T*>(object.Get());
}
} // namespace

// Fills {0}, {1} and {2} wherever they occur, in that order: "{1} of {0}" with "a" and "b" becomes
// "b of a".
std::string Format(std::string text, const std::string& first, const std::string& second, const std::string& third)
{
    const std::string* parts[] = {&first, &second, &third};
    for (int index = 0; index < 3; ++index)
    {
        const std::string token = "{" + std::to_string(index) + "}";
        // The search goes on behind the inserted part, so a part that contains its own token
        // cannot cause an endless loop.
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + parts[index]->size()))
            text.replace(at, token.size(), *parts[index]);
    }
    return text;
}

std::string CategoryName(int32_t category)
{
    // Guards the index into the suffix table.
    if (category < 0 || category >= kCategoryCount)
        return std::string();
    return Localised(kCategoryPrefix + std::to_string(category)) + kCategorySuffixes[category];
}

std::string CategoryToken(int32_t category)
{
    return "[Type" + std::to_string(category) + "]";
}

std::string ReplaceCategoryTokens(std::string text)
{
    // Lists each category from 0 to 6 once. A token with another number stays in the text as it
    // is.
    for (int32_t category : {3, 5, 0, 1, 4, 6, 2})
    {
        const std::string token = CategoryToken(category);
        const std::string name = CategoryName(category);
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + name.size()))
            text.replace(at, token.size(), name);
    }
    return text;
}

std::string TagName(const std::string& tag, bool plural)
{
    return Localised(kTagPrefix + tag + (plural ? kPluralSuffix : ""));
}

// A kind without a builder gives an empty text, and nothing is logged.
std::string Description(const DailyMission& mission)
{
    switch (mission.Kind)
    {
    case DailyMissionKind::kCharacterBattle:
        return DescribeBattle(mission);
    case DailyMissionKind::kTaggedOpponents:
        return DescribeTaggedOpponents(mission);
    case DailyMissionKind::kFigureDelivery:
        return DescribeDelivery(mission);
    default:
        return std::string();
    }
}

std::string DescribeBattle(const DailyMission& mission)
{
    const auto* task = As<MissionTask>(mission.Task);
    const auto* rule = As<Game::Battle::TeamRequirement>(mission.BattleRule);
    if (task == nullptr || rule == nullptr)
        return Logged(kBattleFallbackText);
    const std::string character = CharacterPhrase(Text(task->opponentKey.Get()));
    // The rule's kind decides how m_Value or m_Key is read: 6 takes the value as a category, 1 the
    // key as a tag, 0 the value as a figure's id.
    switch (rule->m_Kind)
    {
    case 6:
        // A value of 4 becomes "[Type4]" and at once the name of category 4.
        return Logged(Format(Localised(kBattleTeamKey), character, ReplaceCategoryTokens(CategoryToken(rule->m_Value))));
    case 1:
        return Logged(Format(Localised(kBattleTeamKey), character, TagName(Text(rule->m_Key.Get()), false)));
    case 0:
    {
        const ScriptRuntime::Ref<Game::Figures::FigureDefinition> figure = Game::Figures::PlayerDataSources::Current().GetFigure(rule->m_Value);
        // An unknown figure leaves its name empty; the sentence is still built.
        const std::string name = figure.Get() != nullptr ? Localised(Text(figure->DisplayNameKey.Get())) : std::string();
        return Logged(Format(Localised(kBattleFigureKey), character, name));
    }
    default:
        return Logged(kBattleFallbackText);
    }
}

std::string DescribeTaggedOpponents(const DailyMission& mission)
{
    const auto* task = As<MissionTask>(mission.Task);
    if (task == nullptr)
        return Logged(kBattleFallbackText);
    // The plural starts at two: a count of 1 takes the tag's singular name.
    return Logged(Format(Localised(kTaggedKey), std::to_string(task->requiredCount), TagName(Text(task->opponentTag.Get()), task->requiredCount >= 2)));
}

std::string DescribeDelivery(const DailyMission& mission)
{
    const auto* requirement = As<MissionRequirement>(mission.Requirement);
    if (requirement == nullptr || requirement->requirementKind != MissionRequirement::kFigure)
        return Logged(kDeliveryFallbackText);
    const std::string character = CharacterPhrase(Text(mission.CharacterKey.Get()));
    const FigureCriteria* criteria = requirement->figureCriteria.Get();
    std::string phrase;
    // Only the first tag or value is used, and the length is checked before it is read. The tag's
    // plural applies to any count but 1, while a category name has a single form.
    if (criteria != nullptr && criteria->criteriaKind == FigureCriteria::kHasTag && criteria->tags.Get() != nullptr && criteria->tags->Length() > 0)
        phrase = TagName(Text((*criteria->tags)[0].Get()), requirement->requiredCount != 1);
    else if (criteria != nullptr && criteria->criteriaKind == FigureCriteria::kDefinitionValueA && criteria->values.Get() != nullptr && criteria->values->Length() > 0)
        phrase = CategoryName((*criteria->values)[0]);
    else
        return Logged(kDeliveryFallbackText);
    // The places are the count, what to deliver and the character, in this order.
    return Logged(Format(Localised(kDeliveryKey), std::to_string(requirement->requiredCount), phrase, character));
}
} // namespace Game::Missions::Daily::DailyMissionText
