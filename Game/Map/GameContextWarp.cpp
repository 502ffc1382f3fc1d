// The map's vehicle: tapped in the close view it plays its use state and the avatar walks
// to the node nearest it, where the ride starts. A ride (one at a time) takes the avatar's
// input, brings the pooled vehicle in, waits out its arrival, puts the avatar on the ride's
// destination node, plays the zone music, waits out the vehicle's departure and gives the
// input back; the rides to a district keep the place the avatar arrives at as its saved
// map position.

#include "Game/Map/GameContext.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Whether the vehicle's animator (none counts as done) is in the state, before the point
// of it.
bool VehicleIn(const Ref<NuvroEngine::Animator>& animator, const char* state, float before)
{
    if (!NuvroEngine::Object::op_Implicit(animator.Get()))
        return false;
    const NuvroEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    return info.IsName(System::String::New(state)) && info.normalizedTime() < before;
}

bool VehicleIn(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return NuvroEngine::Object::op_Implicit(animator.Get()) && animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
}

Ref<MapNodeBase> NodeOn(const Ref<NuvroEngine::GameObject>& holder)
{
    return NuvroEngine::Object::op_Implicit(holder.Get()) ? holder->GetComponent<MapNodeBase>() : nullptr;
}
} // namespace

void MapRideOnArrival::Arrive()
{
    Context->Warp();
}

void GameContext::OnVehicleTapped()
{
    if (TouchCamera->get_IsOverview())
        return;
    if (Ref<NuvroEngine::Animator> animator = Vehicle->GetComponent<NuvroEngine::Animator>(); NuvroEngine::Object::op_Implicit(animator.Get()))
        animator->Play(System::String::New(kVehicleUseState));
    Ref<MapRideOnArrival> arrival = ScriptRuntime::New<MapRideOnArrival>();
    arrival->Context = Ref<GameContext>(this);
    PathFinder->WalkTo(FindNearestNode(false, Vehicle->transform()->position()), MapPathfinderBase::ArrivalAction(arrival, &MapRideOnArrival::Arrive));
}

void GameContext::Warp()
{
    if (IsWarping || TouchCamera->get_IsOverview())
        return;
    StartCoroutine(System::String::New(kWarpRoutine));
}

void GameContext::WarpToDistrict(int32_t selector)
{
    if (IsWarping)
        return;
    StartCoroutine(WarpToDistrictRoutine(selector));
}

ScriptRuntime::IEnumerator GameContext::WarpRoutine()
{
    return RideRoutine(kVehiclePathA, NodeOn(WarpArrivalNode), true, false);
}

ScriptRuntime::IEnumerator GameContext::WarpToDistrictRoutine(int32_t selector)
{
    return RideRoutine(selector != 0 ? kVehiclePathB : kVehiclePathA, NodeOn(selector != 0 ? WarpNodeB : WarpNodeA), false, true);
}

ScriptRuntime::IEnumerator GameContext::RideRoutine(const char* vehiclePath, Ref<MapNodeBase> destination, bool stopOnArrival, bool savePlace)
{
    IsWarping = true;
    PathFinder->StopWalk(true, true);
    PathFinder->SetAcceptsInput(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    Ref<NuvroEngine::GameObject> vehicle = Game::Core::ObjectPool::Spawn(System::String::New(vehiclePath), NuvroEngine::Vector3{});
    Ref<NuvroEngine::Animator> animator = NuvroEngine::Object::op_Implicit(vehicle.Get()) ? vehicle->GetComponent<NuvroEngine::Animator>() : nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (VehicleIn(animator, kVehicleArrivalState))
        co_yield nullptr;

    if (stopOnArrival)
        PathFinder->StopWalk(true, true);
    if (destination != nullptr)
    {
        PathFinder->transform()->set_position(destination->transform()->position());
        PathFinder->SetAvatarNode(destination);
    }
    if (savePlace)
        SaveAvatarPlace();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRideStopSeconds);

    PlayZoneMusic(true);
    if (NuvroEngine::Object::op_Implicit(animator.Get()))
        animator->Play(System::String::New(kVehicleDepartureState));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (VehicleIn(animator, kVehicleDepartureState, kVehicleDepartedAt))
        co_yield nullptr;

    if (NuvroEngine::Object::op_Implicit(vehicle.Get()))
        NuvroEngine::Object::Destroy(vehicle.Get());
    IsWarping = false;
    PathFinder->SetAcceptsInput(true);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapRideOnArrival, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapRideOnArrival")
{
    c.Field("Context", &Game::Map::MapRideOnArrival::Context);
    c.Method("Arrive", &Game::Map::MapRideOnArrival::Arrive);
}
