#pragma once
// A tutorial step with one part for a player who owns a figure of value 10 or more: from
// the map (when started there) into the loadout hub, into that figure's detail panel, to
// its first card and to the third entry of its ability drag, ending when the player starts
// a drag there, whether or not it lands.

#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class LoadoutAbilityLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "LoadoutAbilityLesson";
    static constexpr int32_t kFigureValue = 10;
    static constexpr float kHomeSettleSeconds = 0.5f;
    static constexpr int32_t kTargetEntry = 2;
    static constexpr float kPointerScale = 0.75f;
    static constexpr const char* kFigureText = "Loadout ability lesson: figure ";

    void ctor();
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    NuvroEngine::Vector3 HubButtonOffset;
    NuvroEngine::Vector3 FigureOffset;
};
} // namespace Game::Story
