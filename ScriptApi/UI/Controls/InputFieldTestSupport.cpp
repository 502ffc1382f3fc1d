/*
 * Builds and takes apart the scene that the input field tests share. An event system with a
 * scripted input comes first, then a field with a label in a grid font, and last a listener that
 * records the field's two events. The fake text entry and text calls stand in for the platform
 * underneath, so they are created before the components and destroyed after them. Teardown runs in
 * the opposite direction: references, static state, host, fakes, base fixture.
 */
#include "ScriptApi/UI/Controls/InputFieldTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UI/StencilMaterialCache.h"

namespace NuvroEngine::UI
{
void InputFieldTestFixture::SetUp()
{
    // Has to run first: the host used below comes from the base fixture.
    UIEventTestFixture::SetUp();
    entry = std::make_unique<FakeTextEntry>();
    entry->platform = kNoKeyboardPlatform;
    textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
    textCalls->m_EndOfTextRecord = true;

    Ref<NuvroEngine::GameObject> systemObject = host->NewGameObject();
    system = host->AddComponent<EventSystem>(systemObject.Get());
    // The field takes the focus only under a current event system; without one
    // ActivateInputFieldInternal returns early and Focus would fail its assertion.
    system->OnEnable();
    source = host->AddComponent<TestScriptedInput>(systemObject.Get());
    module = host->AddComponent<StandaloneInputModule>(systemObject.Get());
    module->set_inputOverride(source);
    module->OnEnable();
    system->Update();

    Ref<NuvroEngine::GameObject> fieldObject = host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{0, 0, 0});
    Ref<NuvroEngine::GameObject> textObject =
        host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
    host->AddComponent<NuvroEngine::CanvasRenderer>(textObject.Get());
    label = host->AddComponent<Text>(textObject.Get());
    // A label without a font would make ActivateInputField return without asking for the focus.
    label->set_font(textCalls->NewFont("Grid", true));
    field = host->AddComponent<InputField>(fieldObject.Get());
    field->set_textComponent(label);
    listener = host->AddComponent<InputFieldEditListener>(host->NewGameObject().Get());
    field->onValueChanged()->AddListener(InputField::OnChangeEvent::Action(listener.Get(), &InputFieldEditListener::OnChanged));
    field->onEndEdit()->AddListener(InputField::SubmitEvent::Action(listener.Get(), &InputFieldEditListener::OnEndEdit));
}

// The fixture's own references go first, as they would otherwise keep the components alive through
// the collection below.
void InputFieldTestFixture::TearDown()
{
    field = nullptr;
    label = nullptr;
    listener = nullptr;
    system = nullptr;
    module = nullptr;
    source = nullptr;
    Selectable::ResetForTests();
    FontUpdateTracker::ResetForTests();
    Graphic::ResetForTests();
    StencilMaterialCache::ResetForTests();
    EventSystem::ResetForTests();
    // The mesh builders' pooled lists die with the runtime.
    ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
    ListPool<Ref<Mask>>::ResetForTests();
    ListPool<Ref<MaskableGraphic>>::ResetForTests();
    ListPool<Ref<RectMask2D>>::ResetForTests();
    ListPool<NuvroEngine::Vector3>::ResetForTests();
    ListPool<NuvroEngine::Vector4>::ResetForTests();
    ListPool<NuvroEngine::Vector2>::ResetForTests();
    ListPool<NuvroEngine::Color32>::ResetForTests();
    ListPool<int32_t>::ResetForTests();
    // The host holds the field and its label, which hold each other through the label's
    // callbacks; their generators go before the text calls do.
    host.reset();
    // Runs once the host has let go, because a plain release can't free objects that hold each
    // other.
    ScriptRuntime::CollectGarbage();
    textCalls.reset();
    // Outlives the components for the same reason as the text calls: they may still use it while
    // they are being collected.
    entry.reset();
    UIEventTestFixture::TearDown();
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::InputFieldEditListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "InputFieldEditListener") {}
