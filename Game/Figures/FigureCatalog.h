#pragma once
// The configuration asset that lists every figure definition of the game, in the data's
// order: the look-up by id (the first of an id wins; ids are not checked for being
// unique), by paint, the random picks of blind boxes, missions and versus battles, the
// count of figures that make up the collection, and two id counters. The asset registry
// hands it out; its names are the application layer's (it is a Game.Core class).

#include <cstdint>
#include <functional>

#include "Game/Figures/FigureDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class PlayerData;
}

namespace Game::Core
{
class FigureCatalog : public NuvroEngine::ScriptableObject
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureDefinition>>;
    using Predicate = std::function<bool(const Game::Figures::FigureDefinition&)>;

    static constexpr const char* kEnabledCountLog = "Figure catalog: enabled figures: ";

    void ctor();

    // The first figure of the id, or none.
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> GetFigure(int32_t id) const;
    // The first figure whose paints hold this very paint record, or none.
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> FindFigureByPaint(const ScriptRuntime::Ref<Game::Figures::FigurePaint>& paint) const;
    // One figure the predicate accepts, drawn with the engine's random generator; none,
    // without a draw, when it accepts none.
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> PickRandomFigure(const Predicate& accepts) const;
    // Up to count distinct figures in random order (of the blind-box pool only, when
    // asked); fewer when fewer are there, without a draw for the missing ones.
    ScriptRuntime::Ref<FigureList> PickRandomFigures(int32_t count, bool onlyBlindBoxPool) const;
    // The enabled figures that are not exclusive or that the player has collected.
    int32_t CountCollectible(const Game::Figures::PlayerData& playerData) const;
    int32_t Count() const { return Figures != nullptr ? Figures->Count() : 0; }
    int32_t NextIdA() { return ++LastIdA; }
    int32_t NextIdB() { return ++LastIdB; }
    // While the game plays, counts the enabled figures into EnabledCount and logs it.
    void OnEnable();

    int32_t EnabledCount;
    ScriptRuntime::Ref<FigureList> Figures;
    int32_t LastIdA;
    int32_t LastIdB;
};
} // namespace Game::Core
