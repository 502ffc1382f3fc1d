/*
 * Runs the hint through event subscriptions and one coroutine. Start either destroys the component
 * or listens to the spawner; OnObjectAdded ends that listening at the first spin drop and starts
 * Run. Run then owns the rest: it spawns the shared hint before subscribing Show and Hide, which
 * use it unchecked, and polls the Used flag that OnUsed sets. The unlock key is written last, so a
 * run cut short leaves the hint due again.
 */
#include "Game/Story/Tutorial/TutorialHintAnchor.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
using Game::Battle::BattleSpinDrop;
using Game::Battle::DropSpawner;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void TutorialHintAnchor::Start()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Without player data the hint counts as not yet seen. The return matters because nothing may
    // be subscribed for a component about to go.
    if ((player != nullptr && player->IsUnlocked(kUnlockKey)) || NuvroEngine::Time::frameCount() == 1)
    {
        NuvroEngine::Object::Destroy(this);
        return;
    }
    if (battle == nullptr)
        battle = Game::Battle::BattleManager::Instance();
    spawner = DropSpawner::Instance();
    spawner->add_PickupRegistered(DropSpawner::PickupEvent::Handler(this, &TutorialHintAnchor::OnObjectAdded));
}

void TutorialHintAnchor::OnDestroy()
{
    // The spawner is still unset when Start gave up early, and it may be destroyed before this
    // component. The handler built here has to match the one added in Start by object and method.
    if (NuvroEngine::Object::op_Implicit(spawner.Get()))
        spawner->remove_PickupRegistered(DropSpawner::PickupEvent::Handler(this, &TutorialHintAnchor::OnObjectAdded));
}

void TutorialHintAnchor::OnObjectAdded(Ref<NuvroEngine::GameObject> added)
{
    Ref<BattleSpinDrop> drop = added != nullptr ? added->GetComponent<BattleSpinDrop>() : nullptr;
    if (drop == nullptr)
        return;
    // Unsubscribing comes before the coroutine starts: a second Run would share hint and Used with
    // the first.
    spawner->remove_PickupRegistered(DropSpawner::PickupEvent::Handler(this, &TutorialHintAnchor::OnObjectAdded));
    StartCoroutine(Run(drop));
}

void TutorialHintAnchor::Show()
{
    hint->gameObject()->SetActive(true);
    hint->ShowTap();
}

void TutorialHintAnchor::Hide()
{
    hint->gameObject()->SetActive(false);
}

ScriptRuntime::IEnumerator TutorialHintAnchor::Run(Ref<BattleSpinDrop> drop)
{
    drop->ForceResult(kForcedResult);
    while (drop->get_IsSpinning())
        co_yield nullptr;

    hint = Game::Core::ObjectPool::Spawn<TutorialGestureHint>(System::String::New(kHintPath), Vector3{});
    Ref<NuvroEngine::Transform> placed = hint->transform();
    Ref<NuvroEngine::GameObject> display = drop->DisplayObject;
    // The hand becomes a sibling of the display, not its child. Parenting keeps the world pose, so
    // the local position, scale and rotation are set afterwards; set earlier, they would be
    // changed by the move.
    placed->SetParent(display->transform()->parent(), true);
    placed->set_localPosition(Vector3{});
    placed->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    placed->set_localRotation(NuvroEngine::Quaternion::identity());
    Game::Core::GameUtils::SetLayerRecursively(hint->gameObject(), display->layer());
    hint->ShowTap();
    const BattleSpinDrop::Handler show(this, &TutorialHintAnchor::Show);
    const BattleSpinDrop::Handler hide(this, &TutorialHintAnchor::Hide);
    const BattleSpinDrop::Handler used(this, &TutorialHintAnchor::OnUsed);
    drop->add_Activated(show);
    drop->add_Deactivated(hide);
    // A drop spent before the subscription has already gone off, so its state is read once here
    // instead of waiting for an event.
    if (drop->get_IsSpent())
        Hide();
    // Cleared before the handler is added; the other way round, a use could be wiped and the wait
    // would not end.
    Used = false;
    drop->add_Used(used);
    while (!Used)
        co_yield nullptr;
    drop->remove_Used(used);

    // The hand may have been destroyed along with its parent during the wait, and then there is
    // nothing to give back.
    if (NuvroEngine::Object::op_Implicit(hint.Get()))
    {
        // Detached first, so the pooled hand does not stay under the drop's holder and die with
        // it. Keeping the world pose can leave the holder's scale and turn on it, hence the two
        // resets.
        placed->SetParent(nullptr, true);
        placed->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
        placed->set_localRotation(NuvroEngine::Quaternion::identity());
        Game::Core::ObjectPool::Release(hint->gameObject());
    }
    drop->remove_Activated(show);
    drop->remove_Deactivated(hide);
    Game::Figures::PlayerData::Instance()->AddUnlock(kUnlockKey);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialHintAnchor, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialHintAnchor")
{
    using Game::Story::TutorialHintAnchor;
    c.Field("battle", &TutorialHintAnchor::battle);
    // The spawner, the hint and the flag are run state and stay out of serialization; battle is
    // registered without those flags, and Start keeps a value it already has.
    c.Field("spawner", &TutorialHintAnchor::spawner, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("hint", &TutorialHintAnchor::hint, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("Used", &TutorialHintAnchor::Used, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &TutorialHintAnchor::Start);
    c.Method("OnDestroy", &TutorialHintAnchor::OnDestroy);
    c.Method("OnObjectAdded", &TutorialHintAnchor::OnObjectAdded);
    c.Method("Show", &TutorialHintAnchor::Show);
    c.Method("Hide", &TutorialHintAnchor::Hide);
    c.Method("OnUsed", &TutorialHintAnchor::OnUsed);
    c.Method("Run", &TutorialHintAnchor::Run);
}
