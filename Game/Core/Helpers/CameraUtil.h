#pragma once
// Helpers that connect the game's several cameras: which camera shows an object, and where
// a point one camera sees lies for another at the same screen position. Beside them, a
// fade of a renderer's material by what the camera's line of sight hits first, and the
// look-up of a shader variant by a material's enabled keywords.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace NuvroEngine
{
class Camera;
class GameObject;
class Material;
class Renderer;
class Shader;
class Transform;
} // namespace NuvroEngine

namespace Game::Core
{
class CameraUtil
{
public:
    static constexpr const char* kConvertErrorStart = "CameraUtil.ConvertPoint needs two cameras, got ";
    static constexpr const char* kConvertErrorMiddle = " and ";
    static constexpr const char* kConvertErrorEnd = "; the point is left as it was.";

    // Among the enabled cameras rendering the object's layer: the first that sees its
    // renderer, else the first whose frustum holds a unit box at its position, else the
    // nearest (the earlier on a tie); none when no camera renders the layer.
    static ScriptRuntime::Ref<NuvroEngine::Camera> FindCameraFor(ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject);
    // The world point at the same screen position and depth for the destination camera; a
    // missing camera logs an error and gives the point back.
    static NuvroEngine::Vector3 ConvertPoint(ScriptRuntime::Ref<NuvroEngine::Camera> source, ScriptRuntime::Ref<NuvroEngine::Camera> destination,
                                             NuvroEngine::Vector3 point);
};

class RaycastAlphaFade : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Awake();
    void Start();
    void LateUpdate();

    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    float fadeDuration;
    ScriptRuntime::Ref<NuvroEngine::Renderer> fadeRenderer;
    NuvroEngine::Ray lastRay;
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> lastHits;
    float fromAlpha;
    float toAlpha;
    float elapsed;
};

class ShaderVariantFinder
{
public:
    static constexpr const char* kUnlitMarker = "unlit";
    static constexpr const char* kUnlitStart = "Mobile/Unlit";
    static constexpr const char* kLitStart = "Mobile/Lit";
    static constexpr const char* kSeparator = " ";
    static constexpr const char* kBasePrefix = "Nuvro/";
    static constexpr const char* kVariantPrefix = "Nuvro/Variants/";

    // The shader named by the start and the tags of the groups the material's keywords
    // match, in the table's order; none when no shader has that name.
    static ScriptRuntime::Ref<NuvroEngine::Shader> FindVariant(ScriptRuntime::Ref<NuvroEngine::Material> material);
    static ScriptRuntime::Ref<System::String> VariantName(ScriptRuntime::Ref<NuvroEngine::Material> material);
};
} // namespace Game::Core
