#pragma once
// The cursor the player settings set up: a default and a current cursor.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct CursorDescription
{
    int32_t mode = 0;
    int32_t textureInstanceID = 0;
    Vector2f hotspot{0.0f, 0.0f};
};

struct CursorState
{
    CursorDescription defaultCursor;
    CursorDescription currentCursor;
    bool changed = false;
};

// Created on first use and kept for the process.
CursorState& GetCursorState();
// With a texture (instance ID not 0) the default and the current cursor become it.
void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot);
