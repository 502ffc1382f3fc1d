#pragma once
// The raycaster of a canvas: a pointer on the canvas's display, inside its camera's view,
// hits the canvas's graphics under it (front to back by depth) unless a 3D or 2D physics
// object nearer along the camera's ray blocks them, when blocking is asked for.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/GraphicRegistry.h"

namespace NuvroEngine
{
class Canvas;
}

namespace NuvroEngine::UI
{
class Graphic;

class GraphicRaycaster : public BaseRaycaster
{
public:
    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };
    using GraphicList = System::Collections::Generic::List<Ref<Graphic>>;

    void ctor();

    bool ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
    NuvroEngine::LayerMask blockingMask() const { return m_BlockingMask; }
    void set_blockingMask(NuvroEngine::LayerMask value) { m_BlockingMask = value; }

    // The canvas on the raycaster's object, looked up again once gone.
    NuvroEngine::Canvas* canvas();
    // None for an overlay canvas and for a camera canvas without a camera; else the
    // canvas's camera, or the main camera.
    Ref<NuvroEngine::Camera> eventCamera() override;
    // An overlay canvas's sorting order, and its root canvas's render order.
    int32_t sortOrderPriority() override;
    int32_t renderOrderPriority() override;

    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;

    // The canvas's graphics under the pointer that take raycasts and pass their own test,
    // highest depth first, appended to the results.
    static void RaycastGraphics(NuvroEngine::Canvas* canvas, NuvroEngine::Camera* eventCamera, NuvroEngine::Vector2 pointerPosition,
                                const GraphicRegistry::Graphics& foundGraphics, GraphicList* results);

    bool m_IgnoreReversedGraphics;
    BlockingObjects m_BlockingObjects;
    NuvroEngine::LayerMask m_BlockingMask;
    Ref<NuvroEngine::Component> m_Canvas;
    Ref<GraphicList> m_RaycastResults;
};
} // namespace NuvroEngine::UI
