#pragma once
// The two lessons of the versus screen's figure picker, each one part that ends only once
// the screen is gone. Both hide the screen's extra widget, shut every card and wait for
// the slot bar's intro. The confirm lesson loops a drag hint from the first card to the
// middle slot until a figure joins the line-up, then points at the line-up panel's
// button. The pair lesson has the player select the second card (adding is off
// meanwhile), tap the first filled entry of the information panel, drag a figure not yet
// in the line-up to a free slot (the filled slot shut), then press the button. Both drive
// the screen's inputs themselves and put their pooled hints and labels on the versus
// overlay; cut short, they leave the inputs and hints as they are.

#include <cstdint>

#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class TeamPickLesson : public TutorialStep
{
public:
    static constexpr const char* kIntroState = "Intro";
    static constexpr float kDragSpeed = 300.0f;
    static constexpr float kDragDelay = 0.25f;
    static constexpr float kSlotDropY = -80.0f;
    static constexpr float kButtonArrowY = 30.0f;
    static constexpr int32_t kArrowDirection = 2;

    bool CanStart() override;
    void OnFinished() override {}

    // The versus screen's figures chosen for the line-up.
    static int32_t LineUpCount();
    static bool LineUpHolds(const ScriptRuntime::Ref<ScriptRuntime::Object>& figure);

    ScriptRuntime::Ref<Game::Online::PvpBattleScreen> Screen;
    ScriptRuntime::Ref<Game::Online::PvpTeamPicker> Picker;
    ScriptRuntime::Ref<NuvroEngine::Animator> IntroAnimator;

protected:
    // Takes the screen's parts, hides its extra widget and waits a frame.
    ScriptRuntime::IEnumerator Open();
    ScriptRuntime::IEnumerator WaitForIntro();
    static void SetCardInput(const ScriptRuntime::Ref<Game::Online::PvpFigureCard>& card, bool enabled);
    static void SetSlotInputs(const ScriptRuntime::Ref<Game::Online::PvpSlotBar>& bar, bool enabled);
    // World points taken to the overlay camera's world through the cards' camera or the
    // engine's main camera.
    NuvroEngine::Vector3 ThroughCards(NuvroEngine::Vector3 world) const;
    NuvroEngine::Vector3 ThroughMainCamera(NuvroEngine::Vector3 world) const;
    // A drag hint from the card to below the slot, at the card's depth.
    ScriptRuntime::Ref<TutorialGestureHint> ShowDragToSlot(const ScriptRuntime::Ref<Game::Online::PvpFigureCard>& card,
                                                            const ScriptRuntime::Ref<Game::Online::PvpSlot>& slot);
    ScriptRuntime::Ref<TutorialGestureHint> ShowArrowAt(NuvroEngine::Vector3 point);
    static ScriptRuntime::Ref<TutorialLabel> ShowLabel(const char* textKey, NuvroEngine::Vector3 point);
    static void Release(const ScriptRuntime::Ref<NuvroEngine::Component>& pooled);
    // The arrow at the line-up panel's button and the wait for its click; then the wait
    // for the screen to go.
    ScriptRuntime::IEnumerator PressButtonAndLeave();
};

class TeamPickConfirmLesson : public TeamPickLesson
{
public:
    static constexpr const char* kPartKey = "TeamPickConfirm";

    void ctor();
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
};

class TeamPickPairLesson : public TeamPickLesson
{
public:
    static constexpr const char* kPartKey = "TeamPickPair";
    static constexpr const char* kSelectLabelKey = "TeamPickSelectLabel";
    static constexpr const char* kEntryLabelKey = "TeamPickEntryLabel";
    static constexpr int32_t kPairStage = 2;

    void ctor();
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
};
} // namespace Game::Story
