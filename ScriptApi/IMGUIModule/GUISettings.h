#pragma once
// A skin's text-editing settings: whether double and triple clicks select words and
// lines, and the colours and blink period of the text cursor and selection.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GUISettings : public ScriptRuntime::Object
{
public:
    bool doubleClickSelectsWord() { return m_DoubleClickSelectsWord; }
    void set_doubleClickSelectsWord(bool value) { m_DoubleClickSelectsWord = value; }
    bool tripleClickSelectsLine() { return m_TripleClickSelectsLine; }
    void set_tripleClickSelectsLine(bool value) { m_TripleClickSelectsLine = value; }
    Color cursorColor() { return m_CursorColor; }
    void set_cursorColor(Color value) { m_CursorColor = value; }
    // A negative period stands for the platform's blink period.
    float cursorFlashSpeed();
    void set_cursorFlashSpeed(float value) { m_CursorFlashSpeed = value; }
    Color selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value) { m_SelectionColor = value; }

    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    Color m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};
};
} // namespace NuvroEngine
