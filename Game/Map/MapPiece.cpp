/*
 * Gives the map's pieces their base behaviour and registers both piece classes with the script
 * runtime, including the references held by the state event.
 */
#include "Game/Map/MapPiece.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
// A null argument leaves the current animator in place, so this cannot clear it.
void MapPiece::SetAnimator(ScriptRuntime::Ref<NuvroEngine::Animator> animator)
{
    if (animator != nullptr)
        PieceAnimator = std::move(animator);
}

// The base only counts calls and ignores the flag; an override must call it to keep the count
// going.
void MapPiece::Refresh(bool)
{
    ++RefreshCount;
}

// States 1 and 4 are accepted, while 0 or 5 leaves the previous state unchanged.
void MapUiPiece::SetState(int32_t state)
{
    if (state >= 1 && state <= kInactiveState)
        State = state;
}
} // namespace Game::Map

namespace
{
// StateChanged is not registered as a field, so its handlers' references are reported to the
// visitor here.
void TraverseMapPiece(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::MapPiece*>(object)->StateChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapPiece, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapPiece")
{
    using Game::Map::MapPiece;
    c.Field("PieceAnimator", &MapPiece::PieceAnimator);
    c.Field("RefreshCount", &MapPiece::RefreshCount);
    c.Traverse(&TraverseMapPiece);
    c.Method("SetAnimator", &MapPiece::SetAnimator);
    c.Method("get_Animator", &MapPiece::get_Animator);
    c.Method("Refresh", &MapPiece::Refresh).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Map::MapUiPiece, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapUiPiece")
{
    using Game::Map::MapUiPiece;
    c.Field("State", &MapUiPiece::State);
    c.Method("ctor", &MapUiPiece::ctor);
    c.Method("SetState", &MapUiPiece::SetState);
    c.Method("get_State", &MapUiPiece::get_State);
}
