#pragma once
// The engine's world queries against the 3D scenes (IRaycast), set while the kit runs: the
// closest collider's game object along a ray, and the particle system's batches of swept
// particles (world collisions with the forces on the bodies hit, and trigger tests).

class IRaycast;

IRaycast& GetPhysicsRaycastObject();
