/*
 * Switches the weight of a figure's status layer and moves a damage handler from one figure's
 * stats to another's. Listen is the entry for an effect whose side changes figures: it drops the
 * old registration, makes the new one and shows the layer. FadeOut runs on after its call through
 * a tween, so it checks the figure anew at each step.
 */
#include "Game/AbilityEffects/FigureStatusLayer.h"

#include "Game/Toolkits/Tween/TweenHost.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

namespace
{
// A figure shown without an animator has no layers to weigh.
bool HasLayers(const Ref<Game::Battle::BattleFigure>& figure)
{
    // The figure is tested first because the animator is read through it. op_Implicit is the
    // engine's test for a live object, so a destroyed one counts as absent too.
    return NuvroEngine::Object::op_Implicit(figure.Get()) && NuvroEngine::Object::op_Implicit(figure->m_Animator.Get());
}
} // namespace

bool FigureStatusLayer::Holds(const Ref<Game::Battle::BattleFigure>& figure, const Game::Figures::FigureStats* stats)
{
    // Compares identity, not content. Null stats are refused outright, so a figure without stats
    // does not count as holding them.
    return NuvroEngine::Object::op_Implicit(figure.Get()) && stats != nullptr && figure->Stats().Get() == stats;
}

void FigureStatusLayer::Show(const Ref<Game::Battle::BattleFigure>& figure)
{
    if (HasLayers(figure))
        figure->set_StatusLayerWeight(1.0f);
}

void FigureStatusLayer::FadeOut(const Ref<Game::Battle::BattleFigure>& figure)
{
    if (!HasLayers(figure))
        return;
    // The tween outlives this call, so both lambdas keep their own reference. If the figure or its
    // animator is destroyed within the quarter second, the getter gives 0 and the setter does
    // nothing.
    Ref<Game::Battle::BattleFigure> held = figure;
    Tweening::TweenHost::Manager().To<float>([held] { return HasLayers(held) ? held->StatusLayerWeight() : 0.0f; },
                                             [held](float value) {
                                                 if (HasLayers(held))
                                                     held->set_StatusLayerWeight(value);
                                             },
                                             0.0f, kFadeSeconds);
}

Ref<Game::Figures::FigureStats> FigureStatusLayer::Listen(const Ref<Game::Battle::BattleFigure>& figure, const Ref<Game::Figures::FigureStats>& listened,
                                                          const Game::Figures::FigureStats::DamageHandler& taken)
{
    // Done before the figure is checked, so the old stats lose the handler even when no new figure
    // follows. When the stats are the same as before, removing and then adding keeps a single
    // registration.
    if (listened != nullptr)
        listened->remove_DamageTaken(taken);
    if (!NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return nullptr;
    Ref<Game::Figures::FigureStats> stats = figure->Stats();
    stats->add_DamageTaken(taken);
    Show(figure);
    return stats;
}
} // namespace Game::AbilityEffects
