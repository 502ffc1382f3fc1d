#pragma once
// The native record of an immediate-mode GUI style: its name, the eight states (a
// background texture and a text colour each), the four rectangle offsets, the font and
// the layout settings. A script GUIStyle object keeps the address of one in its first
// instance field. Engine objects are held by instance ID (0 for none): the eight state
// backgrounds and the font are the style's only references.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"

struct GUIStyleState
{
    int32_t m_Background = 0;
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct GUIStyle
{
    core::string m_Name{kMemString};
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
    // Moves the clip rect and the cursor positions; set by script code while it draws,
    // never stored.
    Vector2f m_ClipOffset{0.0f, 0.0f};
};

// The eight states in the order they are serialized and remapped.
inline constexpr GUIStyleState GUIStyle::*kGUIStyleStates[] = {&GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,
                                                               &GUIStyle::m_Focused,  &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover,
                                                               &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
inline constexpr const char* kGUIStyleStateNames[] = {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
