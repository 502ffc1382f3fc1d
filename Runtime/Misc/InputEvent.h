#pragma once
// The engine's record of one input event (touch, mouse or key) or one event of the
// immediate-mode GUI. The record owns its command-name text: every copy duplicates it
// and every record frees its own, so no two records ever share one text. There is no
// move; every transfer between records is a copy.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    // Type of a record that nothing has filled yet.
    static constexpr int64_t kDefaultType = 11;

    int64_t type;
    Vector2f mousePosition;  // screen pixels, x from the left, y from the top
    Vector2f delta;
    int32_t button;
    uint32_t modifiers;
    float pressure;
    int32_t clickCount;
    int16_t character;  // UTF-16 code unit, 0 for none
    uint16_t keyCode;
    int32_t displayIndex;
    char* commandName;  // owned, zero-terminated, or null
    bool flag;          // set by nothing; travels with every copy

    explicit InputEvent(int32_t display);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // The command name as scripts read it: empty when there is none.
    const char* GetCommandName() const { return commandName != nullptr ? commandName : ""; }
    // Replaces the command name with a copy of the text (null clears it).
    void SetCommandName(const char* text);
};

// A record that lives on its own (behind a script-side event object, or a display's
// current record): allocated and freed under the label "EditorGui".
InputEvent* CreateStandaloneInputEvent(int32_t displayIndex);
void DestroyStandaloneInputEvent(InputEvent* event);
