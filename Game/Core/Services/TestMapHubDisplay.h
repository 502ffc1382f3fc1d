#pragma once
// A map hub display that records its calls ("RefreshItems true", ...) and is busy for the
// number of busy questions set; installed while it lives.

#include <string>
#include <vector>

#include "Game/Core/Services/MapHubDisplay.h"

namespace Game::Core
{
class TestMapHubDisplay : public IMapHubDisplay
{
public:
    TestMapHubDisplay() { Install(this); }
    ~TestMapHubDisplay() override { Install(nullptr); }
    TestMapHubDisplay(const TestMapHubDisplay&) = delete;
    TestMapHubDisplay& operator=(const TestMapHubDisplay&) = delete;

    void RefreshItems(bool full) override { calls.push_back(std::string("RefreshItems ") + (full ? "true" : "false")); }
    void RebuildItemObjects(bool full) override { calls.push_back(std::string("RebuildItemObjects ") + (full ? "true" : "false")); }
    void RefreshHub(bool full) override { calls.push_back(std::string("RefreshHub ") + (full ? "true" : "false")); }
    bool IsDisplayBusy() override
    {
        ++busyQuestions;
        if (busyAnswers <= 0)
            return false;
        --busyAnswers;
        return true;
    }
    void ResetDistrictWidget() override { calls.push_back("ResetDistrictWidget"); }

    std::vector<std::string> calls;
    int busyAnswers = 0;
    int busyQuestions = 0;
};
} // namespace Game::Core
