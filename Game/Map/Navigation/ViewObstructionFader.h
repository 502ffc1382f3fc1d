#pragma once
// Makes the scenery between the map camera and the objects it tracks (the destination
// marker, say) see-through. Every few hundredths of a second it casts a ray from the
// camera through each tracked object's screen point, fades the materials of the
// colliders the ray meets on the obstruction layer (at most three) to a low alpha, and
// fades back those that no longer block the view, whose objects then get their kept
// material again (Game::Core::MaterialRestorer). An object fades back only when no
// target's ray meets it. A missing or destroyed target stands for the middle of the
// screen. While suspended it checks nothing.

#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
class ViewObstructionFader : public OccluderFader
{
public:
    using TransformList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Transform>>;
    using ColliderList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Collider>>;

    // The physics layer of the scenery that may hide what the camera tracks.
    static constexpr const char* kObstructionLayer = "ViewObstruction";
    static constexpr int32_t kHitCapacity = 3;
    static constexpr float kRayLength = 100.0f;

    void ctor();
    void Start();
    void Update();
    void AddTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target) override;
    void RemoveTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target) override;
    // Every faded object back to its kept material at once, without a fade.
    void RestoreAll() override;

    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
    ScriptRuntime::Ref<TransformList> targets;
    NuvroEngine::Vector3 targetOffset;
    float fadeAlpha;
    float fadeDuration;
    int32_t fadeEase;
    float restoreDuration;
    int32_t restoreEase;
    ScriptRuntime::Ref<NuvroEngine::Shader> fadeShader;
    NuvroEngine::Vector3 lastScreenPoint;
    NuvroEngine::Vector3 centerScreenPoint;
    ScriptRuntime::Ref<ColliderList> hits;
    ScriptRuntime::Ref<ColliderList> faded;
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hitBuffer;
    int32_t layerMask;
    float lastCheckTime;
    float checkInterval;

private:
    void CheckTarget(const ScriptRuntime::Ref<NuvroEngine::Transform>& target);
    void FadeOut(const ScriptRuntime::Ref<NuvroEngine::Collider>& collider);
    void FadeBack(const ScriptRuntime::Ref<NuvroEngine::Collider>& collider);
};
} // namespace Game::Map
