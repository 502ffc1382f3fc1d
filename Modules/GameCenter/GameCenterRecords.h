#pragma once
// The records of loaded Game Center data as the platform layer hands them to the script
// side, which turns them into its own record types. Texts that the framework left out
// are null (flagged), not empty.

#include <cstdint>
#include <string>

struct GameCenterAchievementRecord
{
    std::string identifier;
    double percentCompleted = 0.0;
    int32_t completed = 0;
    int32_t hidden = 0;
    // Seconds since 1970, truncated.
    int32_t lastReportedDate = 0;
};
