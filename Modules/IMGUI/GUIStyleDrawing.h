#pragma once
// The native side of a GUI style: which of its eight states a control draws, the
// background, image and text of a control in a rect, a text cursor, a selection and an
// input-method composition underline, and the measuring of content (size, height,
// minimum and maximum width, cursor position and character index).
//
// Alignment 0..8 runs upper-left, upper-centre, upper-right, middle-left ... lower-right;
// image position 0 puts the image left of the text, 1 above it, 2 shows only the image,
// 3 only the text. All values are GUI points unless said otherwise.

#include <cstdint>
#include <vector>

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace TextRendering
{
class Font;
struct TextGenerationCacheEntry;
} // namespace TextRendering

enum GUIImagePosition : int32_t
{
    kGUIImageLeft = 0,
    kGUIImageAbove = 1,
    kGUIImageOnly = 2,
    kGUITextOnly = 3,
};

// The column and row factors of an alignment; 0, 0 for any other value.
Vector2f GetGUIAlignmentFactors(int32_t alignment);

// The rect a style draws into: the fixed sizes replace the rect's, then it is snapped.
Rectf GetGUIStyleDrawRect(const GUIStyle& style, const Rectf& rect);
// The state to draw. Hover counts only while the eternal allow-hover flag is set.
const GUIStyleState& ChooseGUIStyleState(const GUIStyle& style, bool hover, bool active, bool on, bool keyboardFocus);

struct GUIStyleContentPlacement
{
    Rectf imageRect{0, 0, 0, 0};
    Rectf textRect{0, 0, 0, 0};
    Vector2f total{0, 0};
};
// Image and text inside the content rect, the image scaled down (to whole points) where
// it does not fit beside or above the text.
GUIStyleContentPlacement PlaceGUIStyleContent(const GUIStyle& style, const Rectf& contentRect, Vector2f imageSize, Vector2f textSize);

void DrawGUIStyle(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus);
// Hover, active and focus from the control's ID against the hot and keyboard controls.
void DrawGUIStyleWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on);
void DrawGUIStyleWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active,
                                   bool on, bool keyboardFocus, bool composition, int32_t first, int32_t last, const ColorRGBAf& cursorColor,
                                   const ColorRGBAf& selectionColor);
void DrawGUIStyleCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index, const ColorRGBAf& color);

// The rects a selection from p0 to p1 (cursor positions, p0 first) covers in content
// rect C with line height L: one on a single line; else the first line to C's right
// edge, the lines between (possibly of height 0) and the last line from C's left edge
// (none when p1 is at C's left edge).
std::vector<Rectf> GetGUISelectionRects(const Vector2f& p0, const Vector2f& p1, float lineHeight, const Rectf& contentRect);

Vector2f GetGUIStyleCursorPixelPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index);
int32_t GetGUIStyleCursorStringIndex(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, const Vector2f& point);

Vector2f CalcGUIStyleSize(GUIState& state, const GUIStyle& style, const GUIContent& content);
// Constraints of 0 or less are none.
Vector2f CalcGUIStyleSizeWithConstraints(GUIState& state, const GUIStyle& style, const GUIContent& content, const Vector2f& constraints);
float CalcGUIStyleHeight(GUIState& state, const GUIStyle& style, const GUIContent& content, float width);
void CalcGUIStyleMinMaxWidth(GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth, float& maxWidth);
float GetGUIStyleLineHeight(const GUIStyle& style);

// The style's font, else the default set for styles, else the built-in default font;
// null (with a log line) when there is none.
TextRendering::Font* GetGUIStyleFont(const GUIStyle& style);
// The font styles without one of their own use (instance ID, 0 for none).
void SetGUIStyleDefaultFont(int32_t fontInstanceID);
