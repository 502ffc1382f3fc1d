#pragma once
// The internal calls scripts reach 2D physics through ("NuvroEngine.Physics2DModule.dll"):
// the queries of a 2D physics scene, the default scene and the trigger setting, rigid
// bodies and colliders.

// Also lets the script host pass collision messages their collision object.
void RegisterPhysics2DInternalCalls();
