#pragma once
// The script face of the engine's transform component: position, rotation and scale,
// the place in the parent-child hierarchy and the mapping between local and world
// space. Each member that needs the engine calls one internal call of the
// NuvroEngine.Transform family; Euler angles, direction vectors, Translate, the Rotate
// family, LookAt on a target, Find and the child enumerator are computed here from
// those. Angles are in degrees here and in radians in the engine's rotate-around call.

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/Calls/CoreModule/TransformCalls.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
public:
    class ChildEnumerator;

    // Inline: the world position is what scripts read and write most, and each of
    // these is its one internal call.
    Vector3 position();
    void set_position(Vector3 value);
    Vector3 localPosition();
    void set_localPosition(Vector3 value);
    Vector3 eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 right();
    Vector3 up();
    Vector3 forward();
    Quaternion rotation();
    void set_rotation(Quaternion value);
    Quaternion localRotation();
    void set_localRotation(Quaternion value);
    Vector3 localScale();
    void set_localScale(Vector3 value);

    Ref<Transform> parent() { return GetParent(); }
    // Warns first when this is exactly a RectTransform; always keeps the world pose.
    void set_parent(Ref<Transform> value);
    Ref<Transform> parentDirect() { return GetParent(); }
    void set_parentDirect(Ref<Transform> value) { SetParent(std::move(value), true); }
    Ref<Transform> GetParent();
    void SetParent(Ref<Transform> parent) { SetParent(std::move(parent), true); }
    void SetParent(Ref<Transform> parent, bool worldPositionStays);

    Matrix4x4 worldToLocalMatrix();
    Matrix4x4 localToWorldMatrix();

    // World (0) adds the translation as it is; any other frame turns it by this
    // transform's rotation first.
    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation) { Translate(translation, Space::Self); }
    // Self (1) turns the local rotation; any other frame turns about world axes.
    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers) { Rotate(eulers, Space::Self); }
    void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(Vector3{xAngle, yAngle, zAngle}, Space::Self); }
    void RotateAroundInternal(Vector3 axis, float radians);
    void Rotate(Vector3 axis, float angle, Space relativeTo);
    void Rotate(Vector3 axis, float angle) { Rotate(axis, angle, Space::Self); }

    // A null or destroyed target does nothing.
    void LookAt(Ref<Transform> target);
    void LookAt(Vector3 worldPosition, Vector3 worldUp) { Internal_LookAt(worldPosition, worldUp); }
    void LookAt(Vector3 worldPosition) { Internal_LookAt(worldPosition, Vector3{0.0f, 1.0f, 0.0f}); }
    void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);

    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 point);
    Vector3 TransformPoint(float x, float y, float z) { return TransformPoint(Vector3{x, y, z}); }
    Vector3 InverseTransformPoint(Vector3 point);

    Ref<Transform> root() { return GetRoot(); }
    Ref<Transform> GetRoot();
    int32_t childCount();
    void DetachChildren();
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    static Ref<Transform> FindRelativeTransformWithPath(Ref<Transform> transform, Ref<System::String> path, bool isActiveOnly);
    // A child path ("a/b", ".." the parent, a leading "/" from the active roots); null raises
    // ArgumentNullException before any engine call.
    Ref<Transform> Find(Ref<System::String> name);
    Vector3 lossyScale();
    bool IsChildOf(Ref<Transform> parent);
    bool hasChanged();
    void set_hasChanged(bool value);
    Ref<ChildEnumerator> GetEnumerator();
    Ref<Transform> GetChild(int32_t index);
};

// Walks the children by index over the live child count: children added or removed
// during the walk count at once, and Current asks for the child at each read.
class Transform::ChildEnumerator : public ScriptRuntime::Object
{
public:
    void ctor(Ref<Transform> outer)
    {
        m_Outer = std::move(outer);
        m_CurrentIndex = -1;
    }
    Ref<Transform> Current();
    bool MoveNext();
    void Reset() { m_CurrentIndex = -1; }

    Ref<Transform> m_Outer;
    int32_t m_CurrentIndex = -1;
};

// The transform of interface elements: its rectangle placed relative to the parent's
// through two anchors, an anchored position, a size delta and a pivot, kept by the
// engine. The convenience operations below are reads and writes of those five values in
// a fixed order; every write goes through the engine's change test, so writing back an
// equal value changes nothing.
class RectTransform : public Transform
{
public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    using ReapplyDrivenProperties = ScriptRuntime::Delegate<void(Ref<RectTransform>)>;
    using ReapplyDrivenPropertiesEvent = ScriptRuntime::Event<Ref<RectTransform>>;

    Rect rect();
    Vector2 anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 pivot();
    void set_pivot(Vector2 value);
    // The anchored position with the local position's z.
    Vector3 anchoredPosition3D();
    void set_anchoredPosition3D(Vector3 value);
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);
    // An edge outside the four counts as Left.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // An axis outside the two raises IndexOutOfRangeException.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Clockwise from the bottom-left; a null or short array logs an error and is left.
    void GetLocalCorners(Ref<ScriptRuntime::Array<Vector3>> corners);
    void GetWorldCorners(Ref<ScriptRuntime::Array<Vector3>> corners);

    static void add_reapplyDrivenProperties(const ReapplyDrivenProperties& handler);
    static void remove_reapplyDrivenProperties(const ReapplyDrivenProperties& handler);
    // The engine asks driven layouts to apply their properties again.
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
    // Drops every handler, as a restart of the script runtime does.
    static void ResetReapplyDrivenProperties();

private:
    // The parent's rectangle size; zero under a plain or destroyed parent.
    Vector2 GetParentSize();
};

namespace TransformPositionCalls
{
inline ScriptRuntime::ScriptCall<TransformCalls::get_position_Injected> get;
inline ScriptRuntime::ScriptCall<TransformCalls::set_position_Injected> set;
} // namespace TransformPositionCalls

inline Vector3 Transform::position()
{
    Vector3 result;
    TransformPositionCalls::get(this, reinterpret_cast<float*>(&result));
    return result;
}

inline void Transform::set_position(Vector3 value)
{
    TransformPositionCalls::set(this, reinterpret_cast<const float*>(&value));
}
} // namespace NuvroEngine
