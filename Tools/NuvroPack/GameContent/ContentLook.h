#pragma once
// What the content areas draw their stand-in shapes with: a colour of four numbers read
// from a manifest line, the rotations of a tilt down and a turn (written out, since the
// tool has no engine calls for them), and an object drawn as one block mesh in one
// material.

#include <sstream>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Material;
class Mesh;
} // namespace NuvroEngine

namespace ContentLook
{
// A colour of four numbers from the fields, which hold nothing after them.
bool ParseColour(std::istringstream& fields, NuvroEngine::Color& colour);

// The rotation of a tilt down by the degrees about the side axis.
NuvroEngine::Quaternion TiltRotation(float degrees);

// The rotation of a tilt down by the first degrees, then a turn about the vertical by the
// second.
NuvroEngine::Quaternion TiltThenTurnRotation(float tilt, float turn);

// Gives the object a mesh filter of the mesh and a renderer of the material; false when
// either component cannot be added.
bool DrawAsBlock(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh,
                 const ScriptRuntime::Ref<NuvroEngine::Material>& material);
} // namespace ContentLook
