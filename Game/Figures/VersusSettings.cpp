/*
 * Registers the versus settings, the level row and the level table with the script runtime, tying
 * each script name to the C++ member that holds its value.
 */
#include "Game/Figures/VersusSettings.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Figures::VersusSettings, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "VersusSettings")
{
    using Game::Figures::VersusSettings;
    c.Field("StreakXpPerWin", &VersusSettings::StreakXpPerWin);
    c.Field("StreakCap", &VersusSettings::StreakCap);
    c.Field("LeavePenalty", &VersusSettings::LeavePenalty);
    c.Field("MinRating", &VersusSettings::MinRating);
    c.Field("MaxRating", &VersusSettings::MaxRating);
    c.Field("WinValue", &VersusSettings::WinValue);
    c.Field("WinPoints", &VersusSettings::WinPoints);
    c.Field("HostWinBonus", &VersusSettings::HostWinBonus);
    c.Field("RatingGain", &VersusSettings::RatingGain);
}

// The row is a plain object and not an asset like the other two classes, so it carries the
// serializable flag to be stored as part of the table's list.
NUVRO_SCRIPT_CLASS(Game::Figures::VersusLevelRow, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "VersusLevelRow")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("XpToNext", &Game::Figures::VersusLevelRow::XpToNext);
}

NUVRO_SCRIPT_CLASS(Game::Figures::VersusLevelTable, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "VersusLevelTable")
{
    c.Field("Rows", &Game::Figures::VersusLevelTable::Rows);
}
