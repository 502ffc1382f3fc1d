#pragma once
// The attributes that game scripts put on their classes, fields and methods and that
// the engine reads: the components a script component needs, one instance per game
// object, the default execution order, running in edit mode, a field's value range,
// the mark of a method run at load time, and the marks the engine's factories and
// presets test for. They carry data only; their readers decide what it means.
// Also the three experimental playable wrappers, each around one playable handle.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Playables.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class RequiredComponentsAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::Type> first) { m_Type0 = std::move(first); }
    void ctor(Ref<System::Type> first, Ref<System::Type> second)
    {
        m_Type0 = std::move(first);
        m_Type1 = std::move(second);
    }
    // For declarations: the classes' type objects are made when an instance is.
    void ctor(ScriptRuntime::Class* first);
    void ctor(ScriptRuntime::Class* first, ScriptRuntime::Class* second);

    Ref<System::Type> m_Type0;
    Ref<System::Type> m_Type1;
    Ref<System::Type> m_Type2;
};

class SingleInstanceComponentAttribute : public ScriptRuntime::Object
{
};

class DefaultExecutionOrder : public ScriptRuntime::Object
{
public:
    void ctor(int32_t order) { m_Order = order; }
    int32_t order() const { return m_Order; }
    int32_t m_Order;
};

class ExecuteAlways : public ScriptRuntime::Object
{
};
class ExecuteInEditMode : public ScriptRuntime::Object
{
};
class ExcludeFromObjectFactoryAttribute : public ScriptRuntime::Object
{
};
class ExcludeFromPresetAttribute : public ScriptRuntime::Object
{
};

// No check: min may exceed max.
class InspectorRangeAttribute : public ScriptRuntime::Object
{
public:
    void ctor(float minimum, float maximum)
    {
        min = minimum;
        max = maximum;
    }
    float min;
    float max;
};

class RuntimeInitializeMethodAttribute : public ScriptRuntime::Object
{
public:
    void ctor() { m_LoadType = 0; }
    void ctor(int32_t loadType) { m_LoadType = loadType; }
    int32_t loadType() const { return m_LoadType; }
    void set_loadType(int32_t value) { m_LoadType = value; }
    int32_t m_LoadType;
};

namespace Experimental::Playables
{
// Equal when their handles are: same pointer and same version.
template<typename Tag>
struct PlayableWrapper
{
    NuvroEngine::Playables::PlayableHandle m_Handle;

    NuvroEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(const PlayableWrapper& other) const { return m_Handle == other.m_Handle; }
    friend bool operator==(const PlayableWrapper& a, const PlayableWrapper& b) { return a.Equals(b); }
};
struct CameraPlayableTag;
struct MaterialEffectPlayableTag;
struct TextureMixerPlayableTag;
using CameraPlayable = PlayableWrapper<CameraPlayableTag>;
using MaterialEffectPlayable = PlayableWrapper<MaterialEffectPlayableTag>;
using TextureMixerPlayable = PlayableWrapper<TextureMixerPlayableTag>;
} // namespace Experimental::Playables
} // namespace NuvroEngine
