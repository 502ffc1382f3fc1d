/*
 * Reads a colour from text, builds tilt and turn rotations by hand from half-angle sines and
 * cosines, and gives an object the two components that draw it.
 */
#include "Tools/NuvroPack/GameContent/ContentLook.h"

#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace ContentLook
{
bool ParseColour(std::istringstream& fields, NuvroEngine::Color& colour)
{
    std::string extra;
    // The last read has to fail: "1 0 0 1" passes, while "1 0 0" and "1 0 0 1 x" are refused. The
    // numbers go straight into colour, so use it only after true.
    return fields >> colour.r >> colour.g >> colour.b >> colour.a && !(fields >> extra);
}

NuvroEngine::Quaternion TiltRotation(float degrees)
{
    const float half = 0.5f * degrees * 3.14159265f / 180.0f;
    return NuvroEngine::Quaternion{std::sin(half), 0.0f, 0.0f, std::cos(half)};
}

// The turn's quaternion times the tilt's, written out.
NuvroEngine::Quaternion TiltThenTurnRotation(float tilt, float turn)
{
    const NuvroEngine::Quaternion down = TiltRotation(tilt);
    const float half = 0.5f * turn * 3.14159265f / 180.0f;
    const float s = std::sin(half), c = std::cos(half);
    // The tilt's y and z are 0, which leaves one product per component. Tilt 90 and turn 90 give
    // (0.5, 0.5, -0.5, 0.5).
    return NuvroEngine::Quaternion{c * down.x, s * down.w, -s * down.x, c * down.w};
}

bool DrawAsBlock(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh,
                 const ScriptRuntime::Ref<NuvroEngine::Material>& material)
{
    ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = object->AddComponent<NuvroEngine::MeshFilter>();
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> renderer = object->AddComponent<NuvroEngine::MeshRenderer>();
    if (filter == nullptr || renderer == nullptr)
        return false;
    filter->set_sharedMesh(mesh.Get());
    renderer->set_sharedMaterial(material.Get());
    return true;
}
} // namespace ContentLook
