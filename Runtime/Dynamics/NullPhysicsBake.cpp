/*
 * Puts one static object in the physics module slot when the slot is empty, and empties it only
 * while that object is still there.
 */
#include "Runtime/Dynamics/NullPhysicsBake.h"

namespace
{
NullPhysicsBake s_Physics;
} // namespace

void InstallNullPhysicsBake()
{
    if (GetPhysicsModuleInterface() == nullptr)
        SetIPhysics(&s_Physics);
}

void UninstallNullPhysicsBake()
{
    if (GetPhysicsModuleInterface() == &s_Physics)
        SetIPhysics(nullptr);
}
