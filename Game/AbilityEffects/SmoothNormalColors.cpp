#include "Game/AbilityEffects/SmoothNormalColors.h"

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::AbilityEffects
{
namespace
{
void LogWithObject(void (*log)(ScriptRuntime::Ref<ScriptRuntime::Object>, ScriptRuntime::Ref<NuvroEngine::Object>), const char* text,
                   NuvroEngine::GameObject& object)
{
    const ScriptRuntime::Ref<System::String> name = object.name();
    log(System::String::New(std::string(text) + (name != nullptr ? name->ToUtf8() : std::string())), ScriptRuntime::Ref<NuvroEngine::Object>(&object));
}
} // namespace

void SmoothNormalColors::Start()
{
    if (BakeOnStart)
        Bake();
}

void SmoothNormalColors::Update()
{
    if (!BakeRequested)
        return;
    BakeRequested = false;
    Bake();
}

void SmoothNormalColors::Bake()
{
    NuvroEngine::GameObject& object = *gameObject().Get();
    const ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = object.GetComponent<NuvroEngine::MeshFilter>();
    if (!NuvroEngine::Object::op_Implicit(filter.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNoMeshFilterError, object);
        return;
    }
    const ScriptRuntime::Ref<NuvroEngine::Mesh> mesh = filter->sharedMesh();
    if (!NuvroEngine::Object::op_Implicit(mesh.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNoMeshError, object);
        return;
    }
    if (!ComputeColors(*mesh.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNormalCountError, object);
        return;
    }
    LogWithObject(&NuvroEngine::Debug::Log, kDoneText, object);
}

bool SmoothNormalColors::ComputeColors(NuvroEngine::Mesh& mesh)
{
    const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Vector3> normalArray = mesh.normals();
    const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Vector3> positionArray = mesh.vertices();
    const int32_t normalCount = normalArray != nullptr ? normalArray->Length() : 0;
    const int32_t positionCount = positionArray != nullptr ? positionArray->Length() : 0;
    // Every vertex reads the normal at its own index: a shorter normal channel would be read
    // past its end, a longer one would leave colours without a vertex.
    if (normalCount != positionCount)
        return false;
    std::vector<NuvroEngine::Vector3> normals(static_cast<size_t>(normalCount));
    std::vector<NuvroEngine::Vector3> positions(static_cast<size_t>(positionCount));
    for (int32_t i = 0; i < normalCount; ++i)
    {
        normals[static_cast<size_t>(i)] = (*normalArray.Get())[i];
        positions[static_cast<size_t>(i)] = (*positionArray.Get())[i];
    }

    // Each group is compared through its first vertex only, so a chain of vertices each
    // within the tolerance of the next does not merge into one group.
    std::vector<std::vector<int32_t>> groups;
    for (int32_t i = 0; i < positionCount; ++i)
    {
        bool joined = false;
        for (std::vector<int32_t>& group : groups)
            if (positions[static_cast<size_t>(group.front())] == positions[static_cast<size_t>(i)])
            {
                group.push_back(i);
                joined = true;
                break;
            }
        if (!joined)
            groups.push_back({i});
    }

    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Color>> colors = ScriptRuntime::NewArray<NuvroEngine::Color>(normalCount);
    for (const std::vector<int32_t>& group : groups)
    {
        NuvroEngine::Vector3 n{0.0f, 0.0f, 0.0f};
        for (int32_t j : group)
            n = n + normals[static_cast<size_t>(j)];
        n.Normalize();
        if (Mode == kStretchedMode)
        {
            float spread = 0.0f;
            for (int32_t j : group)
                spread += NuvroEngine::Vector3::Dot(normals[static_cast<size_t>(j)], n);
            const float mean = spread / static_cast<float>(group.size());
            const float angle = std::acos(mean);
            // The cosine of the angle, written as the sine of its complement in degrees.
            const float lengthening = std::sin((angle * -57.29578f + 180.0f + (-90.0f)) * 0.017453292f);
            n = n * (0.5f / lengthening);
        }
        for (int32_t j : group)
            (*colors.Get())[j] = NuvroEngine::Color{n.x, n.y, n.z, 1.0f};
    }
    mesh.set_colors(colors);
    return true;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothNormalColors, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothNormalColors")
{
    c.Field("Mode", &Game::AbilityEffects::SmoothNormalColors::Mode);
    c.Field("BakeOnStart", &Game::AbilityEffects::SmoothNormalColors::BakeOnStart);
    c.Field("BakeRequested", &Game::AbilityEffects::SmoothNormalColors::BakeRequested);
    c.Method("Start", &Game::AbilityEffects::SmoothNormalColors::Start);
    c.Method("Update", &Game::AbilityEffects::SmoothNormalColors::Update);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothNormalMarker, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothNormalMarker") {}
