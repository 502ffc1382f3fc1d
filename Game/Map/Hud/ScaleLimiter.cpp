/*
 * Works on the local scale in LateUpdate. Wide mode handles one x value and returns; the normal
 * path passes a copy through its rules in order and writes it back once, so a later rule wins.
 */
#include "Game/Map/Hud/ScaleLimiter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
void ScaleLimiter::LateUpdate()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> own = transform();
    NuvroEngine::Vector3 scale = own->localScale();
    if (WideMode)
    {
        // The exact comparison no longer matches once x is 0.35, so the write isn't repeated until
        // x is 0.2 again.
        if (scale.x == kWideFromX)
            own->set_localScale(NuvroEngine::Vector3{kWideX, kWideFromX, scale.z});
        return;
    }
    // Each rule needs both x and y on its side of the limit.
    if (scale.x <= kSnapBelow && scale.y <= kSnapBelow)
        scale.x = scale.y = 0.0f;
    // With MaxScale 1, (1.3, 1.1) becomes (1, 1), but (1.3, 0.9) stays, as y is below the limit.
    if (scale.x >= MaxScale && scale.y >= MaxScale)
        scale.x = scale.y = MaxScale;
    if (ForceZero)
        scale.x = scale.y = 0.0f;
    own->set_localScale(scale);
    if (PinDepth)
    {
        NuvroEngine::Vector3 position = own->position();
        position.z = kPinnedZ;
        own->set_position(position);
    }
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::ScaleLimiter, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "ScaleLimiter")
{
    using Game::Map::ScaleLimiter;
    c.Field("ForceZero", &ScaleLimiter::ForceZero);
    c.Field("PinDepth", &ScaleLimiter::PinDepth);
    c.Field("WideMode", &ScaleLimiter::WideMode);
    c.Field("MaxScale", &ScaleLimiter::MaxScale);
    c.Method("LateUpdate", &ScaleLimiter::LateUpdate);
}
