#pragma once
// A pooled ticket on the district map. Collected (once, by the collectible base) it adds
// a ticket to the map display's counter, shows and adds the configured bonus when the
// pickup settings ask for it, plays its sound and removes its map marker; then, once its
// pickup animation has played, it flies from the map into the ticket counter on the
// screen and goes back to the object pool.

#include "Game/Map/MapCollectible.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::AbilityEffects
{
class TicketPickup : public Game::Map::MapCollectible
{
public:
    static constexpr const char* kBonusTextPoolName = "MapBonusText";
    static constexpr const char* kBonusTextPrefix = "+";
    static constexpr const char* kBonusTextSeparator = " ";
    static constexpr const char* kBonusNameKey = "map_pickup_bonus_name";
    static constexpr const char* kPickupSoundName = "TicketPickup";
    static constexpr const char* kPickupStateName = "Pickup";
    // The trip starts this far toward the map camera, aims at this height above the map
    // and at this offset from the counter on screen.
    static constexpr float kLiftTowardCamera = 1.5f;
    static constexpr float kTargetHeight = 1.5f;
    static constexpr float kCounterOffsetY = -60.0f;
    // Frame deltas of the aiming frame moved per frame.
    static constexpr float kSpeedPerDelta = 7.0f;

    // The camera's ray through the screen point, at the distance the ray's test against
    // the level y = height gives (also when the ray misses the level).
    static NuvroEngine::Vector3 ScreenToGround(NuvroEngine::Camera* camera, NuvroEngine::Vector3 screenPoint, float height);

    void Show() override;
    // Only while the application plays.
    void Hide() override;

    ScriptRuntime::IEnumerator FlyToCounter();

    ScriptRuntime::Ref<Game::Map::MapMarker> Marker;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;

    ScriptRuntime::Ref<NuvroEngine::Camera> ScreenCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> WorldCamera;
    NuvroEngine::Vector3 CounterOffset;
    NuvroEngine::Vector3 Target;
    float Step;
    NuvroEngine::Vector3 Velocity;

protected:
    void OnCollected() override;

private:
    ScriptRuntime::Ref<NuvroEngine::GameObject> MarkerObject() const;
    void Aim();
    void ShowBonus(float amount);
};
} // namespace Game::AbilityEffects
