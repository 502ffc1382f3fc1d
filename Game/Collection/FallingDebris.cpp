/*
 * Moves, turns and finally destroys a thrown object, one step per frame. Launch hands over the
 * five values in one call and Update reads them each frame; of these, Update changes only
 * VelocityY, as gravity builds it up.
 */
#include "Game/Collection/FallingDebris.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
void FallingDebris::Launch(float gravity, float velocityX, float velocityY, float spinPerFrame, float destroyBelow)
{
    Gravity = gravity;
    VelocityX = velocityX;
    VelocityY = velocityY;
    SpinPerFrame = spinPerFrame;
    DestroyBelow = destroyBelow;
}

void FallingDebris::Update()
{
    const float frameTime = NuvroEngine::Time::deltaTime();
    ScriptRuntime::Ref<NuvroEngine::Transform> body = transform();
    NuvroEngine::Vector3 position = body->position();
    // The step uses the velocity from before this frame's gravity: with Gravity -10, VelocityY 0
    // and frames of 0.1 s, y stays put in the first frame and drops by 0.1 in the second.
    position.y += VelocityY * frameTime;
    position.x += VelocityX * frameTime;
    body->set_position(position);

    NuvroEngine::Vector3 angles = body->localRotation().eulerAngles();
    angles.z += SpinPerFrame;
    body->set_localRotation(NuvroEngine::Quaternion::Euler(angles));

    VelocityY += Gravity * frameTime;
    // The comparison is strict, so debris exactly at DestroyBelow stays for another frame.
    if (position.y < DestroyBelow)
        NuvroEngine::Object::Destroy(gameObject().Get());
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::FallingDebris, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FallingDebris")
{
    using Game::Collection::FallingDebris;
    c.Field("Gravity", &FallingDebris::Gravity);
    c.Field("VelocityX", &FallingDebris::VelocityX);
    c.Field("VelocityY", &FallingDebris::VelocityY);
    c.Field("SpinPerFrame", &FallingDebris::SpinPerFrame);
    c.Field("DestroyBelow", &FallingDebris::DestroyBelow);
    c.Method("Launch", &FallingDebris::Launch);
    c.Method("Update", &FallingDebris::Update);
}
