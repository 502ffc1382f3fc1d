#pragma once
// The internal calls scripts reach the 3D physics front end through: rigid bodies, the
// colliders and their kinds, the scene queries of a physics scene, gravity, the default
// scene and the layer-collision switch.

void RegisterPhysicsInternalCalls();
