#pragma once
// Two tutorial steps of the loadout hub, each with one part, that show their texts with
// the tutorial pointer. The gift lesson leads a player with a figure of value 5 or more
// from the map (when started there) into the hub, through the figure detail panel into
// the display panel, gives the catalog's figure 0 and has the player select and place it.
// The slot lesson, started in the hub on its home or detail panel, points at the figure
// anchor (home only), the detail panel's second button, the first slot of the extra
// panel's current board row and its focus control.

#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class HubGiftPointerLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "HubGiftPointerLesson";
    static constexpr const char* kMapKey = kTutorialSheetKeys[0];
    static constexpr int32_t kFigureValue = 5;
    static constexpr int32_t kMarkerArrowDirection = 0;
    static constexpr NuvroEngine::Vector3 kMarkerArrowOffset{0.0f, -15.0f, 0.0f};
    static constexpr const char* kHintPath = "Tutorial/TutorialGestureHint";
    static constexpr const char* kFigureClickedText = "Hub gift lesson: the figure anchor was pressed";
    static constexpr const char* kShowArrowText = "Hub gift lesson: arrow shown";
    static constexpr const char* kHideArrowText = "Hub gift lesson: arrow hidden";

    void ctor();
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    void ShowArrowAt(ScriptRuntime::Ref<NuvroEngine::Transform> target, int32_t direction, float dx, float dy, float dz);
    void HideArrow();

    NuvroEngine::Vector3 MapOffset;
    NuvroEngine::Vector3 HubOffset;
    NuvroEngine::Vector3 DisplayOffset;
    ScriptRuntime::Ref<TutorialGestureHint> ArrowHint;
};

class HubSlotPointerLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "HubSlotPointerLesson";
    static constexpr int32_t kFigureValue = 5;

    void ctor();
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    NuvroEngine::Vector3 HubOffset;
};
} // namespace Game::Story
