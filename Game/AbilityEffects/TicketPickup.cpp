/*
 * Pays out a collected ticket at once and then animates it into the counter on screen. OnCollected
 * does the paying, the sound and the marker removal in one call and ends by starting the
 * FlyToCounter coroutine, which spreads the trip over frames. The coroutine fills in the cameras
 * and the counter offset before it first calls Aim, which depends on them and leaves its result in
 * Target; Step and Velocity carry the movement from frame to frame. The marker methods act on the
 * marker's parent object, so a marker must have one.
 */
#include "Game/AbilityEffects/TicketPickup.h"

#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapHud.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::AbilityEffects
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

Vector3 TicketPickup::ScreenToGround(NuvroEngine::Camera* camera, Vector3 screenPoint, float height)
{
    const NuvroEngine::Ray ray = camera->ScreenPointToRay(screenPoint);
    const NuvroEngine::Plane ground = NuvroEngine::Plane::New(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, height, 0.0f});
    // The result of Raycast is ignored and the distance is used as it comes. For a ray from (3,
    // 20, 4) and height 1.5, straight down gives 18.5 and straight up gives -18.5, both ending at
    // (3, 1.5, 4); a level ray gives 0 and so the ray's start.
    float enter = 0.0f;
    ground.Raycast(ray, &enter);
    return ray.GetPoint(enter);
}

Ref<NuvroEngine::GameObject> TicketPickup::MarkerObject() const
{
    // op_Implicit is also false for an engine object that was destroyed while a reference to it
    // remains, which a plain null test would let through. Callers then need to test for null only.
    if (!NuvroEngine::Object::op_Implicit(Marker.Get()) || !NuvroEngine::Object::op_Implicit(Marker->MarkerObject.Get()))
        return nullptr;
    return Marker->MarkerObject;
}

void TicketPickup::Show()
{
    if (Ref<NuvroEngine::GameObject> marker = MarkerObject(); marker != nullptr)
        marker->transform()->parent()->gameObject()->SetActive(true);
    MapCollectible::Show();
}

void TicketPickup::Hide()
{
    // Outside play mode the marker's holder keeps its state.
    if (!NuvroEngine::Application::isPlaying())
        return;
    Ref<NuvroEngine::GameObject> marker = MarkerObject();
    if (marker == nullptr)
        return;
    Ref<NuvroEngine::GameObject> holder = marker->transform()->parent()->gameObject();
    // A holder that is off merely because an ancestor is off is left alone, so its own active flag
    // stays set and it reappears with that ancestor.
    if (holder->activeInHierarchy())
        holder->SetActive(false);
}

void TicketPickup::OnCollected()
{
    Ref<Game::Figures::CurrencyDisplay> counter = Game::Map::MapHud::TicketCounter();
    if (counter == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The ticket counts from here on, before the flight, so the amount does not depend on the trip
    // reaching its end.
    counter->AddAmount(1, true);

    Ref<Core::PickupConfig> config = Core::AssetRegistry::Instance()->PickupConfig();
    if (config == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (config->ShowsBonus)
    {
        ShowBonus(config->BonusAmount);
        Game::Map::MapBonusTracker::AddPickupBonus();
    }

    Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Core::SoundPlayRequest sound;
    sound.name = kPickupSoundName;
    sound.group = Core::SoundGroup::EffectsGroup;
    player->Play(sound);

    if (Ref<NuvroEngine::GameObject> marker = MarkerObject(); marker != nullptr)
    {
        // The marker leaves the context's list before its holder is destroyed, so the list keeps
        // no reference to a dead object. Destroy takes effect later in the frame, which is why the
        // marker can still be used here.
        if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); NuvroEngine::Object::op_Implicit(context.Get()))
            context->RemoveActiveMarker(marker);
        NuvroEngine::Object::Destroy(marker->transform()->parent()->gameObject().Get());
    }

    // The coroutine runs up to its first yield inside this call, so the pickup animation starts in
    // the frame of the collection.
    StartCoroutine(FlyToCounter());
}

void TicketPickup::ShowBonus(float amount)
{
    Ref<NuvroEngine::GameObject> shown = Core::ObjectPool::SpawnByName(System::String::New(kBonusTextPoolName), transform()->position(), true);
    if (shown == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<RichText::RichTextBase> text = shown->GetComponentInChildren<RichText::RichTextBase>();
    if (text == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // "{0}" prints no needless decimals: 2.5 becomes "2.5" and 10.0 becomes "10".
    const std::string number = NuvroEngine::ValueTypeRules::FormatFloats("{0}", &amount, 1)->ToUtf8();
    text->set_text(System::String::New(kBonusTextPrefix + number + kBonusTextSeparator + Core::LocalizationService::GetText(kBonusNameKey)));
}

void TicketPickup::Aim()
{
    const Vector3 counter = Game::Map::MapHud::TicketCounter()->transform()->position();
    // The offset is added to the counter's world position before the projection, so it is in world
    // units and not in pixels. One camera turns the counter into a screen point and the other
    // casts that point back into the map.
    const Vector3 screenPoint = ScreenCamera->WorldToScreenPoint(counter + CounterOffset);
    Target = ScreenToGround(WorldCamera.Get(), screenPoint, kTargetHeight);
}

ScriptRuntime::IEnumerator TicketPickup::FlyToCounter()
{
    Animator->Play(System::String::New(kPickupStateName), 0, 0.0f);
    // Play takes hold when the animator next updates. Without this wait the loop below could read
    // the time of the state that was playing before.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (Core::AnimatorHelper::GetNormalizedTime(Animator) < 0.99f)
        co_yield nullptr;

    ScreenCamera = Core::GameCamera::Instance()->Camera();
    WorldCamera = Game::Map::GameContext::Instance()->MapCamera();
    const Ref<NuvroEngine::Transform> own = transform();
    const Vector3 start = own->position();
    own->set_position(start + (WorldCamera->transform()->position() - start).normalized() * kLiftTowardCamera);
    CounterOffset = Vector3{0.0f, kCounterOffsetY, 0.0f};
    Aim();
    // Step is a distance per frame, fixed once: a delta of 0.1 gives 0.7 units in each later
    // frame, however long that frame takes.
    Step = NuvroEngine::Time::deltaTime() * kSpeedPerDelta;
    Velocity = (Target - own->position()).normalized() * Step;

    // The loop stops once the rest of the way is no longer than one step, so a move cannot
    // overshoot the target it was aimed at. The move comes before the new aim, so a shift of the
    // counter bends the path one frame later.
    while (Step < Vector3::Distance(own->position(), Target))
    {
        own->set_position(own->position() + Velocity);
        Aim();
        Velocity = (Target - own->position()).normalized() * Step;
        co_yield nullptr;
    }
    // Covers the remaining distance, which is at most one step.
    own->set_position(Target);
    Core::ObjectPool::Release(gameObject());
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TicketPickup, Game::Map::MapCollectible, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TicketPickup")
{
    using Game::AbilityEffects::TicketPickup;
    c.Field("Marker", &TicketPickup::Marker);
    c.Field("Animator", &TicketPickup::Animator);
    c.Field("ScreenCamera", &TicketPickup::ScreenCamera);
    c.Field("WorldCamera", &TicketPickup::WorldCamera);
    c.Field("CounterOffset", &TicketPickup::CounterOffset);
    c.Field("Target", &TicketPickup::Target);
    c.Field("Step", &TicketPickup::Step);
    c.Field("Velocity", &TicketPickup::Velocity);
    c.Method("FlyToCounter", &TicketPickup::FlyToCounter);
}
