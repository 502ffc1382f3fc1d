#pragma once
// The status effects that abilities apply, by status kind (1 to 29): for each kind, the
// numbers its effect is made with (worked out by AbilityBehaviour::ApplyStatus from the
// ability's power, the repeated-use penalty and the parameter record) and the creator
// that makes the effect of the kind's class. Each effect class registers its creator once;
// a kind without one logs an error and creates nothing.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
// The values a kind's effect is constructed with; each kind uses the ones its class takes.
struct StatusEffectValues
{
    int32_t kind = 0;
    // The side it sits on, the figure it concerns and the side's host.
    ScriptRuntime::Ref<Game::Battle::ActionManager> side;
    ScriptRuntime::Ref<Game::Figures::FigureStats> stats;
    ScriptRuntime::Ref<ScriptRuntime::Object> host;
    // The user of the ability, its side and its view of the aimed side.
    ScriptRuntime::Ref<Game::Figures::FigureStats> userStats;
    ScriptRuntime::Ref<Game::Battle::BattleFigure> user;
    ScriptRuntime::Ref<Game::Battle::ActionManager> userSide;
    ScriptRuntime::Ref<Game::Battle::BattleCamera> targetSideView;
    // A pooled visual spawned at the user's effect anchor (kinds 3, 4, 5 and 7).
    ScriptRuntime::Ref<NuvroEngine::GameObject> visual;
    int32_t abilityId = 0;
    int32_t mode = 0;
    int32_t amount = 0;
    int32_t secondAmount = 0;
    bool flag = false;
    float duration = 0.0f;
    float strength = 0.0f;
    float valueA = 0.0f;
    float valueB = 0.0f;
    float valueC = 0.0f;
    Game::Abilities::FloatRange range{};
    ScriptRuntime::Ref<System::String> textA;
    ScriptRuntime::Ref<System::String> textB;
};

class StatusCreation
{
public:
    using Creator = ScriptRuntime::Ref<Game::Abilities::StatusEffect> (*)(const StatusEffectValues& values);

    static constexpr int32_t kFirstKind = 1;
    static constexpr int32_t kLastKind = 29;
    static constexpr const char* kUnknownKindError = "ApplyStatus: no status effect of kind ";
    static constexpr const char* kNotBuiltError = "ApplyStatus: no status effect class is registered for kind ";
    static constexpr const char* kInputLockLog = "ApplyStatus: input lock ";
    static constexpr const char* kResistedKey = "battle_resisted";
    static constexpr const char* kBlockedKey = "battle_blocked";
    // The visual of a field effect that names none.
    static constexpr const char* kDefaultFieldEffectPath = "Effects/FieldEffect";

    // Whether a kind is in the table (27 never is: its class belongs to the accessories).
    static bool IsKnownKind(int32_t kind) { return kind >= kFirstKind && kind <= kLastKind && kind != 27; }
    // Whether the kind's effect is held by the figure rather than by the side.
    static bool HeldByFigure(int32_t kind);
    // Registers (or, with none, takes out) the creator of a kind.
    static void Register(int32_t kind, Creator creator);
    static Creator Find(int32_t kind);
    // Registers the creators of this library's status classes (done once as it loads).
    static void RegisterClasses();
    // Takes out every creator and registers the classes' own again, so that a test's
    // stand-in creators do not outlive it.
    static void ResetStatics();
};
} // namespace Game::AbilityEffects
