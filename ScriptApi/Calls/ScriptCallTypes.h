#pragma once
// The types the calls' signatures name. A call's signature is the engine function's own, so
// both sides name these types exactly: the script runtime's, and, declared only, the engine's
// records and the script values that cross by address (each side defines its own of the same
// layout; the list never looks inside them), and the lists' own declarations.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
class Matrix4x4f;
template<typename T>
class RectT;
struct Ray;
struct AABB;
template<typename T>
struct KeyframeTpl;
struct Touch;
struct ScreenResolution;
struct TouchScreenKeyboard_InternalConstructorHelperArguments;
struct DrawTextureArguments;
class Playable;
template<typename T>
struct VersionedHandle;
struct RenderTextureDesc;
struct ContactFilter2D;
struct RaycastHit2D;
struct PhysicsQueryHit;
struct JointLimits;
struct ParticleEmitParams;
struct ScriptParticle;
struct ScriptMinMaxGradient;
struct ScriptFaceInfo;
namespace TextCore
{
struct GlyphMarshallingStruct;
}

namespace NuvroEngine
{
struct Vector3;
struct Vector3Int;
struct PropertyName;
struct ParticleMinMaxCurve;
struct ParticleBurst;
struct AnimatorStateInfo;
struct AnimatorTransitionInfo;
enum class StateInfoIndex : int32_t;
enum class PlayMode : int32_t;
enum class AudioRolloffMode : int32_t;
enum class AudioReverbPreset : int32_t;
enum class FFTWindow : int32_t;
} // namespace NuvroEngine
