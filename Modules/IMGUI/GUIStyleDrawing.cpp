/*
 * Draws and measures styled GUI boxes: a background texture, then text and an image placed inside
 * the padding. Drawing fixes the rect's size, picks one of the style's states, paints its
 * background, and lays out and places the content; selections and cursors are painted between
 * background and content so that the text stays on top. Measuring and cursor queries go through
 * the same text layout helper as drawing. The device's clip rect is shared by these steps, so a
 * step that narrows it puts the visible rect back before content outside that step is drawn.
 */
#include "Modules/IMGUI/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

using TextRendering::Font;
using TextRendering::TextGenerationCacheEntry;
using TextRendering::TextGenerationRequest;

namespace
{
constexpr float kGUIStyleTabSize = 16.0f;
constexpr int32_t kGUIStyleTextLifetime = 5;
constexpr int32_t kGUIStyleAnchorColumnAlignment = 3;
// Caps the style's font size in the line height calculation.
constexpr float kGUIStyleMaximumFontSize = 500.0f;
// The narrowest width reported for text that can wrap; shorter text reports its own width.
constexpr float kGUIStyleWrappedMinimumWidth = 32.0f;
constexpr int32_t kGUIStyleClipContent = 1;

// Instance ID of the fallback font, where 0 means that none is set. An ID is kept instead of a
// pointer, so a font destroyed later is noticed at the next lookup.
int32_t& StyleDefaultFontID()
{
    static int32_t id = 0;
    return id;
}

// Turns an instance ID into a pointer of the wanted type. ID 0, an object that is gone and an
// object of another type all give nullptr, so callers treat a stale reference like an absent one.
template<typename T>
T* LiveObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// A state counts as present when its background texture is alive. A state that sets a text color
// but no background is therefore passed over when states are chosen.
bool IsUsable(const GUIStyleState& state) { return LiveObject<Texture>(state.m_Background) != nullptr; }

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// Left and top move the origin, and both sides come off the size: x 0 and width 100 with left 4
// and right 6 give x 4 and width 90. Offsets larger than the rect give a negative size, which is
// not clamped here.
Rectf Inset(const Rectf& rect, const RectOffset& offset)
{
    return Rectf(rect.x + float(offset.m_Left), rect.y + float(offset.m_Top), rect.width - float(offset.m_Left + offset.m_Right),
                 rect.height - float(offset.m_Top + offset.m_Bottom));
}

Rectf Snapped(const Rectf& rect)
{
    // The aligned rect comes back in GUI points and in pixels; callers here work in points, so the
    // pixel version is dropped.
    Rectf gui, pixels;
    AlignGUIRectToPixels(rect, gui, pixels);
    return gui;
}

// The left and top edges belong to the rect, the right and bottom ones do not, so a point on the
// edge shared by two neighbouring rects hits one of them.
bool ContainsTopLeft(const Rectf& rect, const Vector2f& p)
{
    return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

// The rect cut to the other, never of negative size.
Rectf Cut(const Rectf& rect, const Rectf& bound)
{
    const float left = std::max(rect.x, bound.x), top = std::max(rect.y, bound.y);
    const float right = std::min(rect.x + rect.width, bound.x + bound.width), bottom = std::min(rect.y + rect.height, bound.y + bound.height);
    // Rects that don't meet would give a negative size: 0 to 10 cut to 20 to 30 has left 20 and
    // right 10. The clamp turns that into width 0, which callers can test for.
    return Rectf(left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f));
}

// Zero size means that there is no live image; the placement and measuring code tests the width
// for this.
Vector2f ImageSize(const GUIContent& content)
{
    const Texture* image = LiveObject<Texture>(content.image);
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight())) : Vector2f(0.0f, 0.0f);
}

bool HasText(const GUIContent& content) { return !content.text.empty(); }

// The single way to text layout for both drawing and measuring. Gives nullptr without a text
// module, a font or any text, so each caller must handle a missing entry. A wrapWidth of 0 is what
// callers pass for text that does not wrap.
TextGenerationCacheEntry* LayOutText(const GUIStyle& style, const GUIContent& content, ColorRGBA32 color, float wrapWidth, float roundingUnit)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    Font* font = GetGUIStyleFont(style);
    if (text == nullptr || font == nullptr || content.text.empty())
        return nullptr;
    TextGenerationRequest request;
    // The request points into the content's own string, so the content has to stay alive and
    // unchanged during the call.
    request.text = reinterpret_cast<const uint16_t*>(content.text.data());
    request.length = int32_t(content.text.size());
    request.font = font;
    request.anchor = style.m_Alignment;
    request.alignment = kGUIStyleAnchorColumnAlignment;
    request.richText = style.m_RichText;
    request.pixelCorrect = true;
    request.color = color;
    request.fontSize = style.m_FontSize;
    request.wrapWidth = wrapWidth;
    request.tabSize = kGUIStyleTabSize;
    request.lineSpacing = 1.0f;
    request.roundingUnit = roundingUnit;
    request.style = style.m_FontStyle;
    request.lifetime = kGUIStyleTextLifetime;
    return text->GetGenerator(request);
}

// Pixels per GUI point after the clip's scale: 2 pixels per point at scale 1.5 give 3.
float RoundingUnit(const GUIState& state) { return state.pixelsPerPoint * state.clipState.GetGUIScale(); }

Vector2f TextSize(const TextGenerationCacheEntry* entry)
{
    return entry != nullptr ? Vector2f(entry->textRect.width, entry->textRect.height) : Vector2f(0.0f, 0.0f);
}

// Scales a size by k and rounds both sides to whole points.
Vector2f ScaleRounded(const Vector2f& size, float k) { return Vector2f(std::floor(size.x * k + 0.5f), std::floor(size.y * k + 0.5f)); }

// The point a laid-out text is drawn from inside its rect.
Vector2f TextAnchorPoint(const Rectf& rect, float textHeight, int32_t anchor)
{
    // x goes to the left edge, middle or right edge by the anchor's column, without using the
    // text's width; y is the top of the text, with its height taken off. For rect (10, 20, 100,
    // 40), height 16 and anchor 4 this gives x 60 and y (20 + 60 - 16) / 2 = 32.
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    switch (anchor)
    {
    case 0: return Vector2f(x, y);
    case 1: return Vector2f(x + w * 0.5f, y);
    case 2: return Vector2f(x + w, y);
    case 3: return Vector2f(x, (y + (y + h) - textHeight) * 0.5f);
    case 4: return Vector2f(x + w * 0.5f, (y + (y + h) - textHeight) * 0.5f);
    case 5: return Vector2f(x + w, (y + (y + h) - textHeight) * 0.5f);
    case 6: return Vector2f(x, y + h - textHeight);
    case 7: return Vector2f((x + (x + w)) * 0.5f, y + h - textHeight);
    case 8: return Vector2f(x + w, y + h - textHeight);
    default: return Vector2f(0.0f, 0.0f);
    }
}

// Fills a rect by tinting the builtin white texture. Draws nothing if the texture or the blend
// material is unavailable.
void DrawWhiteRect(const Rectf& rect, const ColorRGBAf& color)
{
    GUITextureDrawArguments draw;
    draw.screenRect = rect;
    draw.texture = GetBuiltinWhiteTexture();
    draw.color = ColorRGBA32::FromColorRGBAf(color);
    draw.material = GetGUIBlendMaterial();
    if (draw.texture != nullptr && draw.material != nullptr)
        DrawGUITexture(draw);
}

void DrawLaidOutText(TextGenerationCacheEntry& entry, const Font& font, const Rectf& textRect)
{
    Material* material = GetGUITextClipMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr)
        return;
    // The text color already went into the layout request, so the material stays white; another
    // tint here would multiply the color a second time.
    material->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    if (Texture* texture = font.GetTexture())
        material->SetTexture(GetPropertyNameID("_MainTex"), texture->GetInstanceID());
    Vector2f origin, pixel;
    // Only the origin is snapped to the pixel grid, so the whole text moves as one block and the
    // spacing inside it is kept.
    AlignGUIPointToPixels(TextAnchorPoint(textRect, entry.textRect.height, entry.anchor), origin, pixel);
    GfxDevice& device = GetGfxDevice();
    // The view matrix is replaced with a plain move to the text's origin. Both matrices are saved
    // and put back at the end, so later GUI drawing finds them unchanged.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetViewMatrix(view);
    // A pass that returns 0xFFFFFFFF was not set up and is skipped; drawing then would use
    // whatever state the device had before.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (material->SetPass(pass, *context, 0) != 0xFFFFFFFFu)
            TextRendering::DrawTextMaterial(entry, device, device.GetVertexDeclaration(GetGUITextureVertexLayout()), 0);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Background of the chosen state, then the clip rect for the content.
const GUIStyleState& DrawBackground(GUIState& state, const GUIStyle& style, const Rectf& rect, bool hover, bool active, bool on, bool keyboardFocus)
{
    // allowHover can switch hovering off globally. Since the active state needs hover as well,
    // that also keeps the active background from showing.
    const GUIStyleState& chosen = ChooseGUIStyleState(style, hover && state.eternal->allowHover, active, on, keyboardFocus);
    SetGUIClipRect(state.clipState.GetVisibleRect());
    if (Texture* background = LiveObject<Texture>(chosen.m_Background))
    {
        GUITextureDrawArguments draw;
        // Overflow makes the background larger than the rect without moving the content: x 10 and
        // width 100 with left 2 and right 3 are painted at x 8 with width 105.
        const RectOffset& overflow = style.m_Overflow;
        draw.screenRect = Rectf(rect.x - float(overflow.m_Left), rect.y - float(overflow.m_Top), rect.width + float(overflow.m_Left + overflow.m_Right),
                                rect.height + float(overflow.m_Top + overflow.m_Bottom));
        draw.texture = background;
        draw.leftBorder = style.m_Border.m_Left;
        draw.rightBorder = style.m_Border.m_Right;
        draw.topBorder = style.m_Border.m_Top;
        draw.bottomBorder = style.m_Border.m_Bottom;
        draw.color = ColorRGBA32::FromColorRGBAf(Multiply(state.color, state.backgroundColor));
        draw.material = GetGUIBlendMaterial();
        if (draw.material != nullptr)
            DrawGUITexture(draw);
    }
    // The result refers into the style itself, so the style must outlive its use for the text
    // color.
    return chosen;
}

// Lays out the text first because its size decides where both parts go, then places, clips and
// draws. The text is drawn before the image, so an image that overlaps it ends up on top.
void DrawContent(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, const GUIStyleState& chosen)
{
    const ColorRGBAf imageColor = Multiply(state.color, state.contentColor);
    const ColorRGBAf textColor = Multiply(chosen.m_TextColor, imageColor);
    const Rectf contentRect = Snapped(Inset(rect, style.m_Padding));
    Vector2f imageSize = style.m_ImagePosition != kGUITextOnly ? ImageSize(content) : Vector2f(0.0f, 0.0f);

    TextGenerationCacheEntry* entry = nullptr;
    if (style.m_ImagePosition != kGUIImageOnly && HasText(content))
    {
        // Stays 0 for a style without word wrap.
        float wrapWidth = 0.0f;
        if (style.m_WordWrap)
        {
            // Rounds up to a multiple of 1/128, so a tiny rounding loss in the rect doesn't make a
            // word wrap that would just fit. A width of 100.003 becomes about 100.0078.
            wrapWidth = std::ceil(contentRect.width * 128.0f) / 128.0f;
            if (style.m_ImagePosition == kGUIImageLeft && imageSize.x > 0.0f)
            {
                // An image on the left takes its share of the line before the text wraps. An image
                // of 64 by 64 in a 200 by 32 rect scales by 0.5, so 32 comes off and the text
                // wraps at 168. The text width is not known yet and can't take part in this scale.
                const float k = std::clamp(std::min(contentRect.height / imageSize.y, contentRect.width / imageSize.x), 0.0f, 1.0f);
                wrapWidth -= std::floor(imageSize.x * k + 0.5f);
            }
        }
        entry = LayOutText(style, content, ColorRGBA32::FromColorRGBAf(textColor), wrapWidth, RoundingUnit(state));
    }
    const GUIStyleContentPlacement placement = PlaceGUIStyleContent(style, contentRect, imageSize, TextSize(entry));

    bool clipped = false;
    // The clip rect is narrowed only when the content is larger than its rect. Content that fits
    // is drawn with the clip rect set by the background step.
    if (style.m_TextClipping == kGUIStyleClipContent && (placement.total.x > contentRect.width || placement.total.y > contentRect.height))
    {
        const Vector2f shift = style.m_ContentOffset + style.m_ClipOffset;
        const Rectf clip = Cut(Rectf(contentRect.x + shift.x, contentRect.y + shift.y, contentRect.width, contentRect.height), state.clipState.GetVisibleRect());
        // Nothing would be visible, so text and image are both skipped. The clip rect has not been
        // changed yet and needs no restoring.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    // Zero width is the placement's sign that there is no text part; the image is tested in the
    // same way below.
    if (entry != nullptr && placement.textRect.width != 0.0f)
        if (Font* font = GetGUIStyleFont(style))
            DrawLaidOutText(*entry, *font, placement.textRect);
    if (placement.imageRect.width != 0.0f)
    {
        GUITextureDrawArguments draw;
        draw.screenRect = placement.imageRect;
        draw.texture = LiveObject<Texture>(content.image);
        draw.color = ColorRGBA32::FromColorRGBAf(imageColor);
        draw.material = GetGUIBlendMaterial();
        if (draw.texture != nullptr && draw.material != nullptr)
            DrawGUITexture(draw);
    }
    // Undone only if it was narrowed, so the next draw call sees the visible rect again.
    if (clipped)
        SetGUIClipRect(state.clipState.GetVisibleRect());
}

// The content rect a selection or cursor is drawn against, with its clip rect set.
Rectf BeginTextOverlay(GUIState& state, const GUIStyle& style, const Rectf& rect)
{
    SetGUIClipRect(state.clipState.GetVisibleRect());
    const Vector2f shift = style.m_ContentOffset + style.m_ClipOffset;
    const Rectf content = Inset(rect, style.m_Padding);
    const Rectf moved(content.x + shift.x, content.y + shift.y, content.width, content.height);
    // Narrows the clip for styles that clip, while the returned rect stays uncut. Selections still
    // reach the full content edges and the clip trims them. The caller must set the visible rect
    // again afterwards.
    if (style.m_TextClipping == kGUIStyleClipContent)
        SetGUIClipRect(Cut(moved, state.clipState.GetVisibleRect()));
    return moved;
}

// The public cursor position includes the clip offset. Overlays are drawn without it, so it is
// taken off again here and the content offset remains.
Vector2f CursorPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index)
{
    return GetGUIStyleCursorPixelPosition(state, style, rect, content, index) - style.m_ClipOffset;
}
} // namespace

// Reads 0 to 8 as a 3 by 3 grid, row by row: 5 is column 2 and row 1, giving (1.0, 0.5). Values
// outside the grid fall back to the top left.
Vector2f GetGUIAlignmentFactors(int32_t alignment)
{
    if (alignment < 0 || alignment > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(alignment % 3) * 0.5f, float(alignment / 3) * 0.5f);
}

// A fixed size of 0 means that the rect's own size is used. The size changes before snapping, so
// the edges with a fixed size land on the pixel grid too.
Rectf GetGUIStyleDrawRect(const GUIStyle& style, const Rectf& rect)
{
    Rectf sized = rect;
    if (style.m_FixedWidth != 0.0f)
        sized.width = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        sized.height = style.m_FixedHeight;
    return Snapped(sized);
}

// Later checks win over earlier ones: hover, then keyboard focus, then active. If none applies,
// the on flag picks its own normal state when that has a background. States without a live
// background don't take part, except the final fallback.
const GUIStyleState& ChooseGUIStyleState(const GUIStyle& style, bool hover, bool active, bool on, bool keyboardFocus)
{
    const GUIStyleState& hoverState = on ? style.m_OnHover : style.m_Hover;
    const GUIStyleState& focusedState = on ? style.m_OnFocused : style.m_Focused;
    const GUIStyleState& activeState = on ? style.m_OnActive : style.m_Active;
    const GUIStyleState* chosen = nullptr;
    if (hover && IsUsable(hoverState))
        chosen = &hoverState;
    // Focus replaces a hover choice. A style without a focused background borrows the hover one,
    // even when the mouse is elsewhere.
    if (keyboardFocus)
    {
        if (IsUsable(focusedState))
            chosen = &focusedState;
        else if (IsUsable(hoverState))
            chosen = &hoverState;
    }
    // Being pressed is not enough: the mouse must also hover, so dragging off a held control drops
    // its active look.
    if (hover && active && IsUsable(activeState))
        chosen = &activeState;
    if (chosen != nullptr)
        return *chosen;
    if (on && IsUsable(style.m_OnNormal))
        return style.m_OnNormal;
    // Returned without testing its background, so there is a state to take the text color from
    // even in a style with no textures.
    return style.m_Normal;
}

// Shrinks the image to the room left beside the text, adds both up to a total, aligns that total
// in the rect and then splits it into the two parts. Images are not enlarged, as the scale stops
// at 1. A part that is missing or shrunk to nothing gets no rect of its own.
GUIStyleContentPlacement PlaceGUIStyleContent(const GUIStyle& style, const Rectf& contentRect, Vector2f imageSize, Vector2f textSize)
{
    GUIStyleContentPlacement placement;
    const Rectf& r = contentRect;
    Vector2f image = imageSize;
    const Vector2f text = textSize;
    switch (style.m_ImagePosition)
    {
    case kGUIImageLeft:
        // The text keeps its width and the image gets the rest. An image of 64 by 64 beside text
        // 50 wide in a 100 by 40 rect has scales 0.625 and 0.78, so it becomes 40 by 40. Text
        // wider than the rect would make the scale negative, hence the lower bound of 0.
        if (image.x > 0.0f)
            image = ScaleRounded(image, std::clamp(std::min(r.height / image.y, (r.width - text.x) / image.x), 0.0f, 1.0f));
        placement.total = Vector2f(image.x + text.x, std::max(image.y, text.y));
        break;
    case kGUIImageAbove:
        if (image.x > 0.0f)
            image = ScaleRounded(image, std::clamp(std::min(r.width / image.x, (r.height - text.y) / image.y), 0.0f, 1.0f));
        placement.total = Vector2f(std::max(image.x, text.x), image.y + text.y);
        break;
    case kGUIImageOnly:
        if (image.x > 0.0f)
            image = ScaleRounded(image, std::min({r.height / image.y, r.width / image.x, 1.0f}));
        placement.total = image;
        break;
    case kGUITextOnly:
        placement.total = text;
        break;
    default:
        break;
    }
    const Vector2f factors = GetGUIAlignmentFactors(style.m_Alignment);
    // The free space is shared out by the alignment. If the total is larger than the rect the free
    // space is negative: centred content 120 wide in 100 starts 10 before the rect and sticks out
    // equally on both sides.
    const float e = style.m_ContentOffset.x + r.x + factors.x * (r.width - placement.total.x);
    const float f = style.m_ContentOffset.y + r.y + factors.y * (r.height - placement.total.y);
    if (image.x > 0.0f)
    {
        if (style.m_ImagePosition == kGUIImageLeft)
            placement.imageRect = Rectf(e, f + (placement.total.y - image.y) * 0.5f, image.x, image.y);
        else if (style.m_ImagePosition == kGUIImageAbove || style.m_ImagePosition == kGUIImageOnly)
            placement.imageRect = Rectf(std::floor(e + (placement.total.x - image.x) * 0.5f + 0.5f), f, image.x, image.y);
    }
    if (text.x > 0.0f)
    {
        // One point separates the image from the text. It is not part of the total, so the text
        // sits one point further right than the alignment alone would put it.
        if (style.m_ImagePosition == kGUIImageLeft)
            placement.textRect = Rectf(image.x > 0.0f ? e + image.x + 1.0f : e, f + (placement.total.y - text.y) * 0.5f, text.x, text.y);
        else if (style.m_ImagePosition == kGUIImageAbove)
            placement.textRect = Rectf(e + (placement.total.x - text.x) * 0.5f, f + image.y, text.x, text.y);
        else if (style.m_ImagePosition == kGUITextOnly)
            placement.textRect = Rectf(e, f, text.x, text.y);
        // Snapped after placing, since the halves and factors above can leave it between pixels.
        placement.textRect = Snapped(placement.textRect);
    }
    return placement;
}

// The fixed-size, snapped rect is worked out once and given to both steps, so background and
// content agree on the edges.
void DrawGUIStyle(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus)
{
    const Rectf drawRect = GetGUIStyleDrawRect(style, rect);
    const GUIStyleState& chosen = DrawBackground(state, style, drawRect, hover, active, on, keyboardFocus);
    DrawContent(state, style, drawRect, content, chosen);
}

// Derives the four state flags from the current event and the hot and keyboard controls, for
// callers that just know their control ID. The mouse is tested against the rect as passed in,
// before any fixed size is applied.
void DrawGUIStyleWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on)
{
    const int32_t hot = state.GetHotControl();
    const bool inside = ContainsTopLeft(rect, state.currentEvent->mousePosition);
    bool hover = false;
    if (inside && state.clipState.IsMouseInside())
    {
        // Set even when another control is hot, so it tells that the mouse is over some styled
        // control, not that this one hovers.
        state.mouseUsed = 1;
        // While another control is hot, this one shows no hover, so moving over it during a drag
        // leaves its look alone.
        hover = controlID == hot || hot == 0;
    }
    const bool active = controlID == hot && inside;
    const bool keyboardFocus = controlID == state.keyboardControl && state.keyboardFocusEnabled != 0;
    DrawGUIStyle(state, style, rect, content, hover, active, on, keyboardFocus);
}

// Expects p0 to be the earlier position. Across lines it gives the rest of the first line, a
// full-width block and the start of the last line. From (30, 0) to (20, 32) with lines of 16 in a
// rect at x 0 and 100 wide: (30, 0, 70, 16), (0, 16, 100, 16) and (0, 32, 21, 16).
std::vector<Rectf> GetGUISelectionRects(const Vector2f& p0, const Vector2f& p1, float lineHeight, const Rectf& contentRect)
{
    const Rectf& c = contentRect;
    if (p0.y == p1.y)
        return {Rectf(p0.x, p0.y, p1.x - p0.x + 1.0f, lineHeight)};
    // For two neighbouring lines the middle block has height 0 and covers nothing.
    std::vector<Rectf> rects = {Rectf(p0.x, p0.y, c.x + c.width - p0.x, lineHeight), Rectf(c.x, p0.y + lineHeight, c.width, p1.y - p0.y - lineHeight)};
    // A selection that ends at the very start of a line has nothing to mark on that line.
    if (p1.x != c.x)
        rects.push_back(Rectf(c.x, p1.y, p1.x - c.x + 1.0f, lineHeight));
    return rects;
}

// Draws like DrawGUIStyle, with an overlay between background and content when the control has
// keyboard focus: an underline for a composition, a thin cursor for an empty selection, or filled
// selection rects.
void DrawGUIStyleWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active,
                                   bool on, bool keyboardFocus, bool composition, int32_t first, int32_t last, const ColorRGBAf& cursorColor,
                                   const ColorRGBAf& selectionColor)
{
    const Rectf drawRect = GetGUIStyleDrawRect(style, rect);
    const GUIStyleState& chosen = DrawBackground(state, style, drawRect, hover, active, on, keyboardFocus);
    if (keyboardFocus)
    {
        const float lineHeight = GetGUIStyleLineHeight(style);
        const Rectf c = BeginTextOverlay(state, style, drawRect);
        // The smaller index goes first, so a selection made backwards gives the same rects as one
        // made forwards.
        const Vector2f p0 = CursorPosition(state, style, drawRect, content, std::min(first, last));
        const Vector2f p1 = CursorPosition(state, style, drawRect, content, std::max(first, last));
        if (composition)
        {
            const ColorRGBAf color = Multiply(Multiply(chosen.m_TextColor, state.color), state.contentColor);
            // The underline is 3 percent of the line height but at least one point thick. For a
            // line height of 20, 0.6 becomes 1 and the line starts at 19 - 1 = 18 below the top.
            const float thickness = std::max(lineHeight * 0.03f, 1.0f);
            const float offset = lineHeight * 0.95f - thickness;
            float x = p0.x, top = p0.y;
            // Every line before the last is underlined up to the right edge, and the next starts
            // at the left one. The small tolerance keeps float error in the tops from adding a
            // round when the last line is already reached.
            while (top < p1.y - 0.01f)
            {
                DrawWhiteRect(Rectf(x, offset + top, c.x + c.width - x + 1.0f, thickness), color);
                x = c.x;
                top += std::ceil(lineHeight);
            }
            DrawWhiteRect(Rectf(x, offset + top, p1.x - x + 1.0f, thickness), color);
            DrawGUIStyleCursor(state, style, drawRect, content, last, cursorColor);
        }
        else if (first == last)
        {
            Vector2f p = p1;
            // A cursor after the last character can land on the right edge, just outside the rect.
            // Moving it back by one point keeps it inside.
            if (size_t(last) == content.text.size() && p.x >= drawRect.x + drawRect.width)
                p.x -= 1.0f;
            DrawWhiteRect(Rectf(p.x, p.y, 1.0f, lineHeight), Multiply(cursorColor, state.color));
        }
        else
            for (const Rectf& selection : GetGUISelectionRects(p0, p1, lineHeight, c))
                DrawWhiteRect(selection, Multiply(selectionColor, state.color));
        // DrawContent sets the clip rect only for content that is too large, so the overlay's
        // narrower one has to be undone first.
        SetGUIClipRect(state.clipState.GetVisibleRect());
    }
    DrawContent(state, style, drawRect, content, chosen);
}

// Draws a bar one point wide under whatever clip rect is set; it neither sets nor restores one.
void DrawGUIStyleCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index, const ColorRGBAf& color)
{
    const Vector2f p = CursorPosition(state, style, rect, content, index);
    DrawWhiteRect(Rectf(p.x, p.y, 1.0f, GetGUIStyleLineHeight(style)), Multiply(color, state.color));
}

// Lays the text out again with the width inside the padding, so the position follows the wrapped
// lines. White is used since color has no part in a position. Without a layout the result is (0,
// 0), with no offset added.
Vector2f GetGUIStyleCursorPixelPosition(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int32_t index)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    const float wrapWidth = style.m_WordWrap ? Inset(rect, style.m_Padding).width : 0.0f;
    TextGenerationCacheEntry* entry = LayOutText(style, content, ColorRGBA32(255, 255, 255, 255), wrapWidth, RoundingUnit(state));
    if (entry == nullptr || text == nullptr)
        return Vector2f(0.0f, 0.0f);
    return text->GetCursorPosition(*entry, Inset(rect, style.m_Padding), index) + style.m_ContentOffset + style.m_ClipOffset;
}

// The reverse of the pixel position: the same two offsets are taken off the point before the text
// module looks for the nearest index. Without a layout the index is 0.
int32_t GetGUIStyleCursorStringIndex(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, const Vector2f& point)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    const float wrapWidth = style.m_WordWrap ? Inset(rect, style.m_Padding).width : 0.0f;
    TextGenerationCacheEntry* entry = LayOutText(style, content, ColorRGBA32(255, 255, 255, 255), wrapWidth, RoundingUnit(state));
    if (entry == nullptr || text == nullptr)
        return 0;
    return text->GetCursorIndex(*entry, Inset(rect, style.m_Padding), point - style.m_ContentOffset - style.m_ClipOffset);
}

// Zero constraints mean no limit on either axis, so the image counts at full size.
Vector2f CalcGUIStyleSize(GUIState& state, const GUIStyle& style, const GUIContent& content)
{
    return CalcGUIStyleSizeWithConstraints(state, style, content, Vector2f(0.0f, 0.0f));
}

// Measures text without wrapping and shrinks the image, not the text, to meet the limits. A limit
// of 0 or less is ignored. Padding is added after the limits are applied, so the result can exceed
// them by that much.
Vector2f CalcGUIStyleSizeWithConstraints(GUIState& state, const GUIStyle& style, const GUIContent& content, const Vector2f& constraints)
{
    // With both sides fixed the content can't change the answer, so no text is laid out.
    if (style.m_FixedWidth != 0.0f && style.m_FixedHeight != 0.0f)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    const float cw = constraints.x, ch = constraints.y;
    Vector2f text(0.0f, 0.0f), image(0.0f, 0.0f);
    if (HasText(content) && style.m_ImagePosition != kGUIImageOnly)
        text = TextSize(LayOutText(style, content, ColorRGBA32(255, 255, 255, 255), 0.0f, RoundingUnit(state)));
    if (style.m_ImagePosition != kGUITextOnly)
        image = ImageSize(content);
    float iw = image.x, ih = image.y;
    const float tw = text.x, th = text.y;
    Vector2f size(0.0f, 0.0f);
    switch (style.m_ImagePosition)
    {
    case kGUIImageLeft:
        if (iw > 0.0f)
        {
            // Kept because the width is overwritten before the height is scaled by the same ratio.
            // With a limit of 100, text 40 wide and an image of 100 by 50, the width becomes 60
            // and the height 50 * 60 / 100 = 30.
            const float oldWidth = iw;
            if (ih > ch && ch > 0.0f)
            {
                if (cw > 0.0f && tw + iw > cw)
                {
                    // Both limits are exceeded, so the one with the smaller ratio decides and the
                    // other side follows in proportion.
                    if (ch / ih < cw / iw)
                        iw = iw * ch / ih, ih = ch;
                    else
                        iw = cw - tw, ih = ih * (cw - tw) / oldWidth;
                }
                else
                    iw = iw * ch / ih, ih = ch;
            }
            else if (cw > 0.0f && tw + iw > cw)
                iw = cw - tw, ih = ih * (cw - tw) / oldWidth;
        }
        size = Vector2f(tw + iw, std::max(th, ih));
        break;
    case kGUIImageAbove:
        if (ih > 0.0f)
        {
            const float oldWidth = iw;
            // The text's height comes off the limit first. With a limit of 66, text 16 high and an
            // image of 50 by 100, the image gets 50 of height and 50 * 50 / 100 = 25 of width.
            if (ch > 0.0f && th + ih > ch)
            {
                if (cw > 0.0f && iw > cw)
                {
                    if (ch / ih < cw / iw)
                        iw = iw * (ch - th) / ih, ih = ch - th;
                    else
                        ih = ih * cw / oldWidth, iw = cw;
                }
                else
                    iw = iw * (ch - th) / ih, ih = ch - th;
            }
            else if (cw > 0.0f && tw > cw && oldWidth > 0.0f)
            {
                // The image keeps its proportions, as in every other constrained case.
                ih = ih * cw / oldWidth;
                iw = cw;
            }
        }
        size = Vector2f(std::max(tw, iw), th + ih);
        break;
    case kGUIImageOnly:
        size = Vector2f(iw, ih);
        break;
    case kGUITextOnly:
        size = Vector2f(tw, th);
        break;
    default:
        break;
    }
    // Content with neither text nor image still gets one line of height, so an empty box is as
    // tall as one holding a line of text.
    if (style.m_ImagePosition != kGUIImageOnly && !HasText(content) && ImageSize(content).x == 0.0f)
        size.y = GetGUIStyleLineHeight(style);
    size.x += float(style.m_Padding.m_Left + style.m_Padding.m_Right);
    size.y += float(style.m_Padding.m_Top + style.m_Padding.m_Bottom);
    // Fixed sizes come last and replace the padded value, so they already include the padding.
    if (style.m_FixedWidth != 0.0f)
        size.x = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        size.y = style.m_FixedHeight;
    return size;
}

// Adds up or takes the larger of the unscaled image height and the text height, depending on where
// the image sits. An image of 20 above text of 32 with 4 of padding on both sides gives 60. Empty
// content gives just the padding.
float CalcGUIStyleHeight(GUIState& state, const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.m_FixedHeight != 0.0f)
        return style.m_FixedHeight;
    const float imageHeight = ImageSize(content).y;
    float textHeight = 0.0f;
    if (HasText(content))
        if (TextGenerationCacheEntry* entry = LayOutText(style, content, ColorRGBA32(255, 255, 255, 255), style.m_WordWrap ? width : 0.0f, RoundingUnit(state)))
            textHeight = entry->textRect.height;
    float height = 0.0f;
    switch (style.m_ImagePosition)
    {
    case kGUIImageLeft: height = std::max(imageHeight, textHeight); break;
    case kGUIImageAbove: height = imageHeight + textHeight; break;
    case kGUIImageOnly: height = imageHeight; break;
    case kGUITextOnly: height = textHeight; break;
    default: break;
    }
    return height + float(style.m_Padding.m_Top + style.m_Padding.m_Bottom);
}

// Gives the range a layout may choose from. Without word wrap text can't shrink, so both ends are
// equal. Wrapping text 120 wide beside an image of 20 with 8 of padding gives 32 + 20 + 8 = 60 to
// 148.
void CalcGUIStyleMinMaxWidth(GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (style.m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    float textWidth = 0.0f;
    if (HasText(content))
        textWidth = TextSize(LayOutText(style, content, ColorRGBA32(255, 255, 255, 255), 0.0f, state.pixelsPerPoint)).x;
    maxWidth = textWidth;
    minWidth = style.m_WordWrap ? std::min(textWidth, kGUIStyleWrappedMinimumWidth) : textWidth;
    const float imageWidth = ImageSize(content).x;
    if (imageWidth > 0.0f)
    {
        if (style.m_ImagePosition == kGUIImageOnly)
            minWidth = maxWidth = imageWidth;
        else if (style.m_ImagePosition == kGUIImageAbove)
        {
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
        }
        else if (style.m_ImagePosition == kGUIImageLeft)
        {
            minWidth += imageWidth;
            maxWidth += imageWidth;
        }
    }
    const float padding = float(style.m_Padding.m_Left + style.m_Padding.m_Right);
    minWidth += padding;
    maxWidth += padding;
}

// Scales the font's own line spacing to the style's size: size 24 on a font of size 16 with
// spacing 18 gives 24 * 18 / 16 = 27. If either size is 0 the spacing is used as it is, which also
// avoids dividing by zero. Without a font the height is 0.
float GetGUIStyleLineHeight(const GUIStyle& style)
{
    const Font* font = GetGUIStyleFont(style);
    if (font == nullptr)
        return 0.0f;
    if (style.m_FontSize != 0 && font->m_FontSize != 0)
        return std::min(float(style.m_FontSize), kGUIStyleMaximumFontSize) * font->m_LineSpacing / float(font->m_FontSize);
    return font->m_LineSpacing;
}

// Tries the style's own font, then the default that was set, then the builtin one. The search runs
// on each call, so a style whose font is destroyed moves on to the next choice. If all three fail
// it logs and gives nullptr.
Font* GetGUIStyleFont(const GUIStyle& style)
{
    if (Font* own = LiveObject<Font>(style.m_Font))
        return own;
    if (Font* fallback = LiveObject<Font>(StyleDefaultFontID()))
        return fallback;
    if (Font* builtin = TextRendering::GetBuiltinDefaultFont())
        return builtin;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

// Only stores the ID. Whether it names a live font is checked at lookup, and 0 goes back to the
// builtin font.
void SetGUIStyleDefaultFont(int32_t fontInstanceID) { StyleDefaultFontID() = fontInstanceID; }
