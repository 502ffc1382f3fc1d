/*
 * Runs a window's life from activation to close. OnEnable hooks the buttons and resets the state;
 * a press reaches Confirm or OnSecondaryReleased, and both lead to StartClose, which starts
 * CloseRoutine. The routine plays the hide state, raises one of the two events as result tells,
 * then deactivates the object, and that brings OnDisable to unhook the buttons and drop the
 * listeners. The closing flag guards the whole stretch between press and deactivation. The text
 * and layout setters stand apart from this path and skip a widget that is not set.
 */
#include "Game/FrontEnd/Popups/PopupWidget.h"


#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
void SetItemComponentEnabled(const PopupWidget::ButtonRef& button, bool enabled)
{
    if (button == nullptr)
        return;
    button->set_enabled(enabled);
    // The toolkit's item is what takes the touches.
    button->Item().SetEnabled(enabled);
}

// Gives the handler's id, or 0 for a button that is not set; the callers read 0 as "not
// subscribed". The lambda keeps a bare pointer to the pop-up, so the handler has to come off in
// OnDisable.
int AddReleaseHandler(const PopupWidget::ButtonRef& button, PopupWidget* popup)
{
    if (button == nullptr)
        return 0;
    return button->Item().OnReleaseWithItem.Add([popup](Sprite2D::UIItem& item) { popup->OnSecondaryReleased(item); });
}

void RemoveReleaseHandler(const PopupWidget::ButtonRef& button, int& handler)
{
    if (button != nullptr && handler != 0)
        button->Item().OnReleaseWithItem.Remove(handler);
    // Zeroed even when the button is gone, so the next OnEnable subscribes afresh.
    handler = 0;
}
} // namespace

void PopupWidget::SetColourRecursive(Ref<NuvroEngine::GameObject> gameObject, NuvroEngine::Color colour)
{
    if (gameObject == nullptr)
        return;
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = gameObject->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
    if (Ref<RichText::RichTextBase> text = gameObject->GetComponent<RichText::RichTextBase>(); text != nullptr)
        text->set_color(colour);
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    const int32_t count = transform->childCount();
    for (int32_t i = 0; i < count; ++i)
        SetColourRecursive(transform->GetChild(i)->gameObject(), colour);
}

// Each subscription is made only while its id is 0, so a second call adds no duplicate handler.
// All buttons are switched on here, so a DisableConfirm made before activation would lose its
// effect on the confirm item: call it afterwards.
void PopupWidget::OnEnable()
{
    SubscribeConfirm(true);
    if (m_CancelHandler == 0)
        m_CancelHandler = AddReleaseHandler(cancelButton, this);
    if (m_ExtraHandler == 0)
        m_ExtraHandler = AddReleaseHandler(extraButton, this);
    result = false;
    closing = false;
    SetButtonsEnabled(true);
}

void PopupWidget::OnDisable()
{
    SubscribeConfirm(false);
    RemoveReleaseHandler(cancelButton, m_CancelHandler);
    RemoveReleaseHandler(extraButton, m_ExtraHandler);
    m_Confirmed.Clear();
    m_Cancelled.Clear();
}

// Safe to repeat either way, as the id tells whether the click is hooked: subscribing twice still
// leaves one handler, and unsubscribing twice removes it once.
void PopupWidget::SubscribeConfirm(bool subscribe)
{
    if (confirmButton == nullptr)
        return;
    if (subscribe && m_ConfirmHandler == 0)
        m_ConfirmHandler = confirmButton->Item().OnClick.Add([this] { Confirm(); });
    else if (!subscribe && m_ConfirmHandler != 0)
    {
        confirmButton->Item().OnClick.Remove(m_ConfirmHandler);
        m_ConfirmHandler = 0;
    }
}

// Result is set before the close starts because CloseRoutine reads it at the end to choose the
// event.
void PopupWidget::Confirm()
{
    if (closing)
        return;
    result = true;
    StartClose();
}

void PopupWidget::OnSecondaryReleased(Sprite2D::UIItem& item)
{
    if (closing)
        return;
    // Cancel and extra share this handler, so the item's address tells which was released. Neither
    // sets result, so a close from the extra button also counts as cancelled.
    const bool isCancel = cancelButton != nullptr && &cancelButton->Item() == &item;
    if (isCancel || anyButtonCloses)
        StartClose();
}

void PopupWidget::StartClose()
{
    // The first press switches every button off at once, so a second press in the same
    // frame starts no second close.
    closing = true;
    SetButtonsEnabled(false);
    StartCoroutine(CloseRoutine());
}

void PopupWidget::SetButtonsEnabled(bool enabled)
{
    SetItemComponentEnabled(confirmButton, enabled);
    SetItemComponentEnabled(cancelButton, enabled);
    SetItemComponentEnabled(extraButton, enabled);
}

// Spread over frames by the player loop. The animator is tested again on every pass, so a pop-up
// without one, or one that loses it midway, still finishes its close.
ScriptRuntime::IEnumerator PopupWidget::CloseRoutine()
{
    if (animator != nullptr)
        animator->Play(System::String::New(kHideState));
    // One frame passes before the time is read; read at once, it could still be that of the state
    // before the hide state, and a finished one would end the wait too early.
    co_yield nullptr;
    while (animator != nullptr && Core::AnimatorHelper::GetNormalizedTime(animator) < 1.0f)
        co_yield nullptr;
    // The event comes before the deactivation, because OnDisable clears the listeners and nobody
    // would hear it afterwards.
    if (result)
        RaiseConfirmed();
    else
        RaiseCancelled();
    gameObject()->SetActive(false);
}

void PopupWidget::SetNumber(int32_t value)
{
    if (numberText != nullptr)
        numberText->set_text(System::String::New(std::to_string(value)));
}

void PopupWidget::SetPrice(int32_t currency, int32_t amount)
{
    if (numberText != nullptr)
        numberText->set_text(System::String::New(std::string("<sprite name=\"") + (currency == 1 ? kSecondCurrencySprite : kCoinSprite) + "\"> " +
                                                 std::to_string(amount)));
}

// For the value 3 the line reads "x (first) 3" when first is set and "x 3" otherwise.
void PopupWidget::SetCount(bool first, int32_t value)
{
    if (numberText != nullptr)
        numberText->set_text(System::String::New(std::string(kCountPrefix) + (first ? kCountFirstText : kCountOtherText) + " " + std::to_string(value)));
}

// Turns off the collider and the toolkit item, and greys the button with everything below it. The
// button component itself stays enabled, and EnableConfirm reverses the same three steps.
void PopupWidget::DisableConfirm()
{
    if (confirmButton == nullptr)
        return;
    if (Ref<NuvroEngine::BoxCollider2D> collider = confirmButton->GetComponent<NuvroEngine::BoxCollider2D>(); collider != nullptr)
        collider->set_enabled(false);
    confirmButton->Item().SetEnabled(false);
    SetColourRecursive(confirmButton->gameObject(), kDisabledColour);
}

void PopupWidget::EnableConfirm()
{
    if (confirmButton == nullptr)
        return;
    if (Ref<NuvroEngine::BoxCollider2D> collider = confirmButton->GetComponent<NuvroEngine::BoxCollider2D>(); collider != nullptr)
        collider->set_enabled(true);
    confirmButton->Item().SetEnabled(true);
    SetColourRecursive(confirmButton->gameObject(), kEnabledColour);
}

// Centres confirm by changing x alone: a button at (60, -20, -1) moves to (0, -20, -1), keeping
// its height and depth.
void PopupWidget::UseSingleButton()
{
    if (cancelButton != nullptr)
        cancelButton->gameObject()->SetActive(false);
    if (confirmButton == nullptr)
        return;
    Ref<NuvroEngine::Transform> placed = confirmButton->transform();
    const NuvroEngine::Vector3 position = placed->localPosition();
    placed->set_localPosition(NuvroEngine::Vector3{0.0f, position.y, position.z});
}

void PopupWidget::SetLayerRecursive()
{
    Core::GameUtils::SetLayerRecursively(gameObject(), NuvroEngine::LayerMask::NameToLayer(System::String::New(kPopupLayer)));
}

void PopupWidget::SetTitle(const std::string& text)
{
    if (titleText != nullptr)
        titleText->set_text(System::String::New(text));
}

void PopupWidget::SetMessage(const std::string& text)
{
    if (messageText != nullptr)
        messageText->set_text(System::String::New(text));
}
} // namespace Game::FrontEnd

namespace
{
// The two events are not registered as fields below, so their references are reported to the
// visitor here. An event member added to the class needs a line here as well.
void TraversePopupWidget(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* popup = static_cast<Game::FrontEnd::PopupWidget*>(object);
    popup->m_Confirmed.VisitReferences(visitor);
    popup->m_Cancelled.VisitReferences(visitor);
}
} // namespace

// Binds the members to their script names. OnEnable and OnDisable are marked virtual because
// subclasses such as the pawn pop-up override them.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::PopupWidget, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "PopupWidget")
{
    using Game::FrontEnd::PopupWidget;
    c.Field("animator", &PopupWidget::animator);
    c.Field("titleText", &PopupWidget::titleText);
    c.Field("messageText", &PopupWidget::messageText);
    c.Field("confirmButton", &PopupWidget::confirmButton);
    c.Field("cancelButton", &PopupWidget::cancelButton);
    c.Field("extraButton", &PopupWidget::extraButton);
    c.Field("anyButtonCloses", &PopupWidget::anyButtonCloses);
    c.Field("numberText", &PopupWidget::numberText);
    c.Field("result", &PopupWidget::result);
    c.Field("amount", &PopupWidget::amount, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_Amount", &PopupWidget::get_Amount);
    c.Method("SetupRelease", &PopupWidget::SetupRelease);
    c.Traverse(&TraversePopupWidget);
    c.Method("OnEnable", &PopupWidget::OnEnable).Virtual();
    c.Method("OnDisable", &PopupWidget::OnDisable).Virtual();
    c.Method("Confirm", &PopupWidget::Confirm);
    c.Method("SetNumber", &PopupWidget::SetNumber);
    c.Method("SetCount", &PopupWidget::SetCount);
    c.Method("SetPrice", &PopupWidget::SetPrice);
    c.Method("DisableConfirm", &PopupWidget::DisableConfirm);
    c.Method("EnableConfirm", &PopupWidget::EnableConfirm);
    c.Method("UseSingleButton", &PopupWidget::UseSingleButton);
    c.Method("SetLayerRecursive", &PopupWidget::SetLayerRecursive);
    // Bound to the bool getter, not to the int32_t get_Result of the same name.
    c.Method("get_Result", &PopupWidget::Result);
}
