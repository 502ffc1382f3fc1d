#pragma once
// The countdown numbers and the start banner at the end of the battle's intro, with the
// announcer's voice lines. A new number replaces whatever plays; the banner plays beside
// a number that has not finished, and a tap may skip it.

#include <cstdint>

#include "Game/Battle/Tuning/AnnouncerVoiceSet.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class BattleAnnouncer : public NuvroEngine::NovaBehaviour
{
public:
    // The animator's states; the start state's name is also the banner's text key.
    static constexpr const char* kNumberState = "AnnounceNumber";
    static constexpr const char* kStartState = "BattleStart";
    static constexpr const char* kSkipState = "BattleStartSkip";

    void ctor() { m_Skippable = true; }
    void Awake();

    void SetVoiceSet(ScriptRuntime::Ref<AnnouncerVoiceSet> voiceSet) { m_VoiceSet = std::move(voiceSet); }
    const ScriptRuntime::Ref<AnnouncerVoiceSet>& VoiceSet() const { return m_VoiceSet; }
    // Stops every running routine of the announcer, then shows the number.
    void ShowNumber(int32_t number);
    // Shows the banner; a running routine goes on.
    void ShowStart();
    bool WasSkipped() const { return m_Skipped; }
    bool Skippable() const { return m_Skippable; }
    void SetSkippable(bool skippable) { m_Skippable = skippable; }

    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    ScriptRuntime::Ref<RichText::RichTextBase> m_Label;
    ScriptRuntime::Ref<AnnouncerVoiceSet> m_VoiceSet;
    bool m_Skipped;
    bool m_Skippable;

private:
    ScriptRuntime::IEnumerator NumberRoutine(int32_t number);
    ScriptRuntime::IEnumerator StartRoutine();
    void PlayFromStart(const char* state);
    bool StateRunning();
    void Hide();
    static void PlayVoice(const ScriptRuntime::Ref<System::String>& line);
};
} // namespace Game::Battle
