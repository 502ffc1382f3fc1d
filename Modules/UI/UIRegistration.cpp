// What the UI module adds to the engine: its three classes under the namespace "UI", the
// two messages they define, and, through the canvas class's initialisation, the canvas
// manager with its player-loop callbacks and the canvases of a camera rendered alone.

#include "Modules/UI/UIRegistration.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace UI
{
namespace
{
struct UIMessages
{
    EngineMessage hierarchyChanged{"OnCanvasHierarchyChanged", EngineMessage::kSendToScripts};
    EngineMessage groupChanged{"OnCanvasGroupChanged", EngineMessage::kSendToScripts};
};
UIMessages* s_UIMessages = nullptr;

// A camera rendered on its own (a standalone or cubemap render, outside the frame's
// camera loop) gets the camera and world canvases it sees, whether or not it is enabled.
void EmitCanvasGeometryForStandaloneCamera(Camera& camera)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        EmitCanvasGeometryForCamera(*manager, camera);
}

// The canvas class brings the canvas manager, the batch jobs, the systems that size
// the screen-space canvases before the scripts' update and after their late update, and
// the canvases of a camera rendered on its own.
void InitializeCanvasClass()
{
    Canvas::InitializeClass();
    if (GetCanvasBatchBuilder() == nullptr)
        SetCanvasBatchBuilder(&GetCanvasJobBatchBuilder());
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateCanvasRectTransform, &UpdateCanvasRectTransformsInFrame);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateCanvasRectTransform, &UpdateCanvasRectTransformsInFrame);
    GetCameraRenderHooks().standaloneRender = &EmitCanvasGeometryForStandaloneCamera;
}

void CleanupCanvasClass()
{
    if (GetCameraRenderHooks().standaloneRender == &EmitCanvasGeometryForStandaloneCamera)
        GetCameraRenderHooks().standaloneRender = nullptr;
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateCanvasRectTransform, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateCanvasRectTransform, nullptr);
    Canvas::CleanupClass();
    if (GetCanvasBatchBuilder() == &GetCanvasJobBatchBuilder())
        SetCanvasBatchBuilder(nullptr);
}

void RegisterUIModule(ModuleCallbackRegistry&)
{
    RegisterUIClasses();
}

ModuleDeclaration s_UIModule("UI", &RegisterUIModule);
} // namespace

void RegisterUIClasses()
{
    // A second call for the same registry changes nothing.
    if (FindTypeByPersistentID(223) == &Canvas::s_Type)
        return;
    if (s_UIMessages == nullptr)
        s_UIMessages = NuvroNew<UIMessages>(kMemBaseObject);
    RegisterObjectClass({&Canvas::s_Type, Behaviour::GetTypeStatic(), "Canvas", "UI", "UI", 223, sizeof(Canvas), &ProduceObjectOfType<Canvas>,
                         &InitializeCanvasClass, nullptr, &CleanupCanvasClass});
    RegisterObjectClass({&CanvasGroup::s_Type, Behaviour::GetTypeStatic(), "CanvasGroup", "UI", "UI", 225, sizeof(CanvasGroup),
                         &ProduceObjectOfType<CanvasGroup>});
    RegisterObjectClass({&CanvasRenderer::s_Type, Nuvro::Component::GetTypeStatic(), "CanvasRenderer", "UI", "UI", 222, sizeof(CanvasRenderer),
                         &ProduceObjectOfType<CanvasRenderer>, &CanvasRenderer::InitializeClass, nullptr, &CanvasRenderer::CleanupClass});
}

void UnregisterUIMessages()
{
    if (s_UIMessages == nullptr)
        return;
    NuvroDelete(s_UIMessages, kMemBaseObject);
    s_UIMessages = nullptr;
}

const EngineMessage& GetCanvasHierarchyChangedMessage() { return s_UIMessages->hierarchyChanged; }
const EngineMessage& GetCanvasGroupChangedMessage() { return s_UIMessages->groupChanged; }
} // namespace UI
