/*
 * Holds one cursor record in a function-local static; a texture ID of 0 leaves both cursors and
 * the changed flag untouched.
 */
#include "Runtime/Input/CursorState.h"

CursorState& GetCursorState()
{
    static CursorState s_State;
    return s_State;
}

void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot)
{
    CursorState& state = GetCursorState();
    if (textureInstanceID == 0)
        return;
    state.defaultCursor = CursorDescription{0, textureInstanceID, hotspot};
    state.currentCursor = state.defaultCursor;
    state.changed = true;
}
