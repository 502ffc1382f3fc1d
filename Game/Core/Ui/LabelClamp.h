#pragma once
// Keeps a label (a toolkit sprite or text, or a rich text) inside the visible area: the
// pixel rectangle of the camera that renders it, or a container's rectangle, less the
// margins, by offsetting a target transform from its base local position. It computes
// again only when the label, its owner or the margins changed, or when marked dirty.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Camera;
class Transform;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;
}

namespace Sprite2DToolkit
{
class TextMeshComponent;
}

namespace Game::Core
{
// The rectangle a label stays inside when its clamp uses a container, in the container's
// local units; it is placed on the object of the camera that renders the label.
class LabelContainer : public NuvroEngine::NovaBehaviour
{
public:
    NuvroEngine::Rect area;
};

class LabelClamp : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Start();
    void Setup();
    void MarkDirty() { Dirty = true; }
    void SetBasePosition(float x, float y, float z);
    void LateUpdate();
    // The label's bounds in its own space: a sliced sprite's by its anchor, another
    // sprite's and a text's from their geometry, a rich text's own; empty without a label.
    NuvroEngine::Bounds LabelBounds();

    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    // A toolkit sprite component (sliced or not), or none.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> Sprite;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> TextMesh;
    ScriptRuntime::Ref<RichText::RichTextBase> RichText;
    float MarginX;
    float MarginY;
    bool UseContainer;
    bool ClampX;
    bool ClampY;
    ScriptRuntime::Ref<LabelContainer> Container;
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera;
    NuvroEngine::Vector3 BasePosition;
    NuvroEngine::Vector3 CachedOwnerPosition;
    NuvroEngine::Vector3 CachedOwnerScale;
    NuvroEngine::Vector3 CachedTargetScale;
    NuvroEngine::Vector3 CachedLabelScale;
    NuvroEngine::Vector3 CachedLabelPosition;
    float CachedMarginX;
    float CachedMarginY;
    bool Dirty;

private:
    // The transform of the first label that is set, or none.
    ScriptRuntime::Ref<NuvroEngine::Transform> LabelTransform();
    NuvroEngine::Vector3 LabelScale();
    bool Unchanged();
    void FillCaches();
    float CameraOffset(float low, float high, float limit, float margin, bool horizontal);
};
} // namespace Game::Core
