// The battle's information pauses and audio: the battle clock frozen and thawed around a
// pause (never online, where the peer's game runs on), the sounds ducked while an overlay
// is open, the accessory's information pause, and the reaction to the application being
// suspended and resumed.

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
bool IsOnlineSetUp()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// The game's sound player when it is the one installed; the pauses never make one.
Game::Core::SoundPlayer* Sounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}

void HoldChannels(bool held)
{
    Game::Core::SoundPlayer* player = Sounds();
    if (player == nullptr)
        return;
    if (held)
    {
        player->PauseGroup(Game::Core::SoundPlayer::kEffectsGroup);
        player->PauseGroup(Game::Core::SoundPlayer::kVoiceGroup);
    }
    else
    {
        player->ResumeGroup(Game::Core::SoundPlayer::kEffectsGroup);
        player->ResumeGroup(Game::Core::SoundPlayer::kVoiceGroup);
    }
}

void SetMusicChannelVolume(float volume)
{
    if (Game::Core::SoundPlayer* player = Sounds())
        player->SetGroupVolume(Game::Core::SoundPlayer::kMusicGroup, volume);
}
} // namespace

void BattleManager::FreezeClock()
{
    if (IsOnlineSetUp())
        return;
    m_InfoTimeScale = NuvroEngine::Time::timeScale();
    NuvroEngine::Time::set_timeScale(0.0f);
    Tweening::TweenHost::Manager().PauseById(VisualTexts::kSlowMotionTweenId);
    if (Game::Core::SoundPlayer* player = Sounds())
        player->PauseGroup(Game::Core::SoundPlayer::kEffectsGroup);
}

void BattleManager::ThawClock()
{
    if (IsOnlineSetUp())
        return;
    // Without a slow motion to go on, whatever the scale was before, the battle runs at
    // full speed again.
    const int restarted = Tweening::TweenHost::Manager().PlayById(VisualTexts::kSlowMotionTweenId);
    NuvroEngine::Time::set_timeScale(restarted > 0 ? m_InfoTimeScale : 1.0f);
    if (Game::Core::SoundPlayer* player = Sounds())
        player->ResumeGroup(Game::Core::SoundPlayer::kEffectsGroup);
}

void BattleManager::DuckAudio()
{
    SetMusicChannelVolume(kDuckedVolume);
    HoldChannels(true);
    if (m_MusicSource != nullptr)
        m_MusicSource->set_volume(kDuckedVolume);
}

bool BattleManager::RestoreAudioSteps()
{
    // A pending application pause keeps the sound down; the resume puts it back.
    if (Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance(); appManager != nullptr && appManager->IsPaused())
        return false;
    SetMusicChannelVolume(1.0f);
    HoldChannels(false);
    if (m_MusicSource != nullptr)
        m_MusicSource->set_volume(m_MusicVolume);
    return true;
}

void BattleManager::OnHealArmed()
{
    DuckAudio();
    m_OverlayOpen = true;
}

void BattleManager::OnHealDisarmed()
{
    if (RestoreAudioSteps())
        m_OverlayOpen = false;
}

void BattleManager::OpenAccessoryInfo()
{
    if (m_IsInfoOpen || m_OverlayOpen)
        return;
    m_IsInfoOpen = true;
    FreezeClock();
    DuckAudio();
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, kInfoFadeAlpha, kInfoFadeSeconds);
    if (m_FirstGauge != nullptr)
    {
        if (Ref<NuvroEngine::Collider2D> touch = m_FirstGauge->GetTouchCollider(); touch != nullptr)
            touch->set_enabled(false);
        Ref<NuvroEngine::Transform> gauge = m_FirstGauge->transform();
        m_SavedGaugePosition = gauge->position();
        const float faderZ = m_PauseFader != nullptr ? m_PauseFader->transform()->position().z : m_SavedGaugePosition.z;
        gauge->set_position({m_SavedGaugePosition.x, m_SavedGaugePosition.y, faderZ - kInFrontOfFader});
    }
    ListenToFader(true);
    PlayInfoSound();
}

void BattleManager::CloseAccessoryInfo()
{
    NuvroEngine::Debug::Log(System::String::New(kInfoClosedText));
    ListenToFader(false);
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, 0.0f, kInfoFadeSeconds);
    ThawClock();
    if (m_FirstGauge != nullptr)
    {
        if (Ref<NuvroEngine::Collider2D> touch = m_FirstGauge->GetTouchCollider(); touch != nullptr)
            touch->set_enabled(true);
        m_FirstGauge->transform()->set_position(m_SavedGaugePosition);
    }
    RestoreAudio();
    m_IsInfoOpen = false;
}

void BattleManager::ListenToFader(bool listen)
{
    if (m_PauseFader == nullptr || m_PauseFader->TouchArea() == nullptr)
        return;
    Sprite2D::UIItem& area = m_PauseFader->TouchArea()->Item();
    if (m_FaderPressHandler != 0)
    {
        area.OnPress.Remove(m_FaderPressHandler);
        m_FaderPressHandler = 0;
    }
    if (!listen)
        return;
    Ref<BattleManager> self(this);
    m_FaderPressHandler = area.OnPress.Add([self] { self->CloseAccessoryInfo(); });
}

void BattleManager::PlayInfoSound()
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = kInfoSound;
    player->Play(request);
}

void BattleManager::OnAppPauseChanged(bool paused)
{
    const bool online = IsOnlineSetUp();
    if (paused)
    {
        if (!online)
        {
            m_AppPauseTimeScale = NuvroEngine::Time::timeScale();
            NuvroEngine::Time::set_timeScale(0.0f);
            Tweening::TweenHost::Manager().PauseById(VisualTexts::kSlowMotionTweenId);
        }
        if (m_PauseMenu != nullptr)
            m_PauseMenu->gameObject()->SetActive(true);
        DuckAudio();
        return;
    }
    const bool overlay = (m_FirstRoster != nullptr && m_FirstRoster->IsExpanded()) || (m_SecondRoster != nullptr && m_SecondRoster->IsExpanded()) ||
                         (m_HealItemButton != nullptr && m_HealItemButton->IsArmed());
    if (m_IsOver || !overlay)
    {
        SetMusicChannelVolume(1.0f);
        if (m_MusicSource != nullptr)
            m_MusicSource->set_volume(m_MusicVolume);
    }
    // An open overlay keeps the other sounds held and the clock stopped until it closes.
    if (!m_IsOver && (m_IsInfoOpen || overlay))
        return;
    HoldChannels(false);
    if (online)
        return;
    const int restarted = Tweening::TweenHost::Manager().PlayById(VisualTexts::kSlowMotionTweenId);
    NuvroEngine::Time::set_timeScale(restarted > 0 ? m_AppPauseTimeScale : 1.0f);
}
} // namespace Game::Battle
