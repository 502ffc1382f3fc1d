/*
 * Holds the special battles' shared state, a current context and two flags, and copies a team for
 * the mirror battle. Each accessor of that state first compares the stored runtime generation with
 * the present one and clears the state if they differ, so a new accessor has to start with the
 * same call.
 */
#include "Game/Figures/SpecialBattleContext.h"

#include "Game/Figures/FigureSaveData.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// The current context is held by a count of its own, released on a change; all three are
// forgotten when the script runtime restarts.
SpecialBattleContext* s_Current = nullptr;
bool s_IsActive = false;
bool s_AlternativeReturn = false;
uint64_t s_Generation = 0;

void ForgetStaticsOfAnotherRun()
{
    if (s_Generation == ScriptRuntime::RuntimeGeneration())
        return;
    // Dropped without giving the count back, because the object belongs to the earlier run of the
    // script runtime.
    s_Current = nullptr;
    s_IsActive = false;
    s_AlternativeReturn = false;
    s_Generation = ScriptRuntime::RuntimeGeneration();
}
} // namespace

Ref<SpecialBattleContext> SpecialBattleContext::get_Current()
{
    ForgetStaticsOfAnotherRun();
    return Ref<SpecialBattleContext>(s_Current);
}

void SpecialBattleContext::set_Current(Ref<SpecialBattleContext> context)
{
    ForgetStaticsOfAnotherRun();
    // Setting the same context again leaves the held count alone; the parameter gives its own back
    // on return.
    if (s_Current == context.Get())
        return;
    // The temporary takes over the static's count and releases it when the statement ends.
    if (s_Current != nullptr)
        Ref<SpecialBattleContext>::Adopt(s_Current);
    // The parameter's count passes to the static, so none is added; null leaves no current
    // context.
    s_Current = context.Detach();
}

int32_t SpecialBattleContext::CurrentId()
{
    ForgetStaticsOfAnotherRun();
    return s_Current != nullptr ? s_Current->Id : -1;
}

bool SpecialBattleContext::get_IsActive()
{
    ForgetStaticsOfAnotherRun();
    return s_IsActive;
}

void SpecialBattleContext::set_IsActive(bool value)
{
    ForgetStaticsOfAnotherRun();
    s_IsActive = value;
}

bool SpecialBattleContext::get_AlternativeReturn()
{
    ForgetStaticsOfAnotherRun();
    return s_AlternativeReturn;
}

void SpecialBattleContext::set_AlternativeReturn(bool value)
{
    ForgetStaticsOfAnotherRun();
    s_AlternativeReturn = value;
}

void SpecialBattleContext::ResetStatics()
{
    ForgetStaticsOfAnotherRun();
    // Goes through the setter so that the held count is released, which nulling the pointer would
    // not do.
    set_Current(nullptr);
    s_IsActive = false;
    s_AlternativeReturn = false;
}

Ref<SpecialBattleContext::FigureList> SpecialBattleContext::CopyTeam(Ref<FigureList> team)
{
    Ref<FigureList> copy = ScriptRuntime::New<FigureList>();
    if (team == nullptr)
        return copy;
    for (const Ref<FigureInstance>& figure : *team.Get())
    {
        if (figure == nullptr)
            continue;
        Ref<FigureInstance> mirrored = ScriptRuntime::New<FigureInstance>(figure->ToSaveData());
        // The number of copies so far, so gaps close up: figure, null, figure gives 0 and 1, not 0
        // and 2.
        mirrored->Uid = copy->Count();
        mirrored->CurrentHealth = figure->CurrentHealth;
        copy->Add(mirrored);
    }
    return copy;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::SpecialBattleContext, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "SpecialBattleContext")
{
    using Game::Figures::SpecialBattleContext;
    c.Field("Id", &SpecialBattleContext::Id);
    c.Method("get_Current", &SpecialBattleContext::get_Current);
    c.Method("set_Current", &SpecialBattleContext::set_Current);
    c.Method("get_IsActive", &SpecialBattleContext::get_IsActive);
    c.Method("set_IsActive", &SpecialBattleContext::set_IsActive);
    c.Method("get_AlternativeReturn", &SpecialBattleContext::get_AlternativeReturn);
    c.Method("set_AlternativeReturn", &SpecialBattleContext::set_AlternativeReturn);
    c.Method("CopyTeam", &SpecialBattleContext::CopyTeam);
}
