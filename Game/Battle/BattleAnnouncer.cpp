/*
 * Shows the countdown numbers and the start call of a battle as animator states with a voice line.
 * Each is a coroutine that sets the label, plays its state from the beginning, waits until that
 * state has run through once and then hides the animator's object. The animator, label, voice set
 * and sound player may each be absent, and the step that needs one is then left out.
 */
#include "Game/Battle/BattleAnnouncer.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Battle
{
void BattleAnnouncer::Awake()
{
    Hide();
}

void BattleAnnouncer::Hide()
{
    if (m_Animator != nullptr)
        m_Animator->gameObject()->SetActive(false);
}

void BattleAnnouncer::PlayFromStart(const char* state)
{
    if (m_Animator == nullptr)
        return;
    // The object has to be active before Play, since an animator on an inactive object does not
    // run. Start time 0 restarts the state even if it is already playing.
    m_Animator->gameObject()->SetActive(true);
    m_Animator->Play(System::String::New(state), 0, 0.0f);
}

bool BattleAnnouncer::StateRunning()
{
    // A normalized time of 1 is one full pass, so 0.5 is still running and a looping state counts
    // as finished after its first round. Without an animator this is false, which ends the waiting
    // loops at once.
    return m_Animator != nullptr && m_Animator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f;
}

void BattleAnnouncer::PlayVoice(const ScriptRuntime::Ref<System::String>& line)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = System::String::Utf8Of(line);
    request.group = Game::Core::SoundGroup::VoiceGroup;
    player->Play(request);
}

void BattleAnnouncer::ShowNumber(int32_t number)
{
    // Ends a number still on show, whose routine would otherwise hide the object while the new
    // number is playing.
    StopAllCoroutines();
    StartCoroutine(NumberRoutine(number));
}

void BattleAnnouncer::ShowStart()
{
    StartCoroutine(StartRoutine());
}

ScriptRuntime::IEnumerator BattleAnnouncer::NumberRoutine(int32_t number)
{
    if (m_Label != nullptr)
        m_Label->set_text(System::String::New(std::to_string(number)));
    PlayFromStart(kNumberState);
    if (m_VoiceSet != nullptr)
        PlayVoice(m_VoiceSet->CountdownLine(number));
    while (StateRunning())
        co_yield nullptr;
    Hide();
}

ScriptRuntime::IEnumerator BattleAnnouncer::StartRoutine()
{
    if (m_Label != nullptr)
        m_Label->set_text(System::String::New(Game::Core::LocalizationService::GetText(kStartState)));
    m_Skipped = false;
    PlayFromStart(kStartState);
    // Play takes effect with the animator's next update, so the routine waits a frame before it
    // asks whether the state is running.
    co_yield nullptr;
    if (m_VoiceSet != nullptr)
        PlayVoice(m_VoiceSet->RandomStartLine());
    while (StateRunning())
    {
        // Only the first click counts. It switches to the skip state, and the same loop then waits
        // for that state to end, so a skipped start still finishes through Hide().
        if (!m_Skipped && m_Skippable && NuvroEngine::Input::GetMouseButtonDown(0))
        {
            m_Skipped = true;
            PlayFromStart(kSkipState);
        }
        co_yield nullptr;
    }
    Hide();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleAnnouncer, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleAnnouncer")
{
    using Game::Battle::BattleAnnouncer;
    c.Field("animator", &BattleAnnouncer::m_Animator);
    c.Field("label", &BattleAnnouncer::m_Label);
    c.Field("voiceSet", &BattleAnnouncer::m_VoiceSet);
    c.Field("skipped", &BattleAnnouncer::m_Skipped);
    c.Field("skippable", &BattleAnnouncer::m_Skippable);
    c.Method("ctor", &BattleAnnouncer::ctor);
    c.Method("Awake", &BattleAnnouncer::Awake);
    c.Method("SetVoiceSet", &BattleAnnouncer::SetVoiceSet);
    c.Method("ShowNumber", &BattleAnnouncer::ShowNumber);
    c.Method("ShowStart", &BattleAnnouncer::ShowStart);
    c.Method("get_WasSkipped", &BattleAnnouncer::WasSkipped);
    c.Method("get_Skippable", &BattleAnnouncer::Skippable);
    c.Method("SetSkippable", &BattleAnnouncer::SetSkippable);
}
