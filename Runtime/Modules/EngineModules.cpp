// The engine's modules as data: class lists, required components and hook order.

#include "Runtime/Modules/EngineModules.h"

#include <cstring>

namespace
{
// The second value of a class row is its persistent type ID. RegisterDeclaredEngineClasses asks
// the registry for this ID, not for the name, to see whether a class is registered already, so
// changing an ID changes which type is looked for. Rows need not be sorted by it.
const EngineModuleClass kParticleSystemClasses[] = {
    {"ParticleSystem", 198, false},
    {"ParticleSystemRenderer", 199, false},
    {"ParticleSystemForceField", 330, false},
};
// Every class in these lists takes one of the 256 declared slots, even if it is registered already
// and skipped. The lists hold 187 classes together, 16 of them here, so 69 more fit before the
// capacity assertion fires.
const EngineModuleClass kPhysicsClasses[] = {
    {"PhysicMaterial", 134, false},
    {"Rigidbody", 54, false},
    {"Collider", 56, false},
    {"CharacterController", 143, false},
    {"MeshCollider", 64, false},
    {"CapsuleCollider", 136, false},
    {"BoxCollider", 65, false},
    {"SphereCollider", 135, false},
    {"ConstantForce", 75, false},
    {"Joint", 57, false},
    {"HingeJoint", 59, false},
    {"SpringJoint", 145, false},
    {"FixedJoint", 138, false},
    {"CharacterJoint", 144, false},
    {"ConfigurableJoint", 153, false},
    {"PhysicsManager", 55, true},
};
// WheelCollider is listed apart from the other colliders, so FindEngineModuleOfClass answers
// "Vehicles" for it and not "Physics".
const EngineModuleClass kVehiclesClasses[] = {
    {"WheelCollider", 146, false},
};
const EngineModuleClass kClothClasses[] = {
    {"Cloth", 183, false},
};
// The IDs in this list run from 74 to 1818360610 with wide gaps, so they work as lookup keys but
// not as array indices.
const EngineModuleClass kAnimationClasses[] = {
    {"AimConstraint", 895512359, false},
    {"AnimationClip", 74, false},
    {"Animator", 95, false},
    {"AnimatorOverrideController", 221, false},
    {"Avatar", 90, false},
    {"AvatarMask", 319, false},
    {"PositionConstraint", 1818360608, false},
    {"RotationConstraint", 1818360609, false},
    {"ScaleConstraint", 1818360610, false},
    {"LookAtConstraint", 1183024399, false},
    {"Motion", 207, false},
    {"ParentConstraint", 1773428102, false},
    {"RuntimeAnimatorController", 93, false},
    {"Animation", 111, false},
    {"AnimatorController", 91, true},
    {"IConstraint", 285090594, true},
};
const EngineModuleClass kUIClasses[] = {
    {"Canvas", 223, false},
    {"CanvasGroup", 225, false},
    {"CanvasRenderer", 222, false},
};
// TerrainCollider is in neither the Terrain nor the Physics list. Its required pair is therefore
// returned for "TerrainPhysics" alone.
const EngineModuleClass kTerrainPhysicsClasses[] = {
    {"TerrainCollider", 154, false},
};
const EngineModuleClass kVRClasses[] = {
    {"WorldAnchor", 362, false},
};
// No required pairs go with these classes, so the AI row of the module table has a null list with
// count 0.
const EngineModuleClass kAIClasses[] = {
    {"NavMeshAgent", 195, false},
    {"NavMeshObstacle", 208, false},
    {"OffMeshLink", 191, false},
    {"NavMeshData", 238, false},
    {"NavMeshProjectSettings", 126, true},
    {"NavMeshSettings", 196, true},
};
const EngineModuleClass kAssetBundleClasses[] = {
    {"AssetBundle", 142, false},
    {"AssetBundleManifest", 290, false},
};
// WebCamTexture and BaseVideoTexture are listed here, so a search by class name reports "Audio"
// for them, although there is a Video module too.
const EngineModuleClass kAudioClasses[] = {
    {"WebCamTexture", 158, false},
    {"AudioClip", 83, false},
    {"AudioBehaviour", 180, false},
    {"AudioListener", 81, false},
    {"AudioSource", 82, false},
    {"AudioReverbZone", 167, false},
    {"AudioLowPassFilter", 169, false},
    {"AudioHighPassFilter", 165, false},
    {"AudioDistortionFilter", 170, false},
    {"AudioEchoFilter", 168, false},
    {"AudioChorusFilter", 166, false},
    {"AudioReverbFilter", 164, false},
    {"AudioMixer", 240, false},
    {"AudioMixerSnapshot", 272, false},
    {"AudioMixerGroup", 273, false},
    {"AudioManager", 11, true},
    {"SampleClip", 271, true},
    {"AudioFilter", 181, true},
    {"BaseVideoTexture", 237, true},
};
const EngineModuleClass kDirectorClasses[] = {
    {"PlayableDirector", 320, false},
};
const EngineModuleClass kGridClasses[] = {
    {"Grid", 156049354, false},
    {"GridLayout", 1742807556, false},
};
const EngineModuleClass kLocalizationClasses[] = {
    {"LocalizationAsset", 2083778819, false},
};
// TilemapCollider2D is not among these colliders but in the Tilemap list. A class belongs in one
// list only, because the search by class name stops at the first module that has it.
const EngineModuleClass kPhysics2DClasses[] = {
    {"Rigidbody2D", 50, false},
    {"Collider2D", 53, false},
    {"CircleCollider2D", 58, false},
    {"CapsuleCollider2D", 70, false},
    {"EdgeCollider2D", 68, false},
    {"BoxCollider2D", 61, false},
    {"PolygonCollider2D", 60, false},
    {"CompositeCollider2D", 66, false},
    {"Joint2D", 230, false},
    {"AnchoredJoint2D", 229, false},
    {"SpringJoint2D", 231, false},
    {"DistanceJoint2D", 232, false},
    {"FrictionJoint2D", 256, false},
    {"HingeJoint2D", 233, false},
    {"RelativeJoint2D", 254, false},
    {"SliderJoint2D", 234, false},
    {"TargetJoint2D", 257, false},
    {"FixedJoint2D", 255, false},
    {"WheelJoint2D", 235, false},
    {"Effector2D", 248, false},
    {"AreaEffector2D", 249, false},
    {"BuoyancyEffector2D", 253, false},
    {"PointEffector2D", 250, false},
    {"PlatformEffector2D", 251, false},
    {"SurfaceEffector2D", 252, false},
    {"PhysicsUpdateBehaviour2D", 246, false},
    {"ConstantForce2D", 247, false},
    {"PhysicsMaterial2D", 62, false},
    {"Physics2DSettings", 19, true},
};
const EngineModuleClass kSpriteMaskClasses[] = {
    {"SpriteMask", 331, false},
};
const EngineModuleClass kSpriteShapeClasses[] = {
    {"SpriteShapeRenderer", 1971053207, false},
};
const EngineModuleClass kStreamingClasses[] = {
    {"StreamingController", 1542919678, false},
    {"StreamingManager", 1403656975, true},
};
const EngineModuleClass kSubstanceClasses[] = {
    {"ProceduralMaterial", 185, false},
    {"ProceduralTexture", 186, false},
    {"SubstanceArchive", 184, true},
};
const EngineModuleClass kTerrainClasses[] = {
    {"Terrain", 218, false},
    {"Tree", 193, false},
    {"SpeedTreeWindAsset", 228, false},
    {"TerrainData", 156, false},
    {"TerrainLayer", 1953259897, false},
};
// GUIText is listed here while GUIElement and GUITexture are in the Core list, so the three do not
// report the same module.
const EngineModuleClass kTextRenderingClasses[] = {
    {"GUIText", 132, false},
    {"TextMesh", 102, false},
    {"Font", 128, false},
};
const EngineModuleClass kTilemapClasses[] = {
    {"Tilemap", 1839735485, false},
    {"TilemapRenderer", 483693784, false},
    {"TilemapCollider2D", 19719996, false},
};
const EngineModuleClass kUmbraClasses[] = {
    {"OcclusionCullingSettings", 29, true},
};
const EngineModuleClass kNuvroConnectClasses[] = {
    {"NuvroConnectSettings", 310, false},
};
const EngineModuleClass kVFXClasses[] = {
    {"VisualEffectAsset", 2058629509, false},
    {"VisualEffect", 2083052967, false},
    {"VFXRenderer", 73398921, false},
    {"VFXManager", 937362698, true},
};
const EngineModuleClass kVideoClasses[] = {
    {"VideoClip", 329, false},
    {"VideoPlayer", 328, false},
};
const EngineModuleClass kWindClasses[] = {
    {"WindZone", 182, false},
};
// Core is the last row of the module table, so its 58 classes take the declared slots 129 to 186.
// A class added to any other module moves them all up by one.
const EngineModuleClass kCoreClasses[] = {
    {"Behaviour", 8, false},
    {"BillboardAsset", 226, false},
    {"BillboardRenderer", 227, false},
    {"Camera", 20, false},
    {"LowerResBlitTexture", 1480428607, false},
    {"PreloadData", 150, false},
    {"Component", 2, false},
    {"FlareLayer", 124, false},
    {"GUIElement", 133, false},
    {"GUITexture", 131, false},
    {"GUILayer", 92, false},
    {"GameObject", 1, false},
    {"LightmapSettings", 157, false},
    {"LightProbes", 258, false},
    {"QualitySettings", 47, false},
    {"TrailRenderer", 96, false},
    {"LineRenderer", 120, false},
    {"Renderer", 25, false},
    {"RenderSettings", 104, false},
    {"Shader", 48, false},
    {"Material", 21, false},
    {"OcclusionPortal", 41, false},
    {"OcclusionArea", 192, false},
    {"Flare", 121, false},
    {"LensFlare", 123, false},
    {"Projector", 119, false},
    {"Light", 108, false},
    {"Skybox", 45, false},
    {"MeshFilter", 33, false},
    {"Halo", 122, false},
    {"LightProbeProxyVolume", 259, false},
    {"SkinnedMeshRenderer", 137, false},
    {"MeshRenderer", 23, false},
    {"GraphicsSettings", 30, false},
    {"LODGroup", 205, false},
    {"LightProbeGroup", 220, false},
    {"Mesh", 43, false},
    {"NovaBehaviour", 114, false},
    {"ReflectionProbe", 215, false},
    {"ShaderVariantCollection", 200, false},
    {"ComputeShader", 72, false},
    {"TextAsset", 49, false},
    {"Texture", 27, false},
    {"Texture2D", 28, false},
    {"Cubemap", 89, false},
    {"Texture3D", 117, false},
    {"Texture2DArray", 187, false},
    {"CubemapArray", 188, false},
    {"SparseTexture", 171, false},
    {"RenderTexture", 84, false},
    {"CustomRenderTexture", 86, false},
    {"RenderPassAttachment", 1571458007, false},
    {"RectTransform", 224, false},
    {"Transform", 4, false},
    {"SpriteRenderer", 212, false},
    {"Sprite", 213, false},
    {"SortingGroup", 210, false},
    {"SpriteAtlas", 687078895, false},
};
// Each pair reads as "the first class needs the second". The names are plain strings that nothing
// here checks against the class lists, so a misspelt one would reach the visitor unchanged. Only
// direct needs are given: GUILayer names Camera, and Camera's own pair names Transform.
const RequiredComponentPair kCoreRequired[] = {
    {"BillboardRenderer", "Transform"},
    {"Camera", "Transform"},
    {"FlareLayer", "Camera"},
    {"GUIElement", "Transform"},
    {"GUITexture", "Transform"},
    {"GUILayer", "Camera"},
    {"TrailRenderer", "Transform"},
    {"LineRenderer", "Transform"},
    {"Renderer", "Transform"},
    {"Light", "Transform"},
    {"Light", "Transform"},
    {"MeshFilter", "Transform"},
    {"Halo", "Transform"},
    {"SkinnedMeshRenderer", "Transform"},
    {"MeshRenderer", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"SortingGroup", "Transform"},
};
// Repeated rows count like any others: these six pairs cover three classes, and a visitor is
// handed ParticleSystemRenderer with Transform three times. Code that collects the pairs has to
// cope with repeats.
const RequiredComponentPair kParticleSystemRequired[] = {
    {"ParticleSystem", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"ParticleSystemForceField", "Transform"},
};
// ConstantForce and the joints name only Rigidbody; Transform comes in through Rigidbody's own
// pair, so removing that first row would cut the joints off from it as well.
const RequiredComponentPair kPhysicsRequired[] = {
    {"Rigidbody", "Transform"},
    {"Collider", "Transform"},
    {"CharacterController", "Transform"},
    {"MeshCollider", "Transform"},
    {"CapsuleCollider", "Transform"},
    {"BoxCollider", "Transform"},
    {"SphereCollider", "Transform"},
    {"ConstantForce", "Rigidbody"},
    {"Joint", "Rigidbody"},
    {"HingeJoint", "Rigidbody"},
    {"SpringJoint", "Rigidbody"},
    {"FixedJoint", "Rigidbody"},
    {"CharacterJoint", "Rigidbody"},
    {"ConfigurableJoint", "Rigidbody"},
};
const RequiredComponentPair kVehiclesRequired[] = {
    {"WheelCollider", "Transform"},
};
// A class with two needs gets two rows, and a needed class may come from another module: both
// Transform and SkinnedMeshRenderer are in the Core list.
const RequiredComponentPair kClothRequired[] = {
    {"Cloth", "Transform"},
    {"Cloth", "SkinnedMeshRenderer"},
};
const RequiredComponentPair kAnimationRequired[] = {
    {"AimConstraint", "Transform"},
    {"PositionConstraint", "Transform"},
    {"RotationConstraint", "Transform"},
    {"ScaleConstraint", "Transform"},
    {"LookAtConstraint", "Transform"},
    {"ParentConstraint", "Transform"},
};
// Canvas names RectTransform, not Transform as most lists do. CanvasGroup and CanvasRenderer have
// no pair.
const RequiredComponentPair kUIRequired[] = {
    {"Canvas", "RectTransform"},
};
const RequiredComponentPair kTerrainPhysicsRequired[] = {
    {"TerrainCollider", "Transform"},
};
const RequiredComponentPair kVRRequired[] = {
    {"WorldAnchor", "Transform"},
};
// The six filters need AudioBehaviour, which has no pair of its own. Following the pairs from a
// filter therefore ends there and does not lead to Transform.
const RequiredComponentPair kAudioRequired[] = {
    {"AudioListener", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
};
const RequiredComponentPair kGridRequired[] = {
    {"Grid", "Transform"},
    {"Grid", "Transform"},
    {"GridLayout", "Transform"},
};
// Unlike the joints in the Physics list, the 2D joints name Transform as well as Rigidbody2D. Rows
// are visited in the order written, so CompositeCollider2D is the one class here that gets
// Rigidbody2D before Transform.
const RequiredComponentPair kPhysics2DRequired[] = {
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"CircleCollider2D", "Transform"},
    {"CapsuleCollider2D", "Transform"},
    {"EdgeCollider2D", "Transform"},
    {"BoxCollider2D", "Transform"},
    {"PolygonCollider2D", "Transform"},
    {"CompositeCollider2D", "Rigidbody2D"},
    {"CompositeCollider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},
    {"AnchoredJoint2D", "Transform"},
    {"AnchoredJoint2D", "Rigidbody2D"},
    {"SpringJoint2D", "Transform"},
    {"SpringJoint2D", "Rigidbody2D"},
    {"DistanceJoint2D", "Transform"},
    {"DistanceJoint2D", "Rigidbody2D"},
    {"FrictionJoint2D", "Transform"},
    {"FrictionJoint2D", "Rigidbody2D"},
    {"HingeJoint2D", "Transform"},
    {"HingeJoint2D", "Rigidbody2D"},
    {"RelativeJoint2D", "Transform"},
    {"RelativeJoint2D", "Rigidbody2D"},
    {"SliderJoint2D", "Transform"},
    {"SliderJoint2D", "Rigidbody2D"},
    {"TargetJoint2D", "Transform"},
    {"TargetJoint2D", "Rigidbody2D"},
    {"FixedJoint2D", "Transform"},
    {"FixedJoint2D", "Rigidbody2D"},
    {"WheelJoint2D", "Transform"},
    {"WheelJoint2D", "Rigidbody2D"},
    {"ConstantForce2D", "Rigidbody2D"},
};
const RequiredComponentPair kSpriteMaskRequired[] = {
    {"SpriteMask", "Transform"},
};
const RequiredComponentPair kSpriteShapeRequired[] = {
    {"SpriteShapeRenderer", "Transform"},
};
// Camera is a Core class whose own pair names Transform, so StreamingController needs no row for
// Transform to lead there.
const RequiredComponentPair kStreamingRequired[] = {
    {"StreamingController", "Camera"},
};
const RequiredComponentPair kTextRenderingRequired[] = {
    {"GUIText", "Transform"},
    {"TextMesh", "Transform"},
    {"TextMesh", "MeshRenderer"},
};
// TilemapRenderer and TilemapCollider2D both build on Tilemap from their own module, and Transform
// is still written out for each.
const RequiredComponentPair kTilemapRequired[] = {
    {"Tilemap", "Transform"},
    {"Tilemap", "Transform"},
    {"TilemapRenderer", "Tilemap"},
    {"TilemapRenderer", "Transform"},
    {"TilemapCollider2D", "Tilemap"},
    {"TilemapCollider2D", "Transform"},
};
const RequiredComponentPair kVFXRequired[] = {
    {"VisualEffect", "Transform"},
    {"VFXRenderer", "Transform"},
};
const RequiredComponentPair kVideoRequired[] = {
    {"VideoPlayer", "Transform"},
};

// Expands to a braced pointer and count, so kClothRequired becomes {kClothRequired, 2}. The
// argument must be the array itself: given a pointer, sizeof would measure the pointer and the
// count would be wrong.
#define NUVRO_LIST(array) {array, sizeof(array) / sizeof(array[0])}
// One row for each module that has classes. C++ has no zero-length arrays, so a module without
// required pairs gets {nullptr, 0}. A new row also needs its name in kModuleHookOrder, or
// ForEachRequiredComponentPair never reaches its pairs. The order of the rows decides the declared
// slots and which module a search by class name meets first.
const EngineModule kEngineModules[] = {
    {"ParticleSystem", kParticleSystemClasses, sizeof(kParticleSystemClasses) / sizeof(kParticleSystemClasses[0]), NUVRO_LIST(kParticleSystemRequired)},
    {"Physics", kPhysicsClasses, sizeof(kPhysicsClasses) / sizeof(kPhysicsClasses[0]), NUVRO_LIST(kPhysicsRequired)},
    {"Vehicles", kVehiclesClasses, sizeof(kVehiclesClasses) / sizeof(kVehiclesClasses[0]), NUVRO_LIST(kVehiclesRequired)},
    {"Cloth", kClothClasses, sizeof(kClothClasses) / sizeof(kClothClasses[0]), NUVRO_LIST(kClothRequired)},
    {"Animation", kAnimationClasses, sizeof(kAnimationClasses) / sizeof(kAnimationClasses[0]), NUVRO_LIST(kAnimationRequired)},
    {"UI", kUIClasses, sizeof(kUIClasses) / sizeof(kUIClasses[0]), NUVRO_LIST(kUIRequired)},
    {"TerrainPhysics", kTerrainPhysicsClasses, sizeof(kTerrainPhysicsClasses) / sizeof(kTerrainPhysicsClasses[0]), NUVRO_LIST(kTerrainPhysicsRequired)},
    {"VR", kVRClasses, sizeof(kVRClasses) / sizeof(kVRClasses[0]), NUVRO_LIST(kVRRequired)},
    {"AI", kAIClasses, sizeof(kAIClasses) / sizeof(kAIClasses[0]), {nullptr, 0}},
    {"AssetBundle", kAssetBundleClasses, sizeof(kAssetBundleClasses) / sizeof(kAssetBundleClasses[0]), {nullptr, 0}},
    {"Audio", kAudioClasses, sizeof(kAudioClasses) / sizeof(kAudioClasses[0]), NUVRO_LIST(kAudioRequired)},
    {"Director", kDirectorClasses, sizeof(kDirectorClasses) / sizeof(kDirectorClasses[0]), {nullptr, 0}},
    {"Grid", kGridClasses, sizeof(kGridClasses) / sizeof(kGridClasses[0]), NUVRO_LIST(kGridRequired)},
    {"Localization", kLocalizationClasses, sizeof(kLocalizationClasses) / sizeof(kLocalizationClasses[0]), {nullptr, 0}},
    {"Physics2D", kPhysics2DClasses, sizeof(kPhysics2DClasses) / sizeof(kPhysics2DClasses[0]), NUVRO_LIST(kPhysics2DRequired)},
    {"SpriteMask", kSpriteMaskClasses, sizeof(kSpriteMaskClasses) / sizeof(kSpriteMaskClasses[0]), NUVRO_LIST(kSpriteMaskRequired)},
    {"SpriteShape", kSpriteShapeClasses, sizeof(kSpriteShapeClasses) / sizeof(kSpriteShapeClasses[0]), NUVRO_LIST(kSpriteShapeRequired)},
    {"Streaming", kStreamingClasses, sizeof(kStreamingClasses) / sizeof(kStreamingClasses[0]), NUVRO_LIST(kStreamingRequired)},
    {"Substance", kSubstanceClasses, sizeof(kSubstanceClasses) / sizeof(kSubstanceClasses[0]), {nullptr, 0}},
    {"Terrain", kTerrainClasses, sizeof(kTerrainClasses) / sizeof(kTerrainClasses[0]), {nullptr, 0}},
    {"TextRendering", kTextRenderingClasses, sizeof(kTextRenderingClasses) / sizeof(kTextRenderingClasses[0]), NUVRO_LIST(kTextRenderingRequired)},
    {"Tilemap", kTilemapClasses, sizeof(kTilemapClasses) / sizeof(kTilemapClasses[0]), NUVRO_LIST(kTilemapRequired)},
    {"Umbra", kUmbraClasses, sizeof(kUmbraClasses) / sizeof(kUmbraClasses[0]), {nullptr, 0}},
    {"NuvroConnect", kNuvroConnectClasses, sizeof(kNuvroConnectClasses) / sizeof(kNuvroConnectClasses[0]), {nullptr, 0}},
    {"VFX", kVFXClasses, sizeof(kVFXClasses) / sizeof(kVFXClasses[0]), NUVRO_LIST(kVFXRequired)},
    {"Video", kVideoClasses, sizeof(kVideoClasses) / sizeof(kVideoClasses[0]), NUVRO_LIST(kVideoRequired)},
    {"Wind", kWindClasses, sizeof(kWindClasses) / sizeof(kWindClasses[0]), {nullptr, 0}},
    {"Core", kCoreClasses, sizeof(kCoreClasses) / sizeof(kCoreClasses[0]), NUVRO_LIST(kCoreRequired)},
};
#undef NUVRO_LIST

// "Core" first, then the named modules in their order with the modules without classes
// at their fixed places among them.
const char* const kModuleHookOrder[] = {
    "Core", "Accessibility", "AI", "Animation", "CameraFeed", "AssetBundle",
    "Audio", "Cloth", "CrashReporting", "Director", "GameCenter", "Grid",
    "Diagnostics", "ImageConversion", "IMGUI", "Input", "InputLegacy", "JSONSerialize",
    "Localization", "Networking", "NuvroAnalytics", "ParticlesLegacy", "ParticleSystem", "PerformanceReporting",
    "Physics", "Physics2D", "RemoteSettings", "ScreenCapture", "SharedInternals", "SpriteMask",
    "SpriteShape", "Streaming", "Substance", "Subsystems", "Terrain", "TerrainPhysics",
    "TextCore", "TextRendering", "Tilemap", "Timeline", "TLS", "Wire",
    "UI", "UIElements", "Umbra", "NuvroConnect", "VFX", "VR",
    "Vehicles", "Video", "WebRequest", "WebRequestAssetBundle", "WebRequestAudio", "WebRequestTexture",
    "WebRequestWWW", "Wind", "XRInput",
};
} // namespace

// Hands out the table itself with its 28 rows in count. The table has static storage, so the
// pointer stays valid for the whole run and there is nothing to free. sizeof can give the count
// only where the array type is visible, which is why it is returned along with the pointer.
const EngineModule* GetEngineModules(size_t& count)
{
    count = sizeof(kEngineModules) / sizeof(kEngineModules[0]);
    return kEngineModules;
}

// Looks for the exact name, case included: "Physics" finds its row and "physics" does not. Null is
// also the answer for a module that has a place in the hook order but no classes, such as "Input",
// so it does not prove that a name is unknown.
const EngineModule* FindEngineModule(const char* name)
{
    // strcmp has no defined result for a null pointer, so a null name is answered as not found
    // before the loop.
    if (name == nullptr)
        return nullptr;
    // The loop variable has to be a reference, because its address is returned; the address of a
    // copy would dangle after the return.
    for (const EngineModule& module : kEngineModules)
        if (std::strcmp(module.name, name) == 0)
            return &module;
    return nullptr;
}

// Goes from a class name to the name of its module, so "NavMeshAgent" gives "AI". The string
// belongs to the table and must not be freed. Null means that the argument was null or that no
// list has the class.
const char* FindEngineModuleOfClass(const char* className)
{
    if (className == nullptr)
        return nullptr;
    // The search is linear over all lists in table order: "Canvas" is met after the 37 classes of
    // the five modules before UI, and a Core class only after 129 others. That suits occasional
    // lookups better than frequent ones.
    for (const EngineModule& module : kEngineModules)
        for (size_t i = 0; i < module.classCount; ++i)
            if (std::strcmp(module.classes[i].className, className) == 0)
                return module.name;
    return nullptr;
}

// Gives all 57 module names, including the 29 that have no row in the module table. A caller that
// passes these names to FindEngineModule must therefore expect null for some of them.
const char* const* GetModuleHookOrder(size_t& count)
{
    count = sizeof(kModuleHookOrder) / sizeof(kModuleHookOrder[0]);
    return kModuleHookOrder;
}

// An empty list has two meanings that the caller cannot tell apart: the module has a row but no
// pairs, like "AI", or it has no row at all, like "Input" or a null name.
RequiredComponentList GetModuleRequiredComponents(const char* moduleName)
{
    const EngineModule* module = FindEngineModule(moduleName);
    // The small list struct is returned by value, but its pointer leads into the static tables, so
    // it can be kept after the call.
    return module != nullptr ? module->requiredComponents : RequiredComponentList{nullptr, 0};
}

// Calls the visitor once for every row of every pair list and passes userData through untouched.
// The visitor is called without a null check, so it must be a valid function.
void ForEachRequiredComponentPair(RequiredComponentVisitor visitor, void* userData)
{
    // The walk follows the hook order and not the module table. Core is the last row of the table
    // but comes first here, so its 18 pairs are visited first; Accessibility and AI add none, and
    // the nineteenth pair is AimConstraint with Transform.
    for (const char* name : kModuleHookOrder)
    {
        const RequiredComponentList list = GetModuleRequiredComponents(name);
        // An empty list has count 0, so its null pairs pointer is never read and modules without
        // pairs need no test of their own.
        for (size_t i = 0; i < list.count; ++i)
            visitor(list.pairs[i], userData);
    }
}
