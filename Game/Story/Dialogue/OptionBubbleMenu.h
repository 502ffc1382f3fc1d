#pragma once
// A pooled pop-up of three option bubbles and a close button. Only its middle bubble
// acts: it raises Selected with the context the menu was opened with, and it is offered
// only to a player with at least three figures in the team. Every showing starts from the
// layout the menu had when it woke; the close button hands the menu back to the pool.

#include <cstdint>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Story/Dialogue/OptionBubble.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
class OptionBubbleMenu : public NuvroEngine::NovaBehaviour
{
public:
    using SelectedEvent = Game::Core::ScriptEvent<ScriptRuntime::Ref<ScriptRuntime::Object>>;
    using AnchorList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::CameraAnchorComponent>>;

    static constexpr int32_t kSavedPositionCount = 7;
    // The team size from which the middle bubble is offered.
    static constexpr int32_t kTeamNeeded = 3;
    static constexpr const char* kFirstLogText = "dialogue_option_talk";
    static constexpr const char* kSecondLogText = "dialogue_option_battle";
    static constexpr const char* kThirdLogText = "dialogue_option_menu_third";

    void Awake();
    void OnEnable();
    void Start();
    void OnDisable();
    // Points every anchor of the menu at the camera and keeps the context.
    void Init(ScriptRuntime::Ref<NuvroEngine::Camera> camera, ScriptRuntime::Ref<ScriptRuntime::Object> menuContext);
    void add_Selected(const SelectedEvent::Handler& handler) { selected.Add(handler); }
    void remove_Selected(const SelectedEvent::Handler& handler) { selected.Remove(handler); }

    void OnFirstTapped();
    void OnSecondTapped();
    void OnThirdTapped();
    void OnCloseTapped();

    SelectedEvent selected;
    ScriptRuntime::Ref<NuvroEngine::Transform> root;
    ScriptRuntime::Ref<NuvroEngine::Component> firstPart;
    ScriptRuntime::Ref<NuvroEngine::Component> secondPart;
    ScriptRuntime::Ref<OptionBubble> bubbleA;
    ScriptRuntime::Ref<OptionBubble> bubbleB;
    ScriptRuntime::Ref<OptionBubble> bubbleC;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;
    ScriptRuntime::Ref<AnchorList> anchors;
    // Root, the two parts, the three bubbles and the close button, in that order.
    NuvroEngine::Vector3 savedPositions[kSavedPositionCount];
    ScriptRuntime::Ref<ScriptRuntime::Object> context;

private:
    ScriptRuntime::IEnumerator EnableTaps();
    // The seven transforms in the order of the saved positions; null where a part is unset.
    void Transforms(ScriptRuntime::Ref<NuvroEngine::Transform> (&transforms)[kSavedPositionCount]) const;
    static int32_t TeamSize();

    int m_FirstHandler = 0;
    int m_SecondHandler = 0;
    int m_ThirdHandler = 0;
    int m_CloseHandler = 0;
};
void TraverseOptionBubbleMenu(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace Game::Story
