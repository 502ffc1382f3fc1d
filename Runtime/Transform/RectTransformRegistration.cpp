// Registers the RectTransform class: its systems, its player-loop step, its handler
// of the before-parent-changed message, its animation binding and its messages.

#include "Runtime/Transform/RectTransformRegistration.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformPropertyBinding.h"
#include "Runtime/Transform/TransformRegistration.h"

namespace
{
struct RectTransformMessages
{
    EngineMessage removed{"OnRectTransformRemoved", EngineMessage::kSendToScripts};
    EngineMessage dimensionsChange{"OnRectTransformDimensionsChange", EngineMessage::kSendToScripts};
};
// Null until the class is first registered. The two message getters dereference it unchecked, so
// RectTransformMessagesDefined has to be true before they are called.
RectTransformMessages* s_RectTransformMessages = nullptr;

void OnBeforeParentChanged(Object*, int32_t, const void*)
{
    // Pending moves must become anchored positions while the old parent still applies. With
    // centred anchors, local y 30 is -20 in a parent spanning 0 to 100, but would be -70 in one
    // spanning 0 to 200.
    UI::RectTransform::UpdateAllRectTransforms();
}

void InitializeRectTransformClass()
{
    UI::RectTransform::InitializeClass();
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateRectTransform, &UI::RectTransform::UpdateAllRectTransforms);
    // The handler is keyed by a Transform message, so it can only be added once those messages
    // exist.
    if (TransformMessagesDefined())
        GetMessageDispatchTable().RegisterHandler(UI::RectTransform::GetTypeStatic(), GetBeforeTransformParentChangedMessage(), &OnBeforeParentChanged,
                                                  nullptr);
    RegisterRectTransformPropertyBinding();
}

void CleanupRectTransformClass()
{
    // The binding and the player-loop callback go before CleanupClass, so that neither can reach
    // the change systems after they are removed.
    UnregisterRectTransformPropertyBinding();
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateRectTransform, nullptr);
    UI::RectTransform::CleanupClass();
}
} // namespace

void RegisterRectTransformClasses()
{
    // A second call for the same registry changes nothing.
    if (FindTypeByPersistentID(224) == &UI::RectTransform::s_Type)
        return;
    // Messages left from an earlier registration are reused, which keeps references to them valid.
    if (s_RectTransformMessages == nullptr)
        s_RectTransformMessages = NuvroNew<RectTransformMessages>(kMemBaseObject);
    // The id 224 must stay equal to the one in the check above, or a repeated call would no longer
    // be recognised.
    RegisterObjectClass({&UI::RectTransform::s_Type, Transform::GetTypeStatic(), "RectTransform", "UI", "Core", 224, sizeof(UI::RectTransform),
                         &ProduceObjectOfType<UI::RectTransform>, &InitializeRectTransformClass, nullptr, &CleanupRectTransformClass});
}

void UnregisterRectTransformMessages()
{
    if (s_RectTransformMessages == nullptr)
        return;
    NuvroDelete(s_RectTransformMessages, kMemBaseObject);
    s_RectTransformMessages = nullptr;
}

bool RectTransformMessagesDefined() { return s_RectTransformMessages != nullptr; }
const EngineMessage& GetRectTransformRemovedMessage() { return s_RectTransformMessages->removed; }
const EngineMessage& GetRectTransformDimensionsChangeMessage() { return s_RectTransformMessages->dimensionsChange; }
