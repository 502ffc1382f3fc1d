#pragma once
// What a side's action manager sees of the object that plays one use of an ability: it
// is made for the ability's behaviour type by the factory the ability effects install,
// set up with the ability, the user and target figures, both teams and the marker's
// position, run as a coroutine on the manager and finished once the use is over.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/BattleFigure.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"

namespace Game::Battle
{
class ActionBehaviour : public ScriptRuntime::Object
{
public:
    using TeamList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>;
    // The behaviour of one use: useCount is the use's count against the ability's use
    // limit (this use counted). None when no behaviour can be made.
    using Factory = ScriptRuntime::Ref<ActionBehaviour> (*)(const Game::Abilities::AbilityDefinition& ability, int32_t useCount);

    virtual ~ActionBehaviour() = default;

    virtual void Initialise(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, ScriptRuntime::Ref<BattleFigure> user,
                            ScriptRuntime::Ref<BattleFigure> target, ScriptRuntime::Ref<TeamList> ownTeam, ScriptRuntime::Ref<TeamList> targetTeam,
                            float position) = 0;
    // The use comes to nothing: its value drops to 0. Called, when the user's fizzle chance
    // draws it, once the generator holds the use's shared seed and before OnSeeded.
    virtual void Fizzle() {}
    // Called once the generator holds the use's shared seed (online), just before Run.
    virtual void OnSeeded() {}
    virtual ScriptRuntime::IEnumerator Run() = 0;
    virtual void Finish() = 0;
    // One stage of a staged ability, after its use has finished; completed is false when
    // the stage could not resolve. A behaviour without stages resolves none.
    virtual void StageResolve(bool& completed) { completed = false; }

    // The installed factory; none until the ability effects are loaded.
    static Factory InstalledFactory();
    static void InstallFactory(Factory factory);
};
} // namespace Game::Battle
