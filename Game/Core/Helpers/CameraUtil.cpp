/*
 * Chooses a camera for an object, carries points between cameras, fades a material by a ray's hit
 * and names shader variants. The camera choice filters the cameras by layer once and then runs
 * three ever looser tests over that same list, in its order. The point conversion and the variant
 * naming keep no state between calls. The fade keeps its progress in fields: Awake takes the
 * renderer and marks the fade as finished, Start fills in a missing camera, and LateUpdate, which
 * needs both steps done, casts the ray and moves the alpha.
 */
#include "Game/Core/Helpers/CameraUtil.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "Game/Core/Helpers/RendererComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/GeometryUtility.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Camera;
using NuvroEngine::Object;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
bool RendersMask(const Ref<Camera>& camera, int32_t mask)
{
    return (camera->cullingMask() & mask) != 0;
}

std::string CameraText(const Ref<Camera>& camera)
{
    // The implicit test is false for a destroyed camera as well as for an empty reference, so
    // ToString is reached only on a live one.
    if (!Object::op_Implicit(camera.Get()))
        return "null";
    return System::String::Utf8Of(camera->ToString());
}

// Each group's first element is its tag, the others its keywords.
struct KeywordGroup
{
    const char* tag;
    std::vector<const char*> keywords;
};

const std::array<KeywordGroup, 7>& KeywordGroups()
{
    // The order of the groups is the order of the tags in a variant's name, so moving a row
    // changes which shader is searched for.
    static const std::array<KeywordGroup, 7> groups = {{
        {"Rim", {"RIM_ON", "RIM_SOFT"}},
        {"Fog", {"FOG_ON"}},
        {"Tint", {"TINT_ON"}},
        {"Glow", {"GLOW_ON"}},
        {"Cutout", {"CUTOUT_ON"}},
        {"Scroll", {"SCROLL_ON"}},
        {"Outline", {"OUTLINE_ON"}},
    }};
    return groups;
}
} // namespace

Ref<Camera> CameraUtil::FindCameraFor(Ref<NuvroEngine::GameObject> gameObject)
{
    // Raises the script exception here, before the layer is read through an empty reference.
    if (gameObject.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The shift is done unsigned and the layer cut to its low five bits, so it is defined for any
    // value: layer 6 gives 64, layer 31 the sign bit, and 32 wraps round to bit 0.
    const int32_t layerMask = static_cast<int32_t>(1u << (static_cast<uint32_t>(gameObject->layer()) & 31u));
    std::vector<Ref<Camera>> eligible;
    Ref<ScriptRuntime::Array<Ref<Camera>>> cameras = Camera::allCameras();
    for (const Ref<Camera>& camera : *cameras)
        if (RendersMask(camera, layerMask))
            eligible.push_back(camera);
    if (eligible.empty())
        return nullptr;

    // Only the one renderer the search returns is tested. If no eligible camera sees it, control
    // falls through to the box test.
    if (Ref<NuvroEngine::Renderer> renderer = gameObject->GetComponentInChildren<NuvroEngine::Renderer>(); renderer != nullptr)
        for (const Ref<Camera>& camera : eligible)
            if (RendererVisibility::IsVisibleFrom(renderer, camera))
                return camera;

    const Vector3 position = gameObject->transform()->position();
    // The box reaches half a unit from the position along each axis, which gives an object without
    // a visible renderer some extent to test.
    const NuvroEngine::Bounds box = NuvroEngine::Bounds::New(position, Vector3::one());
    for (const Ref<Camera>& camera : eligible)
    {
        Ref<ScriptRuntime::Array<NuvroEngine::Plane>> planes = NuvroEngine::GeometryUtility::CalculateFrustumPlanes(camera.Get());
        if (NuvroEngine::GeometryUtility::TestPlanesAABB(planes.Get(), box))
            return camera;
    }

    Ref<Camera> nearest;
    float nearestDistance = 0.0f;
    for (const Ref<Camera>& camera : eligible)
    {
        const float distance = Vector3::Distance(position, camera->transform()->position());
        // The empty check takes the first camera whatever its distance, so the starting 0 is never
        // compared. The strict comparison keeps the earlier camera on a tie.
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = camera;
            nearestDistance = distance;
        }
    }
    return nearest;
}

Vector3 CameraUtil::ConvertPoint(Ref<Camera> source, Ref<Camera> destination, Vector3 point)
{
    if (!Object::op_Implicit(source.Get()) || !Object::op_Implicit(destination.Get()))
    {
        const std::string message = std::string(kConvertErrorStart) + CameraText(source) + kConvertErrorMiddle + CameraText(destination) + kConvertErrorEnd;
        NuvroEngine::Debug::LogError(System::String::New(message));
        return point;
    }
    // The z of the screen point is the depth before the source camera; handing it on unchanged
    // sets the depth before the destination.
    return destination->ScreenToWorldPoint(source->WorldToScreenPoint(point));
}

void RaycastAlphaFade::ctor()
{
    // With toAlpha at 1 the object counts as shown, so a first frame without a hit starts no fade.
    // fromAlpha needs no value here, since a change of direction sets it before it is read.
    fadeDuration = 0.5f;
    toAlpha = 1.0f;
}

void RaycastAlphaFade::Awake()
{
    fadeRenderer = GetComponent<NuvroEngine::Renderer>();
    // An elapsed time equal to the duration means that no fade is running. It is copied here and
    // not in ctor, so a duration assigned in between is respected.
    elapsed = fadeDuration;
}

void RaycastAlphaFade::Start()
{
    if (!Object::op_Implicit(viewCamera.Get()))
        viewCamera = Camera::main();
}

void RaycastAlphaFade::LateUpdate()
{
    if (viewCamera.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const Vector3 screenPoint = target != nullptr
                                    ? viewCamera->WorldToScreenPoint(target->position())
                                    : Vector3{static_cast<float>(viewCamera->pixelWidth()) * 0.5f, static_cast<float>(viewCamera->pixelHeight()) * 0.5f, 0.0f};
    lastRay = viewCamera->ScreenPointToRay(screenPoint);
    lastHits = NuvroEngine::Physics::RaycastAll(lastRay);

    const Vector3 down = -transform()->up();
    // The length is tested first, so an empty result never reaches element 0 and counts as a clear
    // view.
    const float wanted = lastHits->Length() > 0 && (*lastHits)[0].normal() == down ? 0.0f : 1.0f;
    if (toAlpha != wanted)
    {
        fromAlpha = wanted == 0.0f ? 1.0f : 0.0f;
        toAlpha = wanted;
        // Mirrors the progress so the alpha does not jump. Turning back 0.2 s into a 0.5 s fade
        // from 1 to 0, at alpha 0.6, gives 0.3 s of a fade from 0 to 1, again 0.6. From rest the
        // result is 0, a full fade.
        elapsed = fadeDuration - elapsed;
    }
    // A duration of 0 never passes this test, so the division below has no zero divisor.
    if (elapsed < fadeDuration)
    {
        elapsed += NuvroEngine::Time::deltaTime();
        // Stops the last step exactly at the end, which makes the ratio 1 and ends the fade for
        // the next frame.
        if (elapsed > fadeDuration)
            elapsed = fadeDuration;
        if (fadeRenderer.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        Ref<NuvroEngine::Material> material = fadeRenderer->material();
        NuvroEngine::Color color = material->color();
        color.a = NuvroEngine::Mathf::Lerp(fromAlpha, toAlpha, elapsed / fadeDuration);
        material->set_color(color);
    }
}

Ref<System::String> ShaderVariantFinder::VariantName(Ref<NuvroEngine::Material> material)
{
    std::string start = kLitStart;
    if (Ref<NuvroEngine::Shader> shader = material->shader(); Object::op_Implicit(shader.Get()))
    {
        std::string name = System::String::Utf8Of(shader->name());
        // The marker is lower case, so the name is lowered before the search. The cast to unsigned
        // char matters because tolower is undefined for negative values other than EOF.
        for (char& character : name)
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        if (name.find(kUnlitMarker) != std::string::npos)
            start = kUnlitStart;
    }
    std::string name = start;
    Ref<ScriptRuntime::Array<Ref<System::String>>> enabled = material->shaderKeywords();
    // Groups form the outer loop, so tags follow the table and not the material's keyword order.
    // Each matching keyword adds its tag, so RIM_ON with RIM_SOFT gives "Rim Rim".
    for (const KeywordGroup& group : KeywordGroups())
        for (const Ref<System::String>& keyword : *enabled)
        {
            const std::string text = System::String::Utf8Of(keyword);
            for (const char* candidate : group.keywords)
                if (text == candidate)
                {
                    name += kSeparator;
                    name += group.tag;
                }
        }
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    // An unchanged name means that no keyword matched: "Mobile/Lit" becomes "Nuvro/Mobile/Lit",
    // while "Mobile/Lit Fog" goes under "Nuvro/Variants/".
    return System::String::New(name == start ? kBasePrefix + name : kVariantPrefix + name);
}

Ref<NuvroEngine::Shader> ShaderVariantFinder::FindVariant(Ref<NuvroEngine::Material> material)
{
    return NuvroEngine::Shader::Find(VariantName(std::move(material)));
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::RaycastAlphaFade, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "RaycastAlphaFade")
{
    using Game::Core::RaycastAlphaFade;
    c.Field("viewCamera", &RaycastAlphaFade::viewCamera);
    c.Field("target", &RaycastAlphaFade::target);
    c.Field("fadeDuration", &RaycastAlphaFade::fadeDuration);
    c.Field("fadeRenderer", &RaycastAlphaFade::fadeRenderer);
    c.Field("lastRay", &RaycastAlphaFade::lastRay);
    c.Field("lastHits", &RaycastAlphaFade::lastHits);
    c.Field("fromAlpha", &RaycastAlphaFade::fromAlpha);
    c.Field("toAlpha", &RaycastAlphaFade::toAlpha);
    c.Field("elapsed", &RaycastAlphaFade::elapsed);
    c.Method("ctor", &RaycastAlphaFade::ctor);
    c.Method("Awake", &RaycastAlphaFade::Awake);
    c.Method("Start", &RaycastAlphaFade::Start);
    c.Method("LateUpdate", &RaycastAlphaFade::LateUpdate);
}
