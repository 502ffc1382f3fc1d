#pragma once
// The messages of the game's message hub: the fieldless base every message derives
// from, and the messages the core services publish.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class GameMessage : public ScriptRuntime::Object
{
};

// The display language changed; Language is a GameLanguage value.
class LanguageChangedMessage : public GameMessage
{
public:
    void ctor(int32_t language) { Language = language; }
    int32_t Language;
};

class TextPairMessage : public GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<System::String> first, ScriptRuntime::Ref<System::String> second, bool flag)
    {
        m_First = std::move(first);
        m_Second = std::move(second);
        m_Flag = flag;
    }
    ScriptRuntime::Ref<System::String> First() const { return m_First; }
    void set_First(ScriptRuntime::Ref<System::String> value) { m_First = std::move(value); }
    ScriptRuntime::Ref<System::String> Second() const { return m_Second; }
    void set_Second(ScriptRuntime::Ref<System::String> value) { m_Second = std::move(value); }
    bool Flag() const { return m_Flag; }
    void set_Flag(bool value) { m_Flag = value; }

    ScriptRuntime::Ref<System::String> m_First;
    ScriptRuntime::Ref<System::String> m_Second;
    bool m_Flag;
};
// A figure was shown; FigureId is the figure definition's id.
class FigureSelectedMessage : public GameMessage
{
public:
    void ctor(int32_t figureId) { m_FigureId = figureId; }
    int32_t FigureId() const { return m_FigureId; }
    void set_FigureId(int32_t value) { m_FigureId = value; }
    int32_t m_FigureId;
};
// A mission asks the map to act on its target object instead of moving the camera there.
class MapTargetMessage : public GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> argument) { Argument = std::move(argument); }
    ScriptRuntime::Ref<ScriptRuntime::Object> Argument;
};
} // namespace Game::Core
