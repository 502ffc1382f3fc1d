// Texture drawing of GUI: the screen and source rectangles of the scale mode, the GUI's
// material for the kind of quad, and one request to the engine's texture drawing; and
// the GUI-wide tints.

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Graphics.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<GUICalls::get_color_Injected> s_GUIGetColor;
ScriptCall<GUICalls::set_color_Injected> s_GUISetColor;
ScriptCall<GUICalls::get_backgroundColor_Injected> s_GUIGetBackgroundColor;
ScriptCall<GUICalls::set_backgroundColor_Injected> s_GUISetBackgroundColor;
ScriptCall<GUICalls::set_contentColor_Injected> s_GUISetContentColor;
ScriptCall<GUICalls::get_blendMaterial> s_GUIBlendMaterial;
ScriptCall<GUICalls::get_blitMaterial> s_GUIBlitMaterial;
ScriptCall<GUICalls::get_roundedRectMaterial> s_GUIRoundedRectMaterial;

// The engine calls return a plain object, so its class is checked before the cast. Null or an
// object of another class gives a null reference, which callers have to expect.
Ref<Material> AsMaterial(ScriptRuntime::Object* object)
{
    if (object == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(object), ScriptRuntime::ClassOf<Material>()))
        return nullptr;
    return Ref<Material>(static_cast<Material*>(object));
}

// Spreads one value over all sides or corners: 2 becomes {2, 2, 2, 2}.
Vector4 AllFour(float value) { return Vector4{value, value, value, value}; }
} // namespace

Color GUI::color()
{
    // The engine writes its result through this pointer. AsEngine only views the script colour as
    // the engine's type, so the two need the same layout.
    Color value{};
    s_GUIGetColor(AsEngine<ColorRGBAf>(&value));
    return value;
}
void GUI::set_color(Color value) { s_GUISetColor(AsEngine<ColorRGBAf>(&value)); }
Color GUI::backgroundColor()
{
    Color value{};
    s_GUIGetBackgroundColor(AsEngine<ColorRGBAf>(&value));
    return value;
}
void GUI::set_backgroundColor(Color value) { s_GUISetBackgroundColor(AsEngine<ColorRGBAf>(&value)); }
void GUI::set_contentColor(Color value) { s_GUISetContentColor(AsEngine<ColorRGBAf>(&value)); }
Ref<Material> GUI::blendMaterial() { return AsMaterial(s_GUIBlendMaterial()); }
Ref<Material> GUI::blitMaterial() { return AsMaterial(s_GUIBlitMaterial()); }
Ref<Material> GUI::roundedRectMaterial() { return AsMaterial(s_GUIRoundedRectMaterial()); }

// The shorter overloads fill in defaults and end in the last one, which does the work. Here
// blending is on, and an aspect of 0 means "take the texture's own".
void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode) { DrawTexture(position, std::move(image), scaleMode, true, 0.0f); }

void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend)
{
    DrawTexture(position, std::move(image), scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // Reads the GUI's colour at the time of the call. The zero vectors mean no border and no
    // rounding, which keeps the plain materials in play.
    DrawTexture(position, std::move(image), scaleMode, alphaBlend, imageAspect, color(), Vector4{}, Vector4{});
}

// The tint given here is used in place of the GUI's colour, not multiplied with it.
void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color tint, float borderWidth,
                      float borderRadius)
{
    DrawTexture(position, std::move(image), scaleMode, alphaBlend, imageAspect, tint, AllFour(borderWidth), AllFour(borderRadius));
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color tint,
                      Vector4 borderWidths, float borderRadius)
{
    DrawTexture(position, std::move(image), scaleMode, alphaBlend, imageAspect, tint, borderWidths, AllFour(borderRadius));
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color tint,
                      Vector4 borderWidths, Vector4 borderRadiuses)
{
    // Comes before the event test, so a call outside a GUI pass is caught whatever the current
    // event is.
    GUIUtility::RequireInsideGUIPass();
    Event* event = Event::current().Get();
    if (event == nullptr || event->type() != EventType::Repaint)
        return;
    // Tested only after the repaint check: a missing texture warns once per repaint and not on
    // layout or input events too.
    if (image.Get() == nullptr)
    {
        Debug::LogWarning(System::String::New("GUI.DrawTexture was given no texture: nothing is drawn."));
        return;
    }
    // Both sizes are converted before dividing; as integers, a 100 by 400 texture would give 0
    // instead of 0.25.
    if (imageAspect == 0.0f)
        imageAspect = float(image->width()) / float(image->height());
    Ref<Material> material;
    // Any non-zero width or radius selects the rounded material, and alphaBlend then has no say.
    if (borderWidths != Vector4{} || borderRadiuses != Vector4{})
        material = roundedRectMaterial();
    else
        material = alphaBlend ? blendMaterial() : blitMaterial();

    Internal_DrawTextureArguments arguments{};
    const float width = position.width;
    const float height = position.height;
    const float rectAspect = width / height;
    switch (scaleMode)
    {
    case TextureScaleMode::StretchToFill:
        arguments.screenRect = position;
        arguments.sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        break;
    case TextureScaleMode::ScaleAndCrop:
        arguments.screenRect = position;
        // The image is narrower than the rectangle, so its full width is used and the height is
        // cropped evenly. A square image in a 200 by 100 rectangle has aspects 1 and 2: share is
        // 0.5, and the source starts at 0.25 with height 0.5.
        if (imageAspect < rectAspect)
        {
            const float share = imageAspect / rectAspect;
            arguments.sourceRect = Rect{0.0f, (1.0f - share) * 0.5f, 1.0f, share};
        }
        else
        {
            // The wider image loses its sides instead: aspect 4 in a rectangle of aspect 2 gives
            // share 0.5, so the source runs from 0.25 to 0.75. Equal aspects also land here, with
            // share 1 and nothing cropped.
            const float share = rectAspect / imageAspect;
            arguments.sourceRect = Rect{0.5f - share * 0.5f, 0.0f, share, 1.0f};
        }
        break;
    case TextureScaleMode::ScaleToFit:
        arguments.sourceRect = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        // Fitting keeps the whole image and shrinks the screen rectangle, centring it. A square
        // image in (10, 20, 200, 100) has share 0.5, so it is 100 wide and starts at 10 + 0.5 *
        // 200 * 0.5 = 60.
        if (imageAspect < rectAspect)
        {
            const float share = imageAspect / rectAspect;
            arguments.screenRect = Rect{position.xMin() + (1.0f - share) * width * 0.5f, position.yMin(), share * width, height};
        }
        else
        {
            // Here the height shrinks: aspect 4 in the same rectangle gives height 50 and a top of
            // 20 + 0.5 * 100 * 0.5 = 45.
            const float share = rectAspect / imageAspect;
            arguments.screenRect = Rect{position.xMin(), position.yMin() + (1.0f - share) * height * 0.5f, width, share * height};
        }
        break;
    default:
        // Neither rectangle: the request still goes out and shows nothing.
        break;
    }
    arguments.color = tint;
    arguments.borderWidths = borderWidths;
    arguments.cornerRadii = borderRadiuses;
    arguments.pass = 0;
    // Moved only now, because the size was still needed for the aspect above; image must not be
    // used after this.
    arguments.texture = std::move(image);
    arguments.material = std::move(material);
    Graphics::Internal_DrawTexture(&arguments);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::TextureScaleMode, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "TextureScaleMode")
{
    using NuvroEngine::TextureScaleMode;
    // The tests build modes from the numbers 0, 1 and 2 in this order, so renumbering the enum
    // breaks them.
    c.EnumValue("StretchToFill", TextureScaleMode::StretchToFill);
    c.EnumValue("ScaleAndCrop", TextureScaleMode::ScaleAndCrop);
    c.EnumValue("ScaleToFit", TextureScaleMode::ScaleToFit);
}
