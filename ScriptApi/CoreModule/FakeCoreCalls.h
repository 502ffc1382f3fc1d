#pragma once
// Test support: fakes of the core module's engine calls that feature-module tests need
// beside their own, on the fake call table: the log, the player preferences' integers,
// interned property names, and scriptable objects made from a type.

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace NuvroEngine
{
// The engine's log: each message lands in the list as "type: text" (type 0 is an error,
// 2 a warning, 3 a plain message).
void AddFakeLogCall(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* log);
// The player preferences' integers: HasKey and GetInt read the map (a missing key gives the
// fallback); with a list, TrySetInt records each save there as "key value" and succeeds.
void AddFakeIntPlayerPrefsCalls(ScriptRuntime::FakeInternalCalls& fakes, const std::map<std::string, int32_t>* values,
                                std::vector<std::string>* saved = nullptr);
// Interned names: the same text gives the same ID, null and "" give 0, other texts 1, 2, ...
// in the order first seen.
void AddFakePropertyNameCalls(ScriptRuntime::FakeInternalCalls& fakes);
// Scriptable objects made from a type: a fake engine object of the type's class whose
// script constructor has run; a null type, or one that is no scriptable object, gives null.
void AddFakeScriptableObjectCalls(ScriptRuntime::FakeInternalCalls& fakes);
// Meshes whose uploads are recorded in order: "create", "clear", "bounds", "triangles"
// and, by channel, "positions", "normals", "tangents", "colors", "uv0", "uv1", ... with
// the element count after a colon ("positions:8"). Every mesh can be accessed and has one
// sub-mesh; lists hand over their item arrays.
void AddRecordingMeshCalls(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* uploads);
} // namespace NuvroEngine
