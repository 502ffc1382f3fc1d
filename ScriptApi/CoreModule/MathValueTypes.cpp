/*
 * Describes the core module's value types to the script runtime, so that scripts see the C++
 * structs as their own. Each block registers one struct under its script name and pairs script
 * field names with C++ members. The two names may differ: where scripts reach a value through
 * properties, the field is private and has an m_ name. The compiler checks the member pointers but
 * not the name strings, so a changed string goes unnoticed here.
 */
#include "ScriptApi/CoreModule/MathValueTypes.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

// Fixes the assembly and namespace for all the types below. The braces after each use are the body
// that adds the fields through c.
#define NUVRO_MATH_VALUE(Type, name) NUVRO_SCRIPT_STRUCT(NuvroEngine::Type, "NuvroEngine.CoreModule.dll", "NuvroEngine", name)

NUVRO_MATH_VALUE(Vector2, "Vector2")
{
    c.Field("x", &NuvroEngine::Vector2::x);
    c.Field("y", &NuvroEngine::Vector2::y);
}
NUVRO_MATH_VALUE(Vector3, "Vector3")
{
    c.Field("x", &NuvroEngine::Vector3::x);
    c.Field("y", &NuvroEngine::Vector3::y);
    c.Field("z", &NuvroEngine::Vector3::z);
}
NUVRO_MATH_VALUE(Vector4, "Vector4")
{
    c.Field("x", &NuvroEngine::Vector4::x);
    c.Field("y", &NuvroEngine::Vector4::y);
    c.Field("z", &NuvroEngine::Vector4::z);
    c.Field("w", &NuvroEngine::Vector4::w);
}
NUVRO_MATH_VALUE(Vector2Int, "Vector2Int")
{
    c.Field("m_X", &NuvroEngine::Vector2Int::x, ScriptRuntime::kFieldPrivate);
    c.Field("m_Y", &NuvroEngine::Vector2Int::y, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(Vector3Int, "Vector3Int")
{
    c.Field("m_X", &NuvroEngine::Vector3Int::x, ScriptRuntime::kFieldPrivate);
    c.Field("m_Y", &NuvroEngine::Vector3Int::y, ScriptRuntime::kFieldPrivate);
    c.Field("m_Z", &NuvroEngine::Vector3Int::z, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(Quaternion, "Quaternion")
{
    c.Field("x", &NuvroEngine::Quaternion::x);
    c.Field("y", &NuvroEngine::Quaternion::y);
    c.Field("z", &NuvroEngine::Quaternion::z);
    c.Field("w", &NuvroEngine::Quaternion::w);
}
NUVRO_MATH_VALUE(Color, "Color")
{
    c.Field("r", &NuvroEngine::Color::r);
    c.Field("g", &NuvroEngine::Color::g);
    c.Field("b", &NuvroEngine::Color::b);
    c.Field("a", &NuvroEngine::Color::a);
}
NUVRO_MATH_VALUE(Color32, "Color32")
{
    c.Field("r", &NuvroEngine::Color32::r);
    c.Field("g", &NuvroEngine::Color32::g);
    c.Field("b", &NuvroEngine::Color32::b);
    c.Field("a", &NuvroEngine::Color32::a);
}
// Holds a corner and a size, not two corners: a rectangle from 1 to 4 in x has m_X 1 and m_Width
// 3.
NUVRO_MATH_VALUE(Rect, "Rect")
{
    c.Field("m_X", &NuvroEngine::Rect::x, ScriptRuntime::kFieldPrivate);
    c.Field("m_Y", &NuvroEngine::Rect::y, ScriptRuntime::kFieldPrivate);
    c.Field("m_Width", &NuvroEngine::Rect::width, ScriptRuntime::kFieldPrivate);
    c.Field("m_Height", &NuvroEngine::Rect::height, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(RectInt, "RectInt")
{
    c.Field("m_X", &NuvroEngine::RectInt::x, ScriptRuntime::kFieldPrivate);
    c.Field("m_Y", &NuvroEngine::RectInt::y, ScriptRuntime::kFieldPrivate);
    c.Field("m_Width", &NuvroEngine::RectInt::width, ScriptRuntime::kFieldPrivate);
    c.Field("m_Height", &NuvroEngine::RectInt::height, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(Bounds, "Bounds")
{
    c.Field("m_Center", &NuvroEngine::Bounds::center, ScriptRuntime::kFieldPrivate);
    // The script name is singular while the C++ member is extents. It holds half the size: a box 4
    // wide has 2 here.
    c.Field("m_Extent", &NuvroEngine::Bounds::extents, ScriptRuntime::kFieldPrivate);
}
// Both fields are Vector3Int structs held inline, so the box is six 32-bit integers in a row.
NUVRO_MATH_VALUE(BoundsInt, "BoundsInt")
{
    c.Field("m_Position", &NuvroEngine::BoundsInt::position, ScriptRuntime::kFieldPrivate);
    c.Field("m_Size", &NuvroEngine::BoundsInt::size, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(Matrix4x4, "Matrix4x4")
{
    // Named by row and column, listed in memory order.
    static const char* const kNames[16] = {"e00", "e10", "e20", "e30", "e01", "e11", "e21", "e31", "e02", "e12", "e22", "e32", "e03", "e13", "e23", "e33"};
    // The elements sit in one C++ array, and a member pointer cannot name a single array element,
    // so type and offset are given by hand. For i = 4 the name is e01, row 0 and column 1, at
    // offset 16 + 4 * 4 = 32. Reordering the names would swap elements without a compile error.
    for (int i = 0; i < 16; ++i)
        c.Builder().AddFieldAt(kNames[i], ScriptRuntime::TypeOf<float>(), 16 + 4 * i);
}
NUVRO_MATH_VALUE(LayerMask, "LayerMask")
{
    c.Field("m_Mask", &NuvroEngine::LayerMask::mask, ScriptRuntime::kFieldPrivate);
}
NUVRO_MATH_VALUE(PropertyName, "PropertyName")
{
    // Only the number is a field; the text it was made from is not kept in the struct.
    c.Field("id", &NuvroEngine::PropertyName::id, ScriptRuntime::kFieldPrivate);
}
