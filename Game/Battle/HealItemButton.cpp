/*
 * Runs a button that holds a stock of heal items and slides in while there is stock. OnPress
 * starts a gesture, Update moves the drag icon, and OnRelease decides: a drag goes to DropAt,
 * which looks for a target under the point, and a tap arms or disarms the button. Arming can stop
 * the side's input and the battle's time; Disarm undoes both, so using an item calls it too. Stock
 * changes go through ChangeStock, which also shows or hides the button. Separately, it counts
 * ability stacks per figure and starts or renews their status effects.
 */
#include "Game/Battle/HealItemButton.h"

#include <cmath>

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Battle
{
namespace
{
// Shared by every button. Both start null, and each is tested before its call, so without hooks
// stacks are counted but no effect is made or renewed.
HealItemButton::StackEffectHooks s_StackEffectHooks{nullptr, nullptr};

// With no battle setup the answer is no, so arming then stops time.
bool HealIsOnlineBattle()
{
    ScriptRuntime::Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

ScriptRuntime::Ref<ActionManager> FirstActions()
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr ? battle->FirstSideActions() : nullptr;
}

void SlideTo(HealItemButton& button, float x, Tween::Ease ease)
{
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = button.transform();
    // A slide still running is ended first; otherwise a quick Show and Hide would leave two tweens
    // driving the same axis.
    Tweening::TweenHost::Manager().Kill(transform.Get());
    Tweening::MoveAxis(transform, Tweening::Axis::kX, x, HealItemButton::kSlideSeconds, true)->SetEase(ease);
}

void PlayButtonSound(const char* name)
{
    if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance(); player != nullptr)
    {
        Core::SoundPlayRequest request;
        request.name = name;
        player->Play(request);
    }
}

void TintIcon(HealItemButton& button, NuvroEngine::Color colour)
{
    button.m_IconTint = colour;
    if (button.m_IconSprite != nullptr)
        button.m_IconSprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
}
} // namespace

// Places the button at its hidden x at once, without a tween; y and z stay as they were. Show
// later slides in from here.
void HealItemButton::Awake()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> place = transform();
    NuvroEngine::Vector3 local = place->localPosition();
    local.x = kHiddenX;
    place->set_localPosition(local);
}

void HealItemButton::Show()
{
    if (m_Shown)
        return;
    // Set when the slide starts, not when it ends, so a Hide during the slide still takes effect.
    m_Shown = true;
    SlideTo(*this, kShownX, Tween::Ease::kOutBack);
}

void HealItemButton::Hide()
{
    if (!m_Shown)
        return;
    m_Shown = false;
    SlideTo(*this, kHiddenX, Tween::Ease::kInBack);
}

void HealItemButton::ShowForCount(int32_t count)
{
    if (count >= 1)
        Show();
    else
        Hide();
}

void HealItemButton::ChangeStock(int32_t delta)
{
    // The sum is taken in 64 bits and held within 0 and INT32_MAX: a stock of 1 changed by -3
    // gives 0 and hides the button.
    const int64_t changed = static_cast<int64_t>(m_Count) + delta;
    m_Count = changed < 0 ? 0 : (changed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(changed));
    ShowForCount(m_Count);
}

void HealItemButton::OnPress(NuvroEngine::Vector3 worldPoint)
{
    m_DragStart = worldPoint;
    m_Dragging = true;
}

void HealItemButton::Update()
{
    if (!m_Dragging)
        return;
    ScriptRuntime::Ref<Core::GameCamera> camera = Core::GameCamera::Instance();
    if (camera == nullptr)
        return;
    const NuvroEngine::Vector3 pointer = NuvroEngine::Input::mousePosition();
    DragTo(camera->ScreenToWorld(pointer.x, pointer.y, 0.0f));
}

void HealItemButton::DragTo(NuvroEngine::Vector3 worldPoint)
{
    if (!m_Dragging || m_DragIcon == nullptr)
        return;
    const float dx = worldPoint.x - m_DragStart.x;
    const float dy = worldPoint.y - m_DragStart.y;
    const float dz = worldPoint.z - m_DragStart.z;
    // Strictly more than the threshold shows the icon. After that it follows the pointer even back
    // inside the threshold, because the next test asks for the icon's state, not the distance.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > kDragThreshold)
        m_DragIcon->SetActive(true);
    if (m_DragIcon->activeSelf())
        m_DragIcon->transform()->set_position(worldPoint);
}

void HealItemButton::OnRelease(NuvroEngine::Vector3 worldPoint)
{
    if (!m_Dragging)
        return;
    // The release point is where the finger last was: a move past the threshold there is
    // a drag even when no frame followed it.
    DragTo(worldPoint);
    // Cleared after DragTo, which does nothing unless a drag is open.
    m_Dragging = false;
    const float dx = worldPoint.x - m_DragStart.x;
    const float dy = worldPoint.y - m_DragStart.y;
    const float dz = worldPoint.z - m_DragStart.z;
    // Measured again here so that a button without a drag icon can still tell a drag from a tap.
    bool dragged = std::sqrt(dx * dx + dy * dy + dz * dz) > kDragThreshold;
    if (m_DragIcon != nullptr)
    {
        // A visible icon means the threshold was passed earlier, so a pointer brought back to its
        // start still counts as a drag. This must be read before the icon is hidden.
        dragged = dragged || m_DragIcon->activeSelf();
        m_DragIcon->SetActive(false);
        if (m_DragIconParent != nullptr)
            m_DragIcon->transform()->SetParent(m_DragIconParent, true);
    }
    if (dragged)
    {
        DropAt(worldPoint);
        Disarm();
        return;
    }
    Tap();
}

void HealItemButton::DropAt(NuvroEngine::Vector3 worldPoint)
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    // The first side's accessory gauge takes drops too: its collider must be on to be hit.
    if (battle != nullptr && battle->m_FirstGauge != nullptr)
        if (ScriptRuntime::Ref<NuvroEngine::Collider2D> gaugeCollider = battle->m_FirstGauge->GetComponent<NuvroEngine::Collider2D>(); gaugeCollider != nullptr)
            gaugeCollider->set_enabled(true);
    ScriptRuntime::Ref<Game::Figures::FigureStats> first;
    if (battle != nullptr && battle->FirstFigure() != nullptr)
        first = battle->FirstFigure()->Stats();
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Collider2D>>> hits =
        NuvroEngine::Physics2D::OverlapPointAll(NuvroEngine::Vector2{worldPoint.x, worldPoint.y});
    if (hits == nullptr)
        return;
    for (const ScriptRuntime::Ref<NuvroEngine::Collider2D>& hit : *hits.Get())
    {
        if (hit == nullptr)
            continue;
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = hit->gameObject();
        ScriptRuntime::Ref<RosterCard> card = object->GetComponentInParent<RosterCard>();
        // Cards match by the identity of the stats record, not by equal values. The null test on
        // first keeps a card without stats from matching a missing figure.
        if (card != nullptr && first != nullptr && card->Stats().Get() == first.Get())
            UseOnFigure();
        if (object->GetComponent<HealItemDropTarget>() != nullptr)
            UseOnSecondTarget();
    }
}

void HealItemButton::Tap()
{
    if (m_Armed || m_Count <= 0)
    {
        Disarm();
        return;
    }
    NuvroEngine::Debug::Log(System::String::New(kArmText));
    // Set before the event below, so listeners find the button already armed.
    m_Armed = true;
    if (m_PausesBattle)
    {
        if (ScriptRuntime::Ref<ActionManager> first = FirstActions(); first != nullptr)
            first->Disable(true);
        // Online play never stops time; only the side's input stops.
        if (!HealIsOnlineBattle())
            NuvroEngine::Time::set_timeScale(0.0f);
    }
    m_ArmedEvent.Invoke();
}

void HealItemButton::Disarm()
{
    // The guard lets any path call this without asking first, and keeps an unarmed button from
    // resetting the time scale or re-enabling input.
    if (!m_Armed)
        return;
    NuvroEngine::Debug::Log(System::String::New(kDisarmText));
    m_Armed = false;
    if (m_PausesBattle)
    {
        if (!HealIsOnlineBattle())
            NuvroEngine::Time::set_timeScale(1.0f);
        if (ScriptRuntime::Ref<ActionManager> first = FirstActions(); first != nullptr)
            first->Enable();
    }
    m_Disarmed.Invoke();
}

int32_t HealItemButton::HealAmount(int32_t maximumHealth, int32_t minimumAmount, float healFraction)
{
    // The share is taken in single precision, so 0.1 of 420 is 42, not 43.
    const float share = std::ceil(healFraction * static_cast<float>(maximumHealth));
    // Written as a negated test, so a share that is no number also gives the minimum. With 42 from
    // the share, a minimum of 50 wins and a minimum of 20 does not.
    if (!(share > static_cast<float>(minimumAmount)))
        return minimumAmount;
    // 2147483520 is the largest float below 2 to the power 31; converting anything from that power
    // up to int32_t would be undefined.
    return share >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(share);
}

void HealItemButton::UseOnFigure()
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    ScriptRuntime::Ref<ActionManager> first = FirstActions();
    ScriptRuntime::Ref<Game::Figures::FigureStats> record;
    if (first != nullptr && first->Figure() != nullptr)
        record = first->Figure()->Stats();
    // Nothing is spent outside a running battle or on a figure with no health left; the button is
    // only disarmed.
    if (battle == nullptr || !battle->IsInProgress() || record == nullptr || record->Health() <= 0)
    {
        Disarm();
        return;
    }
    BattleTuning& tuning = BattleTuning::Current();
    const int32_t maximum = record->ComputeTotal();
    const int64_t healed = static_cast<int64_t>(record->CurrentHealth) + HealAmount(maximum, tuning.HealMinimumAmount(), tuning.HealFraction());
    // Held at the maximum: 400 of 420 healed by 42 is 442, stored as 420. The 64-bit sum keeps the
    // addition from overflowing.
    record->CurrentHealth = static_cast<int32_t>(healed > maximum ? maximum : healed);
    PlayButtonSound(kHealSound);
    ChangeStock(-1);
    Disarm();
}

void HealItemButton::UseOnSecondTarget()
{
    ChangeStock(-1);
    Disarm();
    PlayButtonSound(kSecondTargetSound);
}

void HealItemButton::ShowDisabledLook()
{
    if (m_Armed)
        return;
    if (m_InputBehaviour != nullptr)
        m_InputBehaviour->set_enabled(false);
    TintIcon(*this, kDisabledTint);
    m_FaceColour = kDisabledFaceColour;
    m_OutlineColour = kDisabledOutlineColour;
}

void HealItemButton::ShowNormalLook()
{
    if (m_InputBehaviour != nullptr)
        m_InputBehaviour->set_enabled(true);
    TintIcon(*this, m_NormalTint);
    m_FaceColour = m_NormalFaceColour;
    m_OutlineColour = m_NormalOutlineColour;
}

// The key is the definition's name followed by the ability id, so name Fox and id 12 give Fox12.
// Records with the same definition name share one count per ability.
std::string HealItemButton::StackKey(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    if (record == nullptr || record->Definition == nullptr || ability == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const ScriptRuntime::Ref<System::String>& key = record->Definition->Name;
    return (System::String::Utf8Of(key)) + std::to_string(ability->Id());
}

void HealItemButton::AddStack(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    // A missing key is created at 0, so the first stack counts 1; at INT32_MAX the count stays
    // put.
    int32_t& count = m_StackCounts[StackKey(record, ability)];
    if (count < INT32_MAX)
        ++count;
}

void HealItemButton::InstallStackEffectHooks(StackEffectHooks hooks)
{
    s_StackEffectHooks = hooks;
}

void HealItemButton::AddStack(const ScriptRuntime::Ref<ActionManager>& manager, const ScriptRuntime::Ref<Game::Abilities::AbilityBar>& marker)
{
    if (manager == nullptr || marker == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ScriptRuntime::Ref<Game::Figures::FigureStats> record = manager->Figure() != nullptr ? manager->Figure()->Stats() : nullptr;
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability = marker->Definition();
    // Must be read before AddStack, which creates the key and would make every stack look known.
    const bool known = m_StackCounts.count(StackKey(record, ability)) > 0;
    AddStack(record, ability);
    if (known)
    {
        if (s_StackEffectHooks.isFor != nullptr)
            for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *manager->StatusEffects().Get())
                if (status != nullptr && s_StackEffectHooks.isFor(*status.Get(), *ability.Get()))
                {
                    status->Reapply();
                    break;
                }
    }
    else if (s_StackEffectHooks.make != nullptr)
    {
        // The hook may give null; the stack is then counted without an effect.
        if (ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect = s_StackEffectHooks.make(record, manager, marker); effect != nullptr)
            Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(manager, effect);
    }
    PlayButtonSound(kStackSound);
}

int32_t HealItemButton::GetStackLevel(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record,
                                      const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    // Looking up with find does not create a key, unlike the index operator, so asking leaves the
    // counts unchanged.
    auto found = m_StackCounts.find(StackKey(record, ability));
    if (found == m_StackCounts.end())
        return 0;
    // The level is capped, while the stored count may go higher.
    return found->second < 0 ? 0 : (found->second > kMaxStackLevel ? kMaxStackLevel : found->second);
}

// Removes the whole count, not one stack, so the next AddStack with a manager takes the first-time
// path and asks for a new effect.
bool HealItemButton::RemoveStack(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    return m_StackCounts.erase(StackKey(record, ability)) > 0;
}
} // namespace Game::Battle

namespace
{
void TraverseHealItemButton(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The events are not registered as fields, so their references are handed to the visitor here.
    auto* button = static_cast<Game::Battle::HealItemButton*>(object);
    button->m_ArmedEvent.VisitReferences(visitor);
    button->m_Disarmed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::HealItemButton, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "HealItemButton")
{
    using Game::Battle::HealItemButton;
    c.Traverse(&TraverseHealItemButton);
    c.Field("inputBehaviour", &HealItemButton::m_InputBehaviour);
    c.Field("iconSprite", &HealItemButton::m_IconSprite);
    c.Field("dragIcon", &HealItemButton::m_DragIcon);
    c.Field("dragIconParent", &HealItemButton::m_DragIconParent);
    c.Field("pausesBattle", &HealItemButton::m_PausesBattle);
    c.Field("count", &HealItemButton::m_Count);
    c.Field("shown", &HealItemButton::m_Shown);
    c.Field("armed", &HealItemButton::m_Armed);
    c.Method("ctor", &HealItemButton::ctor);
    c.Method("Awake", &HealItemButton::Awake);
    c.Method("Update", &HealItemButton::Update);
    c.Method("Show", &HealItemButton::Show);
    c.Method("Hide", &HealItemButton::Hide);
    c.Method("ShowForCount", &HealItemButton::ShowForCount);
    c.Method("ChangeStock", &HealItemButton::ChangeStock);
    c.Method("UseOnFigure", &HealItemButton::UseOnFigure);
    c.Method("ShowDisabledLook", &HealItemButton::ShowDisabledLook);
    c.Method("ShowNormalLook", &HealItemButton::ShowNormalLook);
    c.Method("Disarm", &HealItemButton::Disarm);
    c.Method("get_AllowsProgress", &HealItemButton::AllowsProgress);
    c.Method("get_IsArmed", &HealItemButton::IsArmed);
    c.Method("set_IsArmed", &HealItemButton::set_IsArmed);
}
