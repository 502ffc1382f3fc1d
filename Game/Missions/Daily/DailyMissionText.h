#pragma once
// The texts of a daily mission: its description by kind, built from localised templates
// and names (a character's name, a tag's singular or plural name, a figure category's
// name), and the category names that replace the category tokens of a text.

#include <cstdint>
#include <string>

#include "Game/Missions/MissionRecords.h"

namespace Game::Missions::Daily
{
namespace DailyMissionText
{
constexpr int32_t kCategoryCount = 7;
// Localisation keys of the three description templates ({0}, {1}, {2} take the parts).
constexpr const char* kBattleTeamKey = "DailyMission_BattleTeam";
constexpr const char* kBattleFigureKey = "DailyMission_BattleFigure";
constexpr const char* kTaggedKey = "DailyMission_DefeatTagged";
constexpr const char* kDeliveryKey = "DailyMission_Deliver";
constexpr const char* kCharacterPhraseKey = "DailyMission_Character";
// The texts a mission without a describable rule or criteria shows.
constexpr const char* kBattleFallbackText = "Win a battle";
constexpr const char* kDeliveryFallbackText = "Collect figures";
// A tag's names: "Tag_<key>" singular and "Tag_<key>_Plural".
constexpr const char* kTagPrefix = "Tag_";
constexpr const char* kPluralSuffix = "_Plural";
constexpr const char* kCategoryPrefix = "FigureCategory_";

// The localised name of a category 0 to 6 followed by its suffix; "" for any other.
std::string CategoryName(int32_t category);
// The token a category stands for in a text ("[Type0]" ... "[Type6]").
std::string CategoryToken(int32_t category);
// The text with the tokens of categories 3, 5, 0, 1, 4, 6 and 2 replaced, in that order.
std::string ReplaceCategoryTokens(std::string text);
std::string TagName(const std::string& tag, bool plural);
// By kind: the battle, tagged-opponent and delivery descriptions; "" for another kind.
// Each is written to the log.
std::string Description(const DailyMission& mission);
std::string DescribeBattle(const DailyMission& mission);
std::string DescribeTaggedOpponents(const DailyMission& mission);
std::string DescribeDelivery(const DailyMission& mission);
// The template with "{0}", "{1}" and "{2}" replaced by the parts.
std::string Format(std::string text, const std::string& first, const std::string& second = std::string(), const std::string& third = std::string());
} // namespace DailyMissionText
} // namespace Game::Missions::Daily
