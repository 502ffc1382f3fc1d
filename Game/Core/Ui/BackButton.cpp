/*
 * Turns a press of the Escape key into one click on one button. Every enabled button polls the key
 * in Update, but they share one press state, so the first to see the press handles it for all of
 * them. Handling looks through all buttons in the scene, picks one by priority and usability, and
 * clicks its UI item. Each button follows the app manager's pause state, which lifts the repeat
 * interval.
 */
#include "Game/Core/Ui/BackButton.h"

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Core
{
using NuvroEngine::Object;
using ScriptRuntime::Ref;

namespace
{
// The press state all buttons share, kept for one run of the runtime.
struct PressState
{
    float lastPressTime = 0.0f;
    bool pending = false;
    // The frame of the last accepted press: every button sees the key go down in that
    // frame, and a paused one would otherwise take the same press again.
    int32_t lastPressFrame = -1;
    uint64_t generation = 0;
};

PressState& Presses()
{
    static PressState state;
    // The static outlives a restart of the runtime, so a changed generation discards the old
    // press; its time and frame mean nothing in the new run.
    if (state.generation != ScriptRuntime::RuntimeGeneration())
        state = PressState{0.0f, false, -1, ScriptRuntime::RuntimeGeneration()};
    return state;
}

void Click(const Ref<BackButton>& button)
{
    // The press is cleared before the click, so it is already used up while the click handlers
    // run.
    Presses().pending = false;
    button->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item().SimulateClick();
}
} // namespace

void BackButton::OnEnable()
{
    Ref<PersistentAppManager> manager = PersistentAppManager::Instance();
    manager->add_PauseChanged(PersistentAppManager::FlagHandler(this, &BackButton::OnPauseChanged));
    // The event reports changes only, so a button enabled during a pause has to read the current
    // state itself.
    paused = manager->IsPaused();
}

void BackButton::OnDisable()
{
    // The manager may be gone before the button, for instance during shutdown.
    if (Ref<PersistentAppManager> manager = PersistentAppManager::Instance(); manager != nullptr)
        manager->remove_PauseChanged(PersistentAppManager::FlagHandler(this, &BackButton::OnPauseChanged));
}

void BackButton::Update()
{
    PressState& presses = Presses();
    const int32_t frame = NuvroEngine::Time::frameCount();
    if (NuvroEngine::Input::GetKeyDown(NuvroEngine::KeyCode::Escape) && !presses.pending && frame != presses.lastPressFrame)
    {
        const float now = NuvroEngine::Time::time();
        // With the last press at 2.0 s, one at 2.005 s is dropped and one at 2.1 s is taken. While
        // paused the interval does not count, and only the frame check above keeps the other
        // buttons from repeating the press.
        if (now - presses.lastPressTime > kRepeatInterval || paused)
        {
            presses.lastPressTime = now;
            presses.lastPressFrame = frame;
            presses.pending = true;
        }
    }
    if (!presses.pending)
        return;
    HandlePendingPress();
    // This also covers the case that no button was usable: the press is spent and does not click a
    // button that appears later.
    presses.pending = false;
}

// The first pass finds the highest priority among usable buttons, the second clicks a preferred
// button of exactly that priority, and the third takes the first usable one whatever its priority.
// With a plain 3 and a preferred 1 the top is 3, no preferred button has it, and the third pass
// decides.
void BackButton::HandlePendingPress()
{
    Ref<ScriptRuntime::Array<Ref<BackButton>>> buttons = Object::FindObjectsOfType<BackButton>();
    // Starting at zero means negative priorities never become the top; such a button can be
    // clicked only by the last pass.
    int32_t top = 0;
    for (const Ref<BackButton>& button : *buttons)
        if (IsUsable(button) && button->priority > top)
            top = button->priority;
    // IsUsable comes last in the condition because it looks up several components.
    for (const Ref<BackButton>& button : *buttons)
        if (button->preferred && button->priority == top && IsUsable(button))
        {
            Click(button);
            return;
        }
    for (const Ref<BackButton>& button : *buttons)
        if (IsUsable(button))
        {
            Click(button);
            return;
        }
}

bool BackButton::IsUsable(Ref<BackButton> button)
{
    Ref<NuvroEngine::GameObject> object = button->gameObject();
    Ref<Sprite2DToolkit::UIItemComponent> item = object->GetComponent<Sprite2DToolkit::UIItemComponent>();
    // Without the UI item there is nothing to click.
    if (item == nullptr || !item->enabled())
        return false;
    bool colliderEnabled = false;
    if (Ref<NuvroEngine::Collider2D> flat = object->GetComponent<NuvroEngine::Collider2D>(); flat != nullptr)
        colliderEnabled = flat->enabled();
    else if (Ref<NuvroEngine::Collider> solid = object->GetComponent<NuvroEngine::Collider>(); solid != nullptr)
        colliderEnabled = solid->enabled();
    if (!colliderEnabled)
        return false;
    // The world scale includes the parents, so a button at 0.05 under a parent at 0.1 comes to
    // 0.005 and does not count.
    if (button->transform()->lossyScale().x < kSmallestScale)
        return false;
    return object->activeInHierarchy();
}

void BackButton::DestroyObject(Ref<NuvroEngine::Object> target)
{
    Object::Destroy(target.Get());
}

void BackButton::ResetStatics()
{
    // The current generation is stored along with the cleared values, so the next access does not
    // reset the state again.
    Presses() = PressState{0.0f, false, -1, ScriptRuntime::RuntimeGeneration()};
}

float BackButton::LastPressTime()
{
    return Presses().lastPressTime;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::BackButton, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "BackButton")
{
    using Game::Core::BackButton;
    c.Field("preferred", &BackButton::preferred);
    c.Field("priority", &BackButton::priority);
    c.Field("paused", &BackButton::paused);
    c.Method("OnEnable", &BackButton::OnEnable);
    c.Method("OnDisable", &BackButton::OnDisable);
    c.Method("OnPauseChanged", &BackButton::OnPauseChanged);
    c.Method("Update", &BackButton::Update);
    c.Method("IsUsable", &BackButton::IsUsable);
    c.Method("DestroyObject", &BackButton::DestroyObject);
}
