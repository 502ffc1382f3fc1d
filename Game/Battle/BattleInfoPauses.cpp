// The battle's information pauses and audio: the battle clock frozen and thawed around a
// pause (never online, where the peer's game runs on), the sounds ducked while an overlay
// is open, the accessory's and the ability's information pauses, and the reaction to the
// application being suspended and resumed.

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Core/Services/ObjectPool.h"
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
// Mode 2 counts as online. Without a setup the battle counts as offline, so its clock may be
// stopped.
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

// Covers effects and voice but not the music, which is lowered through SetMusicChannelVolume
// instead of being held. Does nothing when Sounds() finds no player of the game's own kind.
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

using InfoMarker = Ref<Game::Abilities::AbilityBar>;

// A marker's scale root tweened to a scale; an unscaled tween goes on while the clock is
// stopped.
void ScaleMarker(const InfoMarker& marker, NuvroEngine::Vector3 scale, bool outBack, bool unscaled)
{
    Ref<NuvroEngine::Transform> root = marker->m_ScaleRoot;
    if (root == nullptr)
        return;
    // Both functions hold their own reference to the root, so the tween does not go back through
    // the marker for it.
    std::shared_ptr<Tween::Tweener<Tween::Vector3>> tween = Tweening::TweenHost::Manager().To<Tween::Vector3>(
        [root] {
            const NuvroEngine::Vector3 at = root->localScale();
            return Tween::Vector3{at.x, at.y, at.z};
        },
        [root](Tween::Vector3 at) { root->set_localScale({at.x, at.y, at.z}); }, Tween::Vector3{scale.x, scale.y, scale.z},
        BattleManager::kMarkerTweenSeconds);
    // Out-back easing runs past the target and settles back: a marker growing from 0.75 to 1 is
    // briefly larger than 1.
    if (outBack)
        tween->SetEase(Tween::Ease::kOutBack);
    tween->SetUnscaled(unscaled);
}

// One of a marker's two tinted sprites (its badge, else its icon) tweened to a colour, read
// and written through the marker, under the id given.
void TintMarkerSprite(const InfoMarker& marker, bool badge, NuvroEngine::Color colour, int32_t id, bool outBack, bool unscaled)
{
    if ((badge ? marker->m_Badge : marker->m_Icon) == nullptr)
        return;
    // The sprite is looked up on the marker at each read and write, so the marker has to keep it
    // while the tween runs; the check above covers only the start.
    auto sprite = [marker, badge]() -> Sprite2D::Sprite& { return (badge ? marker->m_Badge : marker->m_Icon)->Sprite(); };
    std::shared_ptr<Tween::Tweener<Tween::Color>> tween = Tweening::TweenHost::Manager().To<Tween::Color>(
        [sprite] {
            const Sprite2D::Color at = sprite().GetColor();
            return Tween::Color{at.r, at.g, at.b, at.a};
        },
        [sprite](Tween::Color at) { sprite().SetColor(Sprite2D::Color{at.r, at.g, at.b, at.a}); },
        Tween::Color{colour.r, colour.g, colour.b, colour.a}, BattleManager::kMarkerTweenSeconds);
    if (outBack)
        tween->SetEase(Tween::Ease::kOutBack);
    tween->SetUnscaled(unscaled);
    // Callers pass a base id plus the marker's index, which gives each marker's badge and icon an
    // id of their own.
    tween->SetId(id);
}

// A marker may have no state behaviour, so null is passed over.
void SetBehaviourEnabled(const Ref<NuvroEngine::Behaviour>& behaviour, bool enabled)
{
    if (behaviour != nullptr)
        behaviour->set_enabled(enabled);
}
} // namespace

// Pairs with ThawClock. A second freeze before the thaw would save 0 as the scale to give back;
// the m_IsInfoOpen check in both openings keeps that from happening.
void BattleManager::FreezeClock()
{
    if (IsOnlineSetUp())
        return;
    // Has to be read before the clock is stopped, or the saved scale would be 0.
    m_InfoTimeScale = NuvroEngine::Time::timeScale();
    NuvroEngine::Time::set_timeScale(0.0f);
    // This tween drives the time scale itself, so left running it would lift the clock off 0
    // during the pause.
    Tweening::TweenHost::Manager().PauseById(VisualTexts::kSlowMotionTweenId);
    if (Game::Core::SoundPlayer* player = Sounds())
        player->PauseGroup(Game::Core::SoundPlayer::kEffectsGroup);
}

// The setup's mode must be the same as at the freeze, since both calls decide by it whether to
// touch the clock.
void BattleManager::ThawClock()
{
    if (IsOnlineSetUp())
        return;
    // Without a slow motion to go on, whatever the scale was before, the battle runs at
    // full speed again.
    const int restarted = Tweening::TweenHost::Manager().PlayById(VisualTexts::kSlowMotionTweenId);
    // With a slow motion held at 0.25 the clock goes back to 0.25 and the tween carries on from
    // there; with a saved 0.5 but no such tween it goes to 1.
    NuvroEngine::Time::set_timeScale(restarted > 0 ? m_InfoTimeScale : 1.0f);
    if (Game::Core::SoundPlayer* player = Sounds())
        player->ResumeGroup(Game::Core::SoundPlayer::kEffectsGroup);
}

// Writes fixed levels and saves nothing, so ducking twice, as when the application is suspended
// during an information pause, loses nothing: the restore takes the source's level from
// m_MusicVolume. Applies online too.
void BattleManager::DuckAudio()
{
    SetMusicChannelVolume(kDuckedVolume);
    HoldChannels(true);
    if (m_MusicSource != nullptr)
        m_MusicSource->set_volume(kDuckedVolume);
}

// Tells whether the sound was put back. On false nothing has changed, and the caller keeps its own
// state as well, as OnHealDisarmed does with m_OverlayOpen.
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

// Leaves the clock running; the flag is what stops both information pauses from opening meanwhile.
void BattleManager::OnHealArmed()
{
    DuckAudio();
    m_OverlayOpen = true;
}

// While an application pause is pending the overlay stays marked open, and a later call can still
// finish the disarming.
void BattleManager::OnHealDisarmed()
{
    if (RestoreAudioSteps())
        m_OverlayOpen = false;
}

// Both information pauses share m_IsInfoOpen, so neither opens over the other. The check also
// protects m_SavedGaugePosition: a second opening would save the lifted position as the one to
// return to.
void BattleManager::OpenAccessoryInfo()
{
    if (m_ActionsLocked || m_IsInfoOpen || m_OverlayOpen)
        return;
    m_IsInfoOpen = true;
    FreezeClock();
    DuckAudio();
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, kInfoFadeAlpha, kInfoFadeSeconds);
    m_AccessoryInfoPanel = Game::Core::ObjectPool::Spawn<Game::Items::AccessoryInfoPanel>(System::String::New(kAccessoryInfoPanelPath),
                                                                                        NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    // Without a panel or a gauge the pause still opens, dimmed and closable, just without the
    // item's details.
    if (m_AccessoryInfoPanel != nullptr && m_FirstGauge != nullptr)
    {
        m_AccessoryInfoPanel->Show(m_FirstGauge->Item());
        Ref<NuvroEngine::Transform> panel = m_AccessoryInfoPanel->transform();
        // The parent comes first: the offset is meant in the gauge's space, and the panel then
        // moves along when the gauge is lifted below.
        panel->SetParent(m_FirstGauge->transform(), true);
        panel->set_localPosition(kAccessoryPanelOffset);
    }
    if (m_FirstGauge != nullptr)
    {
        // The lifted gauge lies in front of the fader, so its own touch area is switched off until
        // the pause closes.
        if (Ref<NuvroEngine::Collider2D> touch = m_FirstGauge->GetTouchCollider(); touch != nullptr)
            touch->set_enabled(false);
        Ref<NuvroEngine::Transform> gauge = m_FirstGauge->transform();
        m_SavedGaugePosition = gauge->position();
        // Smaller z is nearer: a fader at 50 and a distance of 5 put the gauge at 45. Without a
        // fader the gauge moves forward from its own depth.
        const float faderZ = m_PauseFader != nullptr ? m_PauseFader->transform()->position().z : m_SavedGaugePosition.z;
        gauge->set_position({m_SavedGaugePosition.x, m_SavedGaugePosition.y, faderZ - kInFrontOfFader});
    }
    ListenToFader(&BattleManager::CloseAccessoryInfo);
    PlayInfoSound();
}

// Undoes OpenAccessoryInfo and relies on the gauge position saved there, so it belongs to an open
// accessory pause.
void BattleManager::CloseAccessoryInfo()
{
    NuvroEngine::Debug::Log(System::String::New(kInfoClosedText));
    // Taken off first, so that a further press on the fading screen does not close the pause
    // again.
    ListenToFader(nullptr);
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, 0.0f, kInfoFadeSeconds);
    ThawClock();
    if (m_FirstGauge != nullptr)
    {
        if (Ref<NuvroEngine::Collider2D> touch = m_FirstGauge->GetTouchCollider(); touch != nullptr)
            touch->set_enabled(true);
        m_FirstGauge->transform()->set_position(m_SavedGaugePosition);
    }
    if (m_AccessoryInfoPanel != nullptr)
        Game::Core::ObjectPool::Release(m_AccessoryInfoPanel->gameObject());
    // The released panel belongs to the pool again and may be handed out anew, so the reference is
    // dropped.
    m_AccessoryInfoPanel = nullptr;
    RestoreAudio();
    m_IsInfoOpen = false;
}

// Keeps at most one handler on the fader: the old one is removed before a new one is added, and
// null just removes. Without a fader or its touch area nothing is listened to.
void BattleManager::ListenToFader(void (BattleManager::*close)())
{
    if (m_PauseFader == nullptr || m_PauseFader->TouchArea() == nullptr)
        return;
    Sprite2D::UIItem& area = m_PauseFader->TouchArea()->Item();
    // 0 stands for no handler.
    if (m_FaderPressHandler != 0)
    {
        area.OnPress.Remove(m_FaderPressHandler);
        m_FaderPressHandler = 0;
    }
    if (close == nullptr)
        return;
    // The handler keeps its own reference to the manager until it is removed by the id stored
    // here.
    Ref<BattleManager> self(this);
    m_FaderPressHandler = area.OnPress.Add([self, close] { (self.Get()->*close)(); });
}

// Changes the depth alone; x and y stay as they are. Needs m_FirstActions to be set.
void BattleManager::MoveAbilityPanelTo(float z)
{
    const Ref<NuvroEngine::Transform>& panel = m_FirstActions->m_PanelRoot;
    if (panel == nullptr)
        return;
    const NuvroEngine::Vector3 at = panel->position();
    panel->set_position({at.x, at.y, z});
}

// Follows the same steps as the accessory's pause, but lifts side one's whole marker panel and
// turns taps on the markers into a choice of the ability to describe. A null marker opens nothing.
void BattleManager::OpenAbilityInfo(InfoMarker marker)
{
    if (m_ActionsLocked || m_IsInfoOpen || m_OverlayOpen || marker == nullptr)
        return;
    m_IsInfoOpen = true;
    FreezeClock();
    DuckAudio();
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, kInfoFadeAlpha, kInfoFadeSeconds);
    if (m_PauseFader != nullptr)
        MoveAbilityPanelTo(m_PauseFader->transform()->position().z - kInFrontOfFader);
    // With the input off, a tap on a marker picks its information instead of starting the ability.
    m_FirstActions->set_InputEnabled(false);
    const Ref<ActionManager::MarkerList>& markers = m_FirstActions->m_Markers;
    for (int32_t i = 0; markers != nullptr && i < markers->Count(); ++i)
    {
        // A null entry is skipped but still uses up its index, so the tween ids match the markers'
        // places in the list here and at the closing.
        const InfoMarker& each = (*markers.Get())[i];
        if (each == nullptr)
            continue;
        each->add_Tapped(Game::Abilities::AbilityBar::TappedHandler(this, &BattleManager::SelectAbilityInfo));
        // Unscaled, because the clock was stopped above and a scaled tween would stand still until
        // the pause closes.
        ScaleMarker(each, each->m_ReadyScale, true, true);
        TintMarkerSprite(each, true, each->m_InfoColour, kInfoPrimaryTweenId + i, true, true);
        TintMarkerSprite(each, false, each->m_InfoColour, kInfoSecondaryTweenId + i, true, true);
    }
    m_InfoPanel = Game::Core::ObjectPool::Spawn<Game::Abilities::AbilityInfoPanel>(System::String::New(kAbilityInfoPanelPath),
                                                                                  NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    ListenToFader(&BattleManager::CloseAbilityInfo);
    // Needs the panel spawned above, since it fills that panel and hangs it on the marker.
    SelectAbilityInfo(marker);
    PlayInfoSound();
    // Raised last, so listeners find the pause complete.
    m_InfoPauseOpened.Invoke();
}

// Also runs as the markers' tap handler while the pause is open, moving the one panel from marker
// to marker.
void BattleManager::SelectAbilityInfo(InfoMarker marker)
{
    if (marker == nullptr)
        return;
    // The old marker is switched on before the new one is switched off; the other way round,
    // choosing the same marker twice would leave its behaviour on.
    if (m_SelectedInfoMarker != nullptr)
        SetBehaviourEnabled(m_SelectedInfoMarker->m_StateBehaviour, true);
    m_SelectedInfoMarker = marker;
    SetBehaviourEnabled(marker->m_StateBehaviour, false);
    if (m_InfoPanel != nullptr)
    {
        // The stats are passed as a plain object, and as null when side one has no figure.
        m_InfoPanel->Show(marker->Definition(), m_FirstFigure != nullptr ? Ref<ScriptRuntime::Object>(m_FirstFigure->Stats()) : nullptr);
        if (marker->m_ScaleRoot != nullptr)
        {
            Ref<NuvroEngine::Transform> panel = m_InfoPanel->transform();
            // Reparenting keeps the world placement, so position and scale are set afterwards. A
            // local scale of 1 lets the panel grow with the marker's root.
            panel->SetParent(marker->m_ScaleRoot, true);
            panel->set_localPosition(kInfoPanelOffset);
            panel->set_localScale({1.0f, 1.0f, 1.0f});
        }
    }
    PlayInfoSound();
}

// Thaws the clock before starting the markers' tweens, which are scaled ones here, unlike those of
// the opening.
void BattleManager::CloseAbilityInfo()
{
    ListenToFader(nullptr);
    if (m_PauseFader != nullptr)
        m_PauseFader->Fade(nullptr, 0.0f, kInfoFadeSeconds);
    ThawClock();
    // A fixed resting depth, not the one the panel had before the pause.
    MoveAbilityPanelTo(kAbilityPanelRestingZ);
    m_FirstActions->set_InputEnabled(true);
    const Ref<ActionManager::MarkerList>& markers = m_FirstActions->m_Markers;
    for (int32_t i = 0; markers != nullptr && i < markers->Count(); ++i)
    {
        const InfoMarker& each = (*markers.Get())[i];
        if (each == nullptr)
            continue;
        // Built from the same object and method as the handler added at the opening, which is how
        // the two are matched.
        each->remove_Tapped(Game::Abilities::AbilityBar::TappedHandler(this, &BattleManager::SelectAbilityInfo));
        const bool ready = each->IsReady();
        // Ready markers stay at the ready scale the opening gave them; the others shrink back.
        if (!ready)
            ScaleMarker(each, each->m_IdleScale, true, false);
        // Ready markers of a side that takes taps keep the information colour.
        if (m_FirstActions->IsDisabled() || !ready)
        {
            // A disabled side's colour goes before the idle one and covers its ready markers too:
            // with side one disabled both kinds turn to kDisabledColour, otherwise just those not
            // ready turn to their IdleColour.
            const NuvroEngine::Color colour = m_FirstActions->IsDisabled() ? ActionManager::kDisabledColour : each->Colours().IdleColour;
            TintMarkerSprite(each, true, colour, kIdlePrimaryTweenId + i, false, false);
            TintMarkerSprite(each, false, colour, kIdleSecondaryTweenId + i, false, false);
        }
    }
    if (m_SelectedInfoMarker != nullptr)
        SetBehaviourEnabled(m_SelectedInfoMarker->m_StateBehaviour, true);
    m_SelectedInfoMarker = nullptr;
    if (m_InfoPanel != nullptr)
        Game::Core::ObjectPool::Release(m_InfoPanel->gameObject());
    m_InfoPanel = nullptr;
    RestoreAudio();
    m_IsInfoOpen = false;
    // Comes after m_IsInfoOpen is cleared, so a listener sees the pause as closed.
    m_InfoPauseClosed.Invoke();
}

// Goes through the interface, so it works with whichever player is installed, unlike the ducking,
// which needs the game's own.
void BattleManager::PlayInfoSound()
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = kInfoSound;
    player->Play(request);
}

// Suspending stops the clock (offline) and ducks the sound; resuming gives back music, other
// channels and clock in steps, each held back by what is still open.
void BattleManager::OnAppPauseChanged(bool paused)
{
    const bool online = IsOnlineSetUp();
    if (paused)
    {
        if (!online)
        {
            // Kept apart from m_InfoTimeScale: during an information pause the scale read here is
            // already 0, and a shared field would lose the scale that pause has to give back.
            m_AppPauseTimeScale = NuvroEngine::Time::timeScale();
            NuvroEngine::Time::set_timeScale(0.0f);
            Tweening::TweenHost::Manager().PauseById(VisualTexts::kSlowMotionTweenId);
        }
        if (m_PauseMenu != nullptr)
            m_PauseMenu->gameObject()->SetActive(true);
        DuckAudio();
        return;
    }
    // An information pause is not counted here, so its music returns on resume while its other
    // sounds and the clock stay held.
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
    // Reached with nothing open, or after the battle's end whatever is open.
    HoldChannels(false);
    if (online)
        return;
    const int restarted = Tweening::TweenHost::Manager().PlayById(VisualTexts::kSlowMotionTweenId);
    // The same rule as in ThawClock, with the scale saved at the suspension: the slow motion's
    // scale if one goes on, else full speed.
    NuvroEngine::Time::set_timeScale(restarted > 0 ? m_AppPauseTimeScale : 1.0f);
}
} // namespace Game::Battle
