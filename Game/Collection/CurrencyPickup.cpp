#include "Game/Collection/CurrencyPickup.h"

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Collection
{
void CurrencyPickup::Awake()
{
    if (TapTarget == nullptr)
        TapTarget = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

void CurrencyPickup::OnEnable()
{
    Used = false;
    if (Stationary)
        return;
    LaunchState = System::String::New(kLaunchStates[NuvroEngine::Random::Range(0, 3)]);
    const float r = NuvroEngine::Random::Range(-0.3f, 1.0f);
    LaunchOffset = NuvroEngine::Vector3{kLaunchX, kLaunchHeight * r, 0.0f};
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::CurrencyPickup, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "CurrencyPickup")
{
    using Game::Collection::CurrencyPickup;
    c.Field("Used", &CurrencyPickup::Used);
    c.Field("Kind", &CurrencyPickup::Kind);
    c.Field("PickupAnimator", &CurrencyPickup::PickupAnimator);
    c.Field("Unused", &CurrencyPickup::Unused);
    c.Field("TapTarget", &CurrencyPickup::TapTarget);
    c.Field("TravelTime", &CurrencyPickup::TravelTime);
    c.Field("Stationary", &CurrencyPickup::Stationary);
    c.Field("Spawner", &CurrencyPickup::Spawner);
    c.Field("Index", &CurrencyPickup::Index);
    c.Field("LaunchState", &CurrencyPickup::LaunchState);
    c.Field("LaunchOffset", &CurrencyPickup::LaunchOffset);
    c.Method("ctor", &CurrencyPickup::ctor);
    c.Method("Awake", &CurrencyPickup::Awake);
    c.Method("OnEnable", &CurrencyPickup::OnEnable);
    c.Method("get_Used", &CurrencyPickup::get_Used);
    c.Method("set_Used", &CurrencyPickup::set_Used);
}

