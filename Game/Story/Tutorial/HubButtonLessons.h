#pragma once
// The two lessons at the head-up display's hub button on the district map, the step
// counterparts of the hub-button scene and caption hints with the same texts. Both freeze
// the map, place the pointer beside the button and give the map back at their end. The
// pointer lesson points at the button and waits for its press; the guide lesson shows the
// first caption, then points a player who owns a figure of value 5 at the button, while
// any other player taps through the remaining two captions. The button cannot be pressed
// while a text appears. A lesson stopped with the map frozen gives the app its active
// state back, which outlives the scene.

#include <cstdint>

#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class HubButtonMapLesson : public TutorialStep
{
public:
    // The map takes a lesson now.
    bool CanStart() override;
    void OnFinished() override {}
    void OnCancelled() override;

    // Added to the hub button's position before the pointer is placed.
    NuvroEngine::Vector3 PointerOffset;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    bool m_MapLocked;

protected:
    // The map lock and the pointer beside the hub button; the pointer's position.
    NuvroEngine::Vector3 LockAndPlace();
    void Unlock();
    void SetButtonOn(bool on);
};

class HubButtonPointerLesson : public HubButtonMapLesson
{
public:
    static constexpr const char* kPartKey = "HubButtonPointer";

    void ctor();
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
};

class HubButtonGuideLesson : public HubButtonMapLesson
{
public:
    static constexpr const char* kPartKey = "HubButtonGuide";

    void ctor();
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
};
} // namespace Game::Story
