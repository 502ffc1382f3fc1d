/*
 * Keeps a toggle button and one flag of a figure in step in both directions. A change of the
 * figure reaches the button through Refresh, and a press reaches the figure through OnToggled. The
 * figure's listener lives from binding to unbinding or destruction, while the button's follows
 * enable and disable.
 */
#include "Game/AbilityEffects/FigureFlagToggle.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
namespace
{
// Built afresh for each add and remove; removal works because handlers with the same object and
// method compare equal.
Game::Figures::FigureStats::ChangedHandler RefreshHandlerOf(FigureFlagToggle* toggle)
{
    return Game::Figures::FigureStats::ChangedHandler(toggle, &FigureFlagToggle::Refresh);
}
} // namespace

void FigureFlagToggle::Awake()
{
    if (Button == nullptr)
        Button = gameObject()->GetComponent<Sprite2DToolkit::ToggleButtonComponent>();
}

void FigureFlagToggle::OnEnable()
{
    // A nonzero id means the listener is already in place, so enabling twice cannot add it twice.
    if (Button == nullptr || m_ToggledHandler != 0)
        return;
    m_ToggledHandler = Button->OnToggled.Add([this](Sprite2DToolkit::ToggleButtonComponent& button) { OnToggled(button); });
}

void FigureFlagToggle::OnDisable()
{
    if (m_ToggledHandler == 0)
        return;
    // The button may have been destroyed first; the id is cleared either way, so a later enable
    // can subscribe again.
    if (NuvroEngine::Object::op_Implicit(Button.Get()))
        Button->OnToggled.Remove(m_ToggledHandler);
    m_ToggledHandler = 0;
}

void FigureFlagToggle::OnDestroy()
{
    if (m_Stats != nullptr)
        m_Stats->remove_Changed(RefreshHandlerOf(this));
}

void FigureFlagToggle::SetStats(ScriptRuntime::Ref<Game::Figures::FigureStats> stats)
{
    if (stats.Get() == m_Stats.Get())
        return;
    // The old figure must be left before m_Stats is replaced, or its changes would go on calling
    // Refresh.
    if (m_Stats != nullptr)
        m_Stats->remove_Changed(RefreshHandlerOf(this));
    m_Stats = std::move(stats);
    if (m_Stats == nullptr)
        return;
    m_Stats->add_Changed(RefreshHandlerOf(this));
    Refresh();
}

// Needs both a button and a bound figure; SetStats subscribes it only once a figure is set.
void FigureFlagToggle::Refresh()
{
    Button->SetOn(m_Stats->ToggleFlag());
}

void FigureFlagToggle::OnToggled(Sprite2DToolkit::ToggleButtonComponent& button)
{
    if (m_Stats != nullptr)
        m_Stats->SetToggleFlag(button.IsOn());
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::FigureFlagToggle, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "FigureFlagToggle")
{
    // Not serialized: the figure is bound at run time through SetStats.
    c.Field("m_Stats", &Game::AbilityEffects::FigureFlagToggle::m_Stats, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("Button", &Game::AbilityEffects::FigureFlagToggle::Button);
    c.Method("Awake", &Game::AbilityEffects::FigureFlagToggle::Awake);
    c.Method("OnEnable", &Game::AbilityEffects::FigureFlagToggle::OnEnable);
    c.Method("OnDisable", &Game::AbilityEffects::FigureFlagToggle::OnDisable);
    c.Method("OnDestroy", &Game::AbilityEffects::FigureFlagToggle::OnDestroy);
    c.Method("SetStats", &Game::AbilityEffects::FigureFlagToggle::SetStats);
    c.Method("SetFigure", &Game::AbilityEffects::FigureFlagToggle::SetFigure);
    c.Method("get_Stats", &Game::AbilityEffects::FigureFlagToggle::Stats);
}
