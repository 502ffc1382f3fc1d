#pragma once
// Registers the classes of the engine module "Physics". The manager class's
// initialisation starts the kit and the default scene; its cleanup stops them.
void RegisterPhysicsClasses();
