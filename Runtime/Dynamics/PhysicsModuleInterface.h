#pragma once
// The 3D physics module's answer to the engine's physics interface slot (IPhysics): set
// while the module runs, so other modules reach physics without depending on it.

class IPhysics;

IPhysics& GetPhysicsModuleInterfaceObject();
