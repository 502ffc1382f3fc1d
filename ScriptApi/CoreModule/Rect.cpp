// The script float rectangle, the ray and the integer span: containment, overlap, edge
// setters and comparisons, all on the script side.

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"

namespace NuvroEngine
{
void Rect::Set(float newX, float newY, float newWidth, float newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void Rect::set_xMin(float value)
{
    // The right edge is read before x changes, because it depends on x. With x 2 and width 3,
    // setting 4 keeps the edge at 5 and leaves width 1; setting 6 gives width -1.
    const float right = xMax();
    x = value;
    width = right - x;
}

void Rect::set_yMin(float value)
{
    const float top = yMax();
    y = value;
    height = top - y;
}

bool Rect::Contains(Vector2 point) const
{
    // The low edges belong to the rectangle and the high ones don't, so rectangles side by side
    // don't both claim a point on their border. A zero or negative size contains nothing.
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

bool Rect::Contains(Vector3 point) const
{
    // Depth is ignored; only x and y count.
    return Contains(Vector2{point.x, point.y});
}

Rect Rect::OrderMinMax(Rect rect)
{
    // True for a negative width. With x 5 and width -3 the right edge is 2, so the result is x 2
    // and width 3: the same span with its low edge first.
    if (rect.x > rect.x + rect.width)
    {
        const float right = rect.x + rect.width;
        // The width has to be worked out before x is overwritten, as it needs the old x.
        rect.width = rect.x - right;
        rect.x = right;
    }
    if (rect.y > rect.y + rect.height)
    {
        const float top = rect.y + rect.height;
        rect.height = rect.y - top;
        rect.y = top;
    }
    return rect;
}

bool Rect::Overlaps(Rect other) const
{
    // Strict comparisons throughout, so rectangles that only share an edge don't overlap: one from
    // 0 to 2 and one starting at 2 give false.
    return other.width + other.x > x && other.x < x + width && other.height + other.y > y && other.y < y + height;
}

bool Rect::Overlaps(Rect other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    // Both sides are put in order as copies, so neither rectangle is changed by the test.
    return OrderMinMax(*this).Overlaps(OrderMinMax(other));
}

bool Rect::op_Equality(Rect lhs, Rect rhs)
{
    // Plain float comparison, so a NaN member makes a rectangle unequal to itself.
    return lhs.x == rhs.x && lhs.width == rhs.width && lhs.y == rhs.y && lhs.height == rhs.height;
}

bool Rect::Equals(Rect other) const
{
    // Leaves the comparison to the 4-vector's Equals, so its rule for single floats applies here
    // and not the one of op_Equality.
    return Vector4{x, y, width, height}.Equals(Vector4{other.x, other.y, other.width, other.height});
}

bool Rect::Equals(Ref<ScriptRuntime::Object> other) const
{
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<Rect>())
        return false;
    return Equals(*static_cast<const Rect*>(ScriptRuntime::Unbox(other.Get())));
}

int32_t Rect::GetHashCode() const
{
    // The 4-vector hash of the members in the order x, width, y, height.
    return Vector4{x, width, y, height}.GetHashCode();
}

Ref<System::String> Rect::ToString() const
{
    // The array order must match the placeholder numbers: {2} is the width because it stands at
    // index 2.
    const float members[4] = {x, y, width, height};
    return ValueTypeRules::FormatFloats("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", members, 4);
}

Ref<System::String> Ray::ToString() const
{
    const float members[6] = {m_Origin.x, m_Origin.y, m_Origin.z, m_Direction.x, m_Direction.y, m_Direction.z};
    return ValueTypeRules::FormatFloats("Origin: ({0:F1}, {1:F1}, {2:F1}), Dir: ({3:F1}, {4:F1}, {5:F1})", members, 6);
}

int32_t IntSpan::end() const
{
    // Added as unsigned so that an overflow wraps instead of being undefined: start 2147483647
    // with length 1 ends at -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::Ray, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Ray")
{
    c.Field("m_Origin", &NuvroEngine::Ray::m_Origin, ScriptRuntime::kFieldPrivate);
    c.Field("m_Direction", &NuvroEngine::Ray::m_Direction, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_STRUCT(NuvroEngine::IntSpan, "NuvroEngine.CoreModule.dll", "NuvroEngine", "IntSpan")
{
    c.Field("start", &NuvroEngine::IntSpan::start);
    c.Field("length", &NuvroEngine::IntSpan::length);
}
