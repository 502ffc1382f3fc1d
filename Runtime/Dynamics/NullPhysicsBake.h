#pragma once
// The collision-mesh baking of a process without the 3D physics module: every bake and
// every creation from baked bytes answers "no mesh" (handle 0) and releases do nothing,
// so meshes keep working without collision data. Installed in the module slot
// (SetIPhysics) until the physics module replaces it.

#include "Runtime/Interfaces/ModuleInterfaces.h"

class NullPhysicsBake final : public IPhysics
{
};

void InstallNullPhysicsBake();
void UninstallNullPhysicsBake();
