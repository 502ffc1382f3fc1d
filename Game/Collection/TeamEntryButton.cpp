/*
 * Opens or blocks a button according to the bound owner's team and the prepared battle. Setup
 * moves the TeamChanged subscription from the old owner to the new one, evaluates the team, binds
 * the team panel and positions the parts. Team events and item messages both lead to Refresh,
 * which picks EnableEntry or DisableEntry. Those two share the tween in m_Pulse, where a non-null
 * value means it is held and running. Item messages are heard from Awake until OnDestroy, while
 * the click handler is attached only between OnEnable and OnDisable.
 */
#include "Game/Collection/TeamEntryButton.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Collection/TeamRequirementCheck.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::Collection
{
using Game::Battle::BattleSetup;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

void TeamEntryButton::ctor()
{
    // The header gives this field no initial value. With 1, an empty team is blocked even when the
    // battle has no rules.
    m_MinTeamSize = 1;
}

void TeamEntryButton::Setup(Ref<PlayerData> owner, Ref<BattleSetup> setup)
{
    // Returning here also skips the panel and the placing, so binding the same owner afresh needs
    // a null owner in between.
    if (owner.Get() == m_Owner.Get())
        return;
    if (m_Owner != nullptr)
        m_Owner->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamEntryButton::Refresh));
    // The old owner is unsubscribed before this assignment; otherwise its team changes would go on
    // calling Refresh.
    m_Owner = std::move(owner);
    // Stored before Refresh runs, because MeetsRequirements reads the rules from here.
    m_PreparedBattle = std::move(setup);
    if (m_Owner != nullptr)
    {
        m_Owner->add_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamEntryButton::Refresh));
        Refresh();
        if (m_TeamPanel != nullptr)
            m_TeamPanel->Setup(m_Owner, m_PreparedBattle);
    }
    // Also runs after unbinding to null; the look then stays as the last Refresh left it.
    PlaceForScreen();
}

void TeamEntryButton::set_Owner(Ref<PlayerData> value)
{
    // With an unchanged owner Setup drops this set-up, so a new battle alone is not picked up
    // here.
    Setup(std::move(value), Game::Battle::BattleManager::CurrentSetup());
}

void TeamEntryButton::PlaceForScreen()
{
    const float ratio = static_cast<float>(NuvroEngine::Screen::height()) / static_cast<float>(NuvroEngine::Screen::width());
    // The comparison is strict: 1340 by 1000 gives 1.34 and stays wide, while 1341 by 1000 is
    // tall.
    const bool tall = ratio > kTallScreenRatio;
    const NuvroEngine::Vector3 position = tall ? m_TallPosition : m_WidePosition;
    m_PulseTarget->set_localPosition(position);
    // The hit area follows only the vertical position; its horizontal offset becomes 0.
    if (m_HitArea != nullptr)
        m_HitArea->set_offset(NuvroEngine::Vector2{0.0f, position.y});
    if (m_ExtraObject != nullptr)
        m_ExtraObject->transform()->set_localPosition(tall ? m_ExtraTallPosition : m_ExtraWidePosition);
}

int32_t TeamEntryButton::TeamCount() const
{
    // A missing owner or team raises an exception instead of counting as zero, so evaluating needs
    // a bound owner.
    if (m_Owner == nullptr || m_Owner->Team.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Owner->Team->Count();
}

void TeamEntryButton::Refresh()
{
    // Both conditions must hold: with a minimum of 2 and one figure, entry is blocked even if the
    // rules pass.
    if (MeetsRequirements() && TeamCount() >= m_MinTeamSize)
        EnableEntry();
    else
        DisableEntry();
}

bool TeamEntryButton::MeetsRequirements() const
{
    // Without rules there is nothing to check the owner against, so a null owner is accepted up to
    // this point.
    if (m_PreparedBattle == nullptr || m_PreparedBattle->m_Requirements == nullptr)
        return true;
    if (m_Owner == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return TeamRequirementCheck::MeetsAll(m_PreparedBattle, m_Owner->Team);
}

void TeamEntryButton::EnableEntry()
{
    m_ButtonBehaviour->set_enabled(true);
    m_FirstSprite->SetColor(kAllowedColour);
    m_SecondSprite->SetColor(kAllowedColour);
    const int32_t count = TeamCount();
    // Starts at exactly three, and only while no tween is held, so repeated refreshes do not
    // restart the swing. Above three neither branch applies and the pulse stays as it was.
    if (count == kFullTeam && m_Pulse == nullptr)
    {
        Tweening::Vector3Tween pulse = Tweening::Scale(m_PulseTarget, kPulseScale, kPulseSeconds);
        // Loops without end: half a second up to 1.25, then half a second back.
        pulse->SetEase(Tween::Ease::kInOutSine).SetLoops(-1, Tween::LoopType::kYoyo);
        m_Pulse = std::move(pulse);
    }
    else if (count < kFullTeam)
        StopPulse();
}

void TeamEntryButton::DisableEntry()
{
    StopPulse();
    m_ButtonBehaviour->set_enabled(false);
    m_FirstSprite->SetColor(kBlockedColour);
    m_SecondSprite->SetColor(kBlockedColour);
}

void TeamEntryButton::StopPulse()
{
    if (m_Pulse == nullptr)
        return;
    // Killing without completing leaves the scale wherever the swing was, hence the reset to 1
    // below.
    m_Pulse->Kill(false);
    m_Pulse = nullptr;
    m_PulseTarget->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

void TeamEntryButton::OnItemChanged(Ref<BattleItemChanged>)
{
    Refresh();
}

void TeamEntryButton::Awake()
{
    m_HitArea = GetComponent<NuvroEngine::Collider2D>();
    // Despite its name, TryGet registers the listener here; OnDestroy removes it with an action
    // built from the same object and method.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet<BattleItemChanged>(Game::Core::GameAction<BattleItemChanged>(this, &TeamEntryButton::OnItemChanged));
}

void TeamEntryButton::OnEnable()
{
    // Zero means no handler is attached, so enabling twice does not add a second one.
    if (m_Button != nullptr && m_ClickHandler == 0)
        m_ClickHandler = m_Button->OnClick.Add([] { NuvroEngine::Debug::Log(System::String::New(kClickLog)); });
}

void TeamEntryButton::OnDisable()
{
    if (m_Button != nullptr && m_ClickHandler != 0)
        m_Button->OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

// Kills the tween directly instead of through StopPulse, which would also write the target's
// scale.
void TeamEntryButton::OnDestroy()
{
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove<BattleItemChanged>(Game::Core::GameAction<BattleItemChanged>(this, &TeamEntryButton::OnItemChanged));
    if (m_Owner != nullptr)
        m_Owner->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamEntryButton::Refresh));
    m_Owner = nullptr;
    // The pulse writes into the target's scale, which may go with the screen.
    if (m_Pulse != nullptr)
        m_Pulse->Kill(false);
    m_Pulse = nullptr;
}
} // namespace Game::Collection

// The quoted names are the ones scripts use, so they can differ from the C++ ones: get_Owner maps
// to Owner. The raw toolkit pointers, the tween and the click handler id are not registered.
NUVRO_SCRIPT_CLASS(Game::Collection::TeamEntryButton, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TeamEntryButton")
{
    using Game::Collection::TeamEntryButton;
    c.Field("buttonBehaviour", &TeamEntryButton::m_ButtonBehaviour);
    c.Field("pulseTarget", &TeamEntryButton::m_PulseTarget);
    c.Field("teamPanel", &TeamEntryButton::m_TeamPanel);
    c.Field("minTeamSize", &TeamEntryButton::m_MinTeamSize);
    c.Field("widePosition", &TeamEntryButton::m_WidePosition);
    c.Field("tallPosition", &TeamEntryButton::m_TallPosition);
    c.Field("extraObject", &TeamEntryButton::m_ExtraObject);
    c.Field("extraWidePosition", &TeamEntryButton::m_ExtraWidePosition);
    c.Field("extraTallPosition", &TeamEntryButton::m_ExtraTallPosition);
    c.Field("hitArea", &TeamEntryButton::m_HitArea);
    c.Field("owner", &TeamEntryButton::m_Owner);
    c.Field("preparedBattle", &TeamEntryButton::m_PreparedBattle);
    c.Method("ctor", &TeamEntryButton::ctor);
    c.Method("Setup", &TeamEntryButton::Setup);
    c.Method("get_Owner", &TeamEntryButton::Owner);
    c.Method("set_Owner", &TeamEntryButton::set_Owner);
    c.Method("Refresh", &TeamEntryButton::Refresh);
    c.Method("EnableEntry", &TeamEntryButton::EnableEntry);
    c.Method("DisableEntry", &TeamEntryButton::DisableEntry);
    c.Method("MeetsRequirements", &TeamEntryButton::MeetsRequirements);
    c.Method("OnItemChanged", &TeamEntryButton::OnItemChanged);
    c.Method("Awake", &TeamEntryButton::Awake);
    c.Method("OnEnable", &TeamEntryButton::OnEnable);
    c.Method("OnDisable", &TeamEntryButton::OnDisable);
    c.Method("OnDestroy", &TeamEntryButton::OnDestroy);
}
