#pragma once
// Test support: fakes of the core module's engine calls that feature-module tests need
// beside their own, on the fake call table: the log, interned property names, and
// scriptable objects made from a type.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace NuvroEngine
{
// The engine's log: each message lands in the list as "type: text" (type 0 is an error,
// 2 a warning, 3 a plain message).
void AddFakeLogCall(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* log);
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
