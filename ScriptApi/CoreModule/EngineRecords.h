#pragma once
// The engine's own records that internal calls take by address. A call's signature is
// the engine's, so the script side names these types exactly; it never looks inside
// them: each stands for a script value type of the same layout (a script Vector3 is
// handed over as the engine's Vector3f), which AsEngine converts.

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
// The engine's rectangle is the float instance of its template.
template<typename T>
class RectT;
using Rectf = RectT<float>;
struct Ray;
struct AABB;
class Matrix4x4f;
template<typename T>
struct KeyframeTpl;
using Keyframe = KeyframeTpl<float>;
struct Touch;
struct ScreenResolution;
struct TouchScreenKeyboard_InternalConstructorHelperArguments;
struct DrawTextureArguments;
class Playable;
template<typename T>
struct VersionedHandle;
using HPlayable = VersionedHandle<Playable>;

namespace NuvroEngine
{
template<typename Engine, typename Script>
Engine* AsEngine(Script* value)
{
    return reinterpret_cast<Engine*>(value);
}
template<typename Engine, typename Script>
const Engine* AsEngine(const Script* value)
{
    return reinterpret_cast<const Engine*>(value);
}
} // namespace NuvroEngine
