/*
 * Keeps one side of a battle from accepting input while the effect lasts, and clears the dodge
 * flag on damage coming to the figure that side had when the effect was made. OnApply subscribes
 * to the stats, the side and the controller, switches the input off and shows the text and visual.
 * OnInputEnabled answers later attempts to switch it on by switching it off again. OnDeactivate
 * takes back each subscription and releases the visual, so the two methods must be kept in step.
 */
#include "Game/AbilityEffects/InputLockEffect.h"

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using StatsEvents = Game::Figures::FigureInstance;

void InputLockEffect::ctor(Ref<Game::Battle::ActionManager> side, Ref<Game::Battle::TeamRoster> controller, Ref<System::String> visualPath,
                           Ref<System::String> label, Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Controller = std::move(controller);
    VisualPath = std::move(visualPath);
    m_Label = std::move(label);
    Duration = duration;
    TimeLeft = 0.0f;
    const Ref<Game::Battle::BattleFigure> figure = Side != nullptr ? Side->Figure() : nullptr;
    // The stats are fixed here and not read again when the side changes its figure, so
    // OnDeactivate unsubscribes from the same stats OnApply subscribed to. Without a live figure
    // they stay null, and the input lock works without them.
    TargetStats = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
}

void InputLockEffect::OnApply()
{
    TimeLeft = Duration;
    if (TargetStats != nullptr)
    {
        TargetStats->add_DamageIncoming(StatsEvents::DamageHandler(this, &InputLockEffect::OnDamageIncoming));
        TargetStats->add_Defeated(StatsEvents::ChangedHandler(this, &InputLockEffect::OnTargetDefeated));
    }
    if (Side != nullptr)
        Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &InputLockEffect::RefreshBars));
    if (Controller != nullptr)
    {
        // Subscribed before the input is switched off, so the lock is already guarded from the
        // moment it begins.
        Controller->add_InputEnabled(Game::Battle::BattleEvent<>::Handler(this, &InputLockEffect::OnInputEnabled));
        Controller->SetAcceptsInput(false);
    }
    ShowLockedText();
    const Ref<Game::Battle::BattleFigure> figure = Side != nullptr ? Side->Figure() : nullptr;
    // The visual needs a path and a live figure. It is placed at the figure's position once and
    // takes over its scale, mirroring included.
    if (VisualPath != nullptr && !VisualPath->ToUtf8().empty() && NuvroEngine::Object::op_Implicit(figure.Get()))
    {
        Visual = Game::Core::ObjectPool::Spawn(VisualPath, figure->transform()->position());
        if (Visual != nullptr)
            Visual->transform()->set_localScale(figure->transform()->localScale());
    }
}

void InputLockEffect::ShowLockedText()
{
    const Ref<Game::Battle::BattleFigure> figure = Side != nullptr ? Side->Figure() : nullptr;
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    if (presenter != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(kLockedTextKey)), figure, false);
}

void InputLockEffect::OnReapply()
{
    // Starts the time over rather than adding to it: with a duration of 5 and 2 left, it becomes
    // 5, not 7. The handlers and the visual from OnApply are still in place, and setting them up
    // again here would double them.
    TimeLeft = Duration;
    ShowLockedText();
}

void InputLockEffect::OnDamageIncoming(Ref<Game::Battle::DamageInfo> info)
{
    if (info != nullptr)
        info->dodged = false;
}

void InputLockEffect::OnInputEnabled()
{
    if (Controller != nullptr)
        Controller->SetAcceptsInput(false);
}

// Runs when the side changes its figure. Whether a bar is usable is asked for the figure now
// fielded, not for TargetStats; with no live figure the question is put with null stats. Bars that
// are null or destroyed are skipped.
void InputLockEffect::RefreshBars()
{
    if (Side == nullptr || Side->m_Markers == nullptr)
        return;
    const Ref<Game::Battle::BattleFigure> figure = Side->Figure();
    const Ref<Game::Figures::FigureStats> stats = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
    for (const Game::Battle::ActionManager::Marker& bar : *Side->m_Markers.Get())
        if (NuvroEngine::Object::op_Implicit(bar.Get()))
            bar->SetUsable(!AbilitySealEffect::IsBarLockedOnFigure(stats, bar));
}

void InputLockEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (TargetStats != nullptr)
    {
        // The handler is built anew from the same object and method as in OnApply; that pair is
        // what identifies the registration to remove.
        TargetStats->remove_DamageIncoming(StatsEvents::DamageHandler(this, &InputLockEffect::OnDamageIncoming));
        TargetStats->remove_Defeated(StatsEvents::ChangedHandler(this, &InputLockEffect::OnTargetDefeated));
    }
    if (Side != nullptr)
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &InputLockEffect::RefreshBars));
    if (Controller != nullptr)
    {
        // Must come before the input is switched on below, or the effect's own handler could
        // switch it off again.
        Controller->remove_InputEnabled(Game::Battle::BattleEvent<>::Handler(this, &InputLockEffect::OnInputEnabled));
        // Paused, the input stays off until the battle's resume switches it on.
        if (!IsBattlePaused())
            Controller->SetAcceptsInput(true);
    }
    if (Visual != nullptr)
        Game::Core::ObjectPool::Release(Visual);
    // Cleared after the release, so that a second deactivation does not give the same object back
    // to the pool twice.
    Visual = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::InputLockEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "InputLockEffect")
{
    using Game::AbilityEffects::InputLockEffect;
    c.Field("Side", &InputLockEffect::Side);
    c.Field("Controller", &InputLockEffect::Controller);
    c.Field("TargetStats", &InputLockEffect::TargetStats);
    c.Field("Duration", &InputLockEffect::Duration);
    c.Field("VisualPath", &InputLockEffect::VisualPath);
    // Registered without the member prefix, since in C++ the plain name belongs to the getter
    // registered below as get_Label.
    c.Field("Label", &InputLockEffect::m_Label);
    c.Field("TimeLeft", &InputLockEffect::TimeLeft);
    c.Field("Visual", &InputLockEffect::Visual);
    c.Field("SeedRoutine", &InputLockEffect::SeedRoutine);
    c.Method("get_Label", &InputLockEffect::Label);
    c.Method("OnDamageIncoming", &InputLockEffect::OnDamageIncoming);
    c.Method("OnInputEnabled", &InputLockEffect::OnInputEnabled);
    c.Method("RefreshBars", &InputLockEffect::RefreshBars);
    c.Method("OnTargetDefeated", &InputLockEffect::OnTargetDefeated);
}
