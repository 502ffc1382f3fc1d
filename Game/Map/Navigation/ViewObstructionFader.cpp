/*
 * Keeps two lists of colliders in step: hits is rebuilt at each check, while faded lasts from one
 * check to the next. Update sends a ray through every target; CheckTarget puts what it meets in
 * hits and starts a fade out for what is new to faded. Update then starts a fade back for what is
 * in faded but no longer in hits. Both fades are tweens on the renderer's material, so each kills
 * the other's tween before starting its own. Start has to run before the first check, which needs
 * its camera, layer mask and screen centre.
 */
#include "Game/Map/Navigation/ViewObstructionFader.h"

#include "Game/Core/Helpers/MaterialRestorer.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using NuvroEngine::Collider;
using ScriptRuntime::Ref;

namespace
{
// With these eases a fade out from 1 to 0.1 changes fastest at its start and a fade back fastest
// at its end; halfway through, both stand at about 0.36.
constexpr int32_t kSineOut = 3;
constexpr int32_t kSineIn = 2;

// The tweens are found again by this material, so starting and killing a fade both have to look it
// up here.
Ref<NuvroEngine::Material> FadedMaterialOf(const Ref<Collider>& collider)
{
    Ref<NuvroEngine::Renderer> renderer = collider->GetComponent<NuvroEngine::Renderer>();
    return renderer->material();
}

// The object's kept material back on its renderer.
void PutBackMaterial(const Ref<Collider>& collider)
{
    // Without a keeper the renderer stays on the material the fades worked on.
    if (Ref<Game::Core::MaterialRestorer> keeper = collider->GetComponent<Game::Core::MaterialRestorer>(); keeper != nullptr)
        keeper->Restore();
}
} // namespace

void ViewObstructionFader::ctor()
{
    targets = ScriptRuntime::New<TransformList>();
    fadeAlpha = 0.1f;
    fadeDuration = 0.4f;
    fadeEase = kSineOut;
    restoreDuration = 0.4f;
    restoreEase = kSineIn;
    hits = ScriptRuntime::New<ColliderList>();
    faded = ScriptRuntime::New<ColliderList>();
    hitBuffer = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(kHitCapacity);
    checkInterval = 0.06f;
}

void ViewObstructionFader::Start()
{
    // A camera that is already set wins over the one on this object.
    if (!NuvroEngine::Object::op_Implicit(viewCamera.Get()))
        viewCamera = GetComponent<NuvroEngine::Camera>();
    centerScreenPoint = NuvroEngine::Vector3{static_cast<float>(NuvroEngine::Screen::width()) * 0.5f,
                                             static_cast<float>(NuvroEngine::Screen::height()) * 0.5f, 0.0f};
    // The mask has a single bit set: layer 8 gives 1 << 8 = 256.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kObstructionLayer));
    // An unknown name (-1) wraps to layer 31 rather than shifting by a negative count.
    layerMask = static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) % 32u));
}

void ViewObstructionFader::Update()
{
    // What is already faded stays in the list meanwhile; RestoreAll can still bring it back.
    if (Suspended)
        return;
    const float now = NuvroEngine::Time::time();
    // At 60 frames a second three frames make 0.05 s and the fourth 0.067 s, so every fourth frame
    // checks.
    if (now - lastCheckTime < checkInterval)
        return;
    lastCheckTime = now;
    // The hits of every target are gathered before anything fades back: an object that
    // blocks the view of one target stays faded although the next target's ray misses it.
    hits->Clear();
    for (int32_t i = 0; i < targets->Count(); ++i)
        CheckTarget((*targets)[i]);
    // Runs backwards so that RemoveAt shifts only entries already visited.
    for (int32_t i = faded->Count() - 1; i >= 0; --i)
    {
        const Ref<Collider> collider = (*faded)[i];
        if (hits->Contains(collider))
            continue;
        FadeBack(collider);
        // Once off the list, a collider that blocks the view again during its fade back counts as
        // new and fades out again.
        faded->RemoveAt(i);
    }
}

void ViewObstructionFader::CheckTarget(const Ref<NuvroEngine::Transform>& target)
{
    // The offset is added in world space, before the projection to the screen.
    lastScreenPoint = NuvroEngine::Object::op_Implicit(target.Get()) ? viewCamera->WorldToScreenPoint(target->position() + targetOffset)
                                                                      : centerScreenPoint;
    const NuvroEngine::Ray ray = viewCamera->ScreenPointToRay(lastScreenPoint);
    const int32_t count = NuvroEngine::Physics::defaultPhysicsScene().Raycast(ray.origin(), ray.direction(), hitBuffer.Get(), kRayLength, layerMask);
    // The buffer is shared by all targets, so entries from count on may be left from an earlier
    // ray.
    for (int32_t i = 0; i < count && i < kHitCapacity; ++i)
    {
        Ref<Collider> collider = (*hitBuffer)[i].collider();
        if (collider == nullptr || hits->Contains(collider))
            continue;
        hits->Add(collider);
        // Still faded from an earlier check: its tween runs on instead of starting over.
        if (faded->Contains(collider))
            continue;
        faded->Add(collider);
        FadeOut(collider);
    }
}

void ViewObstructionFader::FadeOut(const Ref<Collider>& collider)
{
    Ref<NuvroEngine::Material> material = FadedMaterialOf(collider);
    // Also drops a fade back still running, and with it its putting back of the material.
    Tweening::TweenHost::KillTarget(material, false);
    Tweening::Fade(material, fadeAlpha, fadeDuration)->SetEase(fadeEase);
    material->set_shader(fadeShader.Get());
}

void ViewObstructionFader::FadeBack(const Ref<Collider>& collider)
{
    Ref<NuvroEngine::Material> material = FadedMaterialOf(collider);
    Tweening::TweenHost::KillTarget(material, false);
    // The object may be destroyed while the tween runs, so the callback tests it first.
    Tweening::Fade(material, 1.0f, restoreDuration)->SetEase(restoreEase).OnComplete([collider] {
        if (NuvroEngine::Object::op_Implicit(collider.Get()))
            PutBackMaterial(collider);
    });
    material->set_shader(fadeShader.Get());
}

void ViewObstructionFader::AddTarget(Ref<NuvroEngine::Transform> target)
{
    // A target listed twice would cast its ray twice and outlast one RemoveTarget.
    if (!targets->Contains(target))
        targets->Add(target);
}

void ViewObstructionFader::RemoveTarget(Ref<NuvroEngine::Transform> target)
{
    // Whatever only this target's ray met fades back at the next check.
    targets->Remove(target);
}

void ViewObstructionFader::RestoreAll()
{
    for (int32_t i = faded->Count() - 1; i >= 0; --i)
    {
        const Ref<Collider> collider = (*faded)[i];
        // The tween has to go first: once the kept material is back, the lookup no longer leads to
        // the faded one.
        Tweening::TweenHost::KillTarget(FadedMaterialOf(collider), false);
        PutBackMaterial(collider);
        faded->RemoveAt(i);
    }
}
} // namespace Game::Map

// AddTarget, RemoveTarget and RestoreAll are not registered here; C++ callers reach them as
// overrides of OccluderFader.
NUVRO_SCRIPT_CLASS(Game::Map::ViewObstructionFader, Game::Map::OccluderFader, "Game.Map.dll", "Game.Map", "ViewObstructionFader")
{
    using Game::Map::ViewObstructionFader;
    c.Field("viewCamera", &ViewObstructionFader::viewCamera);
    c.Field("targets", &ViewObstructionFader::targets);
    c.Field("targetOffset", &ViewObstructionFader::targetOffset);
    c.Field("fadeAlpha", &ViewObstructionFader::fadeAlpha);
    c.Field("fadeDuration", &ViewObstructionFader::fadeDuration);
    c.Field("fadeEase", &ViewObstructionFader::fadeEase);
    c.Field("restoreDuration", &ViewObstructionFader::restoreDuration);
    c.Field("restoreEase", &ViewObstructionFader::restoreEase);
    c.Field("fadeShader", &ViewObstructionFader::fadeShader);
    c.Field("lastScreenPoint", &ViewObstructionFader::lastScreenPoint);
    c.Field("centerScreenPoint", &ViewObstructionFader::centerScreenPoint);
    c.Field("hits", &ViewObstructionFader::hits);
    c.Field("faded", &ViewObstructionFader::faded);
    c.Field("hitBuffer", &ViewObstructionFader::hitBuffer);
    c.Field("layerMask", &ViewObstructionFader::layerMask);
    c.Field("lastCheckTime", &ViewObstructionFader::lastCheckTime);
    c.Field("checkInterval", &ViewObstructionFader::checkInterval);
    c.Method("ctor", &ViewObstructionFader::ctor);
    c.Method("Start", &ViewObstructionFader::Start);
    c.Method("Update", &ViewObstructionFader::Update);
}
