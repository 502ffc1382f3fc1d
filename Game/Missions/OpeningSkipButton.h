#pragma once
// The button that lets the player skip the opening: its click marks the story's
// conversations and the opening's tutorial steps done, gives the player the starter
// figures, raises the skip request on a save that never finished the opening, finishes
// the first mission and opens the district's first one. The opening sequence reads and
// clears the request (and then runs only its hand-over); the title's start of play clears
// it. What lies above the missions (the story, the player's data, the figure catalogue)
// is reached through the installed skip steps; with none installed a click only logs.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class OpeningSkipSteps
{
public:
    virtual ~OpeningSkipSteps() = default;
    // Every conversation of the story played (saved and announced), when its manager lives.
    virtual void MarkConversationsPlayed() = 0;
    // The tutorial's steps done, all but the one it keeps, when its manager lives.
    virtual void CompleteTutorialSteps() = 0;
    // A figure of the definition given and put in the team, unless the catalogue lacks it
    // or the player owns one of it already.
    virtual void GiveStarterFigure(int32_t definitionId) = 0;
    virtual bool OpeningCompleted() = 0;
    // The mission finished at once, unsaved (its follow-up starts), and the mission's entry
    // made when missing.
    virtual void FinishMission(int32_t missionId) = 0;
    virtual void OpenMission(int32_t missionId) = 0;

    static OpeningSkipSteps* Installed();
    // Installs the steps (null removes them); the caller keeps ownership.
    static void Install(OpeningSkipSteps* steps);
};

class OpeningSkipButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kSkipLog = "OpeningSkipButton: the opening is skipped";
    static constexpr int32_t kStarterFigureIds[] = {0, 85, 78, 8, 90, 26};
    static constexpr int32_t kFinishedMission = 4;
    static constexpr int32_t kOpenedMission = 101;

    static bool get_skipRequested();
    static void set_skipRequested(bool requested);
    static void ResetStatics() { set_skipRequested(false); }

    // Listens to the button's clicks (until the behaviour goes).
    void Start();
    void OnDestroy();
    void Skip();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;

private:
    int m_ClickHandler = 0;
};
} // namespace Game::Missions
