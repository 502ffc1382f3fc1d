#pragma once
// The first battle's four lessons as the four parts of one step, each under the part key
// of its stand-alone lesson, so that a part either form finished counts for both: the
// way from the map into the hub and a first item, the versus screen's item picker, the
// special-move meter and the special-move tap. The step may always start; each part waits
// for its own situation, testing once per frame, and a part whose situation never comes
// keeps the step in it. Each part runs as a coroutine of its own on the tutorial manager;
// the step keeps its handle, so cancelling the step stops the part too.

#include <cstdint>

#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class FirstBattleLessons : public TutorialStep
{
public:
    static constexpr int32_t kPartCount = 4;
    static constexpr const char* kPartText = "FirstBattleLessons: part {0}";
    static constexpr const char* kBadPartText = "{0}: no part {1}";
    static constexpr const char* kFinishedText = "FirstBattleLessons: every part is done";
    static constexpr const char* kMeterText = "FirstBattleLessons: waiting for the special-move panel";
    static constexpr const char* kTapText = "FirstBattleLessons: waiting for a full special move";
    static constexpr const char* kTapReadyText = "FirstBattleLessons: the special move is full";

    void ctor();
    bool CanStart() override { return true; }
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override;
    void OnCancelled() override;

    ScriptRuntime::IEnumerator MapToHubPart();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator PvpItemPart();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator SpecialMeterPart();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator SpecialTapPart();

    NuvroEngine::Vector3 HubButtonOffset;
    NuvroEngine::Vector3 GateOffset;
    // Kept in the asset; nothing reads them.
    NuvroEngine::Vector3 UnusedA;
    NuvroEngine::Vector3 UnusedB;
    // The running part's coroutine on the tutorial manager.
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_PartRoutine;
};
} // namespace Game::Story
