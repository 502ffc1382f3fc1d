/*
 * Tests, sorts, retextures and scales single rendered objects. The sorting setter and the texture
 * swapper look up a renderer on their own object when none is assigned, and both start from its
 * shared material. In the swapper, ApplyVariant calls SwapTexture and then reads loadedTexture to
 * learn whether that succeeded. The scaler looks for its camera in Start and from then on
 * recomputes its scale from the camera's distance and field of view and the screen size; SetFacing
 * just stores a flag that the next Rescale applies.
 */
#include "Game/Core/Helpers/RendererComponents.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/GeometryUtility.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Object;
using ScriptRuntime::Ref;

bool RendererVisibility::IsVisibleFrom(Ref<NuvroEngine::Renderer> renderer, Ref<NuvroEngine::Camera> camera)
{
    // Checked before the planes are calculated, so a missing renderer throws before the camera is
    // used.
    if (renderer.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<ScriptRuntime::Array<NuvroEngine::Plane>> planes = NuvroEngine::GeometryUtility::CalculateFrustumPlanes(camera.Get());
    return NuvroEngine::GeometryUtility::TestPlanesAABB(planes.Get(), renderer->bounds());
}

void SortingLayerSetter::Awake()
{
    // Has to come first: CacheMaterial also fills in targetRenderer, which ApplySorting uses
    // without a check.
    CacheMaterial();
    ApplySorting();
}

void SortingLayerSetter::CacheMaterial()
{
    if (!Object::op_Implicit(targetRenderer.Get()))
        targetRenderer = GetComponent<NuvroEngine::Renderer>();
    // Calling this again after the material has changed replaces what RestoreMaterial brings back.
    savedMaterial = targetRenderer->sharedMaterial();
}

// Needs an earlier CacheMaterial, which sets both the renderer and the saved material.
void SortingLayerSetter::RestoreMaterial()
{
    targetRenderer->set_material(savedMaterial.Get());
}

// The fields are not watched, so code that changes the layer or order at run time has to call this
// again.
void SortingLayerSetter::ApplySorting()
{
    targetRenderer->set_sortingLayerName(sortingLayerName);
    targetRenderer->set_sortingOrder(sortingOrder);
}

void SortingLayerSetter::FindRenderer()
{
    // Replaces even an assigned renderer, unlike the lookup in CacheMaterial, which keeps one.
    targetRenderer = GetComponent<NuvroEngine::Renderer>();
}

void TextureVariantSwapper::ApplyVariant()
{
    if (!Object::op_Implicit(targetRenderer.Get()))
        targetRenderer = GetComponent<NuvroEngine::Renderer>();
    if (Object::op_Implicit(targetRenderer.Get()))
        SwapTexture(System::String::New(Sprite2D::PlatformSuffix()));
    // SwapTexture sets loadedTexture as its last success step, so each of its early returns, and a
    // missing renderer, ends here. A texture kept from an earlier call keeps the component alive.
    if (!Object::op_Implicit(loadedTexture.Get()))
        Object::Destroy(this);
}

// Scans from left to right without overlaps. For "bg1x_sky1x" and "@2x" the ending is "1x", found
// at 2 and 8: "bg" + "@2x", then "_sky" + "@2x", then an empty rest.
std::string TextureVariantSwapper::VariantName(const std::string& name, const std::string& tag)
{
    // Without this, size() - 2 would wrap around and substr would throw.
    if (name.size() < 2)
        return name;
    const std::string ending = name.substr(name.size() - 2);
    std::string result;
    size_t from = 0;
    for (size_t at = name.find(ending); at != std::string::npos; at = name.find(ending, from))
    {
        result.append(name, from, at - from);
        result += tag;
        // Continues in the original name behind the match, so characters that came from tag are
        // not searched again.
        from = at + ending.size();
    }
    result.append(name, from, std::string::npos);
    return result;
}

void TextureVariantSwapper::SwapTexture(Ref<System::String> tag)
{
    Ref<NuvroEngine::Material> material = targetRenderer->sharedMaterial();
    if (!Object::op_Implicit(material.Get()))
        return;
    Ref<NuvroEngine::Texture> previous = material->mainTexture();
    if (!Object::op_Implicit(previous.Get()))
        return;
    const std::string name = System::String::Utf8Of(previous->name());
    const std::string suffix = System::String::Utf8Of(tag);
    // The suffix may stand anywhere in the name; such a texture counts as the current variant and
    // nothing is loaded.
    if (name.find(suffix) != std::string::npos)
        return;
    const std::string path = std::string(kVariantFolder) + VariantName(name, suffix);
    Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(System::String::New(path));
    // Leaves before the material is touched, so a failed load keeps the old texture on display.
    if (!Object::op_Implicit(texture.Get()))
        return;
    // The material gets the new texture before the previous one is unloaded, so it does not point
    // at an unloaded asset in between.
    material->set_mainTexture(texture.Get());
    loadedTexture = texture;
    NuvroEngine::Resources::UnloadAsset(previous);
}

void TextureVariantSwapper::FindRenderer()
{
    targetRenderer = GetComponent<NuvroEngine::Renderer>();
}

void CameraFitScaler::ctor()
{
    widthFactor = 0.0013f;
    heightFactor = 0.0013f;
}

void CameraFitScaler::Start()
{
    // Comes first because Rescale does nothing without a camera.
    FindCamera();
    Rescale();
}

void CameraFitScaler::FindCamera()
{
    // An assigned camera wins over the search by layer.
    if (Object::op_Implicit(fitCamera.Get()))
        return;
    Ref<ScriptRuntime::Array<Ref<System::String>>> names = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*names)[0] = NuvroEngine::LayerMask::LayerToName(gameObject()->layer());
    // An object on layer 8 gives bit 8, so a camera whose culling mask holds that bit matches. The
    // first match in the engine's order is taken; without one fitCamera stays as it was.
    const int32_t mask = NuvroEngine::LayerMask::GetMask(names);
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>> cameras = NuvroEngine::Camera::allCameras();
    for (const Ref<NuvroEngine::Camera>& camera : *cameras)
        if ((camera->cullingMask() & mask) != 0)
        {
            fitCamera = camera;
            return;
        }
}

void CameraFitScaler::Rescale()
{
    if (!Object::op_Implicit(fitCamera.Get()))
        return;
    // Half the field of view, turned from degrees into radians. At 60 degrees and distance 10 the
    // view is 2 * 0.577 * 10, about 11.55 units high.
    const float halfTangent = std::tan(fitCamera->fieldOfView() * 0.5f * 0.017453292f);
    const float distance = NuvroEngine::Vector3::Distance(transform()->position(), fitCamera->transform()->position());
    const float viewHeight = 2.0f * halfTangent * distance;
    // The width follows the screen's ratio, while the choice of factors below follows the camera's
    // own aspect.
    const float viewWidth = viewHeight * static_cast<float>(NuvroEngine::Screen::width()) / static_cast<float>(NuvroEngine::Screen::height());
    float fx = widthFactor;
    float fy = heightFactor;
    const float aspect = fitCamera->aspect();
    // Both limits still use the normal factors. Outside them each alternative replaces its own
    // factor separately, so one can be set without the other.
    if (aspect < 0.75f || aspect > 1.33f)
    {
        fx = altWidthFactor > 0.0001f ? altWidthFactor : widthFactor;
        fy = altHeightFactor > 0.0001f ? altHeightFactor : heightFactor;
    }
    // A negative x scale mirrors the object without changing its size.
    const float side = mirrored ? -1.0f : 1.0f;
    transform()->set_localScale(NuvroEngine::Vector3{side * viewWidth * fx, viewHeight * fy, 1.0f});
}

void CameraFitScaler::SetFacing(int32_t direction)
{
    // Takes effect at the next Rescale. A direction of -3 has the sign -1 and mirrors; 0 has the
    // sign 1 and does not.
    mirrored = NuvroEngine::Mathf::Sign(static_cast<float>(direction)) == -1.0f;
}
} // namespace Game::Core

// The registered names are strings apart from the C++ members, so renaming a member does not
// rename its entry.
NUVRO_SCRIPT_CLASS(Game::Core::SortingLayerSetter, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SortingLayerSetter")
{
    using Game::Core::SortingLayerSetter;
    c.Field("sortingLayerName", &SortingLayerSetter::sortingLayerName);
    c.Field("sortingOrder", &SortingLayerSetter::sortingOrder);
    c.Field("targetRenderer", &SortingLayerSetter::targetRenderer);
    c.Field("savedMaterial", &SortingLayerSetter::savedMaterial);
    c.Method("ctor", &SortingLayerSetter::ctor);
    c.Method("Awake", &SortingLayerSetter::Awake);
    c.Method("CacheMaterial", &SortingLayerSetter::CacheMaterial);
    c.Method("RestoreMaterial", &SortingLayerSetter::RestoreMaterial);
    c.Method("ApplySorting", &SortingLayerSetter::ApplySorting);
    c.Method("FindRenderer", &SortingLayerSetter::FindRenderer);
}

// VariantName is left out: it is a static helper on std::string that C++ code calls directly.
NUVRO_SCRIPT_CLASS(Game::Core::TextureVariantSwapper, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "TextureVariantSwapper")
{
    using Game::Core::TextureVariantSwapper;
    c.Field("targetRenderer", &TextureVariantSwapper::targetRenderer);
    c.Field("loadedTexture", &TextureVariantSwapper::loadedTexture);
    c.Method("Start", &TextureVariantSwapper::Start);
    c.Method("ApplyVariant", &TextureVariantSwapper::ApplyVariant);
    c.Method("SwapTexture", &TextureVariantSwapper::SwapTexture);
    c.Method("FindRenderer", &TextureVariantSwapper::FindRenderer);
}

NUVRO_SCRIPT_CLASS(Game::Core::CameraFitScaler, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "CameraFitScaler")
{
    using Game::Core::CameraFitScaler;
    c.Field("fitCamera", &CameraFitScaler::fitCamera);
    c.Field("widthFactor", &CameraFitScaler::widthFactor);
    c.Field("heightFactor", &CameraFitScaler::heightFactor);
    c.Field("altWidthFactor", &CameraFitScaler::altWidthFactor);
    c.Field("altHeightFactor", &CameraFitScaler::altHeightFactor);
    c.Field("mirrored", &CameraFitScaler::mirrored);
    c.Method("ctor", &CameraFitScaler::ctor);
    c.Method("Start", &CameraFitScaler::Start);
    c.Method("Update", &CameraFitScaler::Update);
    c.Method("FindCamera", &CameraFitScaler::FindCamera);
    c.Method("Rescale", &CameraFitScaler::Rescale);
    c.Method("SetFacing", &CameraFitScaler::SetFacing);
}
