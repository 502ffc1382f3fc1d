/*
 * Builds step assets in code and runs their parts as coroutines that the test releases one by one,
 * by index.
 */
#include "Game/Story/Tutorial/TestTutorialStep.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"


namespace Game::Story
{
ScriptRuntime::Ref<TestTutorialStep> TestTutorialStep::Make(const std::string& id, const std::vector<std::string>& scenes, const std::vector<std::string>& partKeys)
{
    ScriptRuntime::Ref<TestTutorialStep> step = NuvroEngine::ScriptableObject::CreateInstance<TestTutorialStep>();
    step->Id = System::String::New(id);
    step->set_name(System::String::New(id));
    for (const std::string& scene : scenes)
        step->Scenes->Add(System::String::New(scene));
    // Parts is replaced by a new array sized to the keys, whereas Scenes is filled in place and so
    // must already exist on a newly created step. No keys give an empty array.
    step->Parts = ScriptRuntime::NewArray<ScriptRuntime::Ref<TutorialStepPart>>(static_cast<int64_t>(partKeys.size()));
    for (size_t i = 0; i < partKeys.size(); ++i)
        (*step->Parts)[static_cast<int64_t>(i)] = ScriptRuntime::New<TutorialStepPart>(System::String::New(partKeys[i]));
    return step;
}

ScriptRuntime::IEnumerator TestTutorialStep::RunPart(int32_t index)
{
    played.push_back("part " + std::to_string(index));
    // Checked before the first yield: with ended holding only 0, part 0 finishes without waiting a
    // frame while part 1 keeps yielding.
    while (ended.count(index) == 0)
        co_yield nullptr;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TestTutorialStep, Game::Story::TutorialStep, "ScriptLoop.Tests.dll", "Game.Story.Tests", "TestTutorialStep")
{
    using Game::Story::TestTutorialStep;
    c.Method("CanStart", &TestTutorialStep::CanStart).Virtual();
    c.Method("RunPart", &TestTutorialStep::RunPart).Virtual();
    c.Method("OnFinished", &TestTutorialStep::OnFinished).Virtual();
}
