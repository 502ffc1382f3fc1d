#pragma once
// Test support: a tutorial step whose parts (one per key) each run until the test lets
// that part end, recording "part <index>" when it starts and "finished" when the step's
// last part has ended; its own start condition is the test's to set.

#include <set>
#include <string>
#include <vector>

#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class TestTutorialStep : public TutorialStep
{
public:
    // A new step asset with the id, the scenes it runs in and one part per key.
    static ScriptRuntime::Ref<TestTutorialStep> Make(const std::string& id, const std::vector<std::string>& scenes, const std::vector<std::string>& partKeys);

    bool CanStart() override { return canStart; }
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override { played.push_back("finished"); }

    bool canStart = true;
    std::vector<std::string> played;
    // The parts allowed to end.
    std::set<int32_t> ended;
};
} // namespace Game::Story
