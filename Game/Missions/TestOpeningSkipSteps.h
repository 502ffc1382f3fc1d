#pragma once
// Test support: opening skip steps that install themselves for their lifetime (putting
// back what was installed before), record every call as a line of text
// ("conversations", "tutorial", "figure <id>", "opening?", "finish <id>", "open <id>")
// and answer the opening's unlock from their flag.

#include <string>
#include <vector>

#include "Game/Missions/OpeningSkipButton.h"

namespace Game::Missions
{
class TestOpeningSkipSteps final : public OpeningSkipSteps
{
public:
    TestOpeningSkipSteps() : m_Previous(Installed()) { Install(this); }
    ~TestOpeningSkipSteps() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestOpeningSkipSteps(const TestOpeningSkipSteps&) = delete;
    TestOpeningSkipSteps& operator=(const TestOpeningSkipSteps&) = delete;

    void MarkConversationsPlayed() override { calls.push_back("conversations"); }
    void CompleteTutorialSteps() override { calls.push_back("tutorial"); }
    void GiveStarterFigure(int32_t definitionId) override { calls.push_back("figure " + std::to_string(definitionId)); }
    bool OpeningCompleted() override
    {
        calls.push_back("opening?");
        return openingCompleted;
    }
    void FinishMission(int32_t missionId) override { calls.push_back("finish " + std::to_string(missionId)); }
    void OpenMission(int32_t missionId) override { calls.push_back("open " + std::to_string(missionId)); }

    bool openingCompleted = false;
    std::vector<std::string> calls;

private:
    OpeningSkipSteps* m_Previous;
};
} // namespace Game::Missions
