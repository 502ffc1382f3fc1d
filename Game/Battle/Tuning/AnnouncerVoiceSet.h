#pragma once
// One announcer voice of the game's settings: the sound names of the countdown's three
// lines and of the lines the start banner draws from.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class AnnouncerVoiceSet : public ScriptRuntime::Object
{
public:
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor();

    // The line of the count 1, 2 or 3; "" for any other number.
    ScriptRuntime::Ref<System::String> CountdownLine(int32_t count) const;
    // One of the start lines, drawn on the engine's generator; "" without any.
    ScriptRuntime::Ref<System::String> RandomStartLine() const;

    ScriptRuntime::Ref<System::String> m_CountOne;
    ScriptRuntime::Ref<System::String> m_CountTwo;
    ScriptRuntime::Ref<System::String> m_CountThree;
    ScriptRuntime::Ref<TextList> m_StartLines;
};
} // namespace Game::Battle
