/*
 * Serves script calls on legacy GUI elements, textures and layers, and the general texture draw.
 * Each call turns script wrappers into native objects, checks their type and passes the work to
 * the ILegacyGUIElements provider, which may be absent. Element and layer calls then raise a null
 * reference, while the texture draw does nothing. The layer hit test adds the camera's view,
 * culling mask and depth order to the rectangle test that single elements use.
 */
#include "Runtime/Camera/Bindings/LegacyGUIBindings.h"

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/LegacyGUIElements.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/Calls/CoreModule/GUIElementCalls.h"
#include "ScriptApi/Calls/CoreModule/GUILayerCalls.h"
#include "ScriptApi/Calls/CoreModule/GUITextureCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"

namespace
{
// The layer cameras leave out of raycasts, and so of GUI hit tests.
constexpr uint32_t kIgnoreRaycastLayer = 2;

// A null result covers both a null wrapper and one whose cached native pointer is null, so callers
// need a single check.
Object* NativeOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(wrapper)) : nullptr;
}

// The receiver as an element (a texture element when asked), or the empty null reference.
Object& ElementOf(ScriptingObjectPtr self, bool texture)
{
    Object* native = NativeOf(self);
    const ILegacyGUIElements* elements = GetLegacyGUIElements();
    // The order matters: the provider can only be asked about the element's type once both
    // pointers are known to be set. The dereference below relies on the raise not returning.
    if (native == nullptr || elements == nullptr || !(texture ? elements->IsTextureElement(*native) : elements->IsElement(*native)))
        Scripting::RaiseNullReference();
    return *native;
}

// The element's rectangle depends on the camera rectangle, so the same point can hit under one
// camera and miss under another.
bool HitTest(const ILegacyGUIElements& elements, const Object& element, const Vector2f& point, const Rectf& cameraRect)
{
    return elements.GetScreenRect(element, cameraRect).Contains(point.x, point.y);
}

bool GUIElement_HitTest_Injected(ScriptingObjectPtr self, const Vector2f* screenPosition, const Rectf* cameraRect)
{
    // ElementOf must come first: it raises when there is no provider, so the dereference on the
    // next line isn't reached with a null one.
    const Object& element = ElementOf(self, false);
    return HitTest(*GetLegacyGUIElements(), element, *screenPosition, *cameraRect);
}

void GUITexture_get_color_Injected(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = GetLegacyGUIElements()->GetColor(ElementOf(self, true));
}

void GUITexture_set_color_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    Object& element = ElementOf(self, true);
    GetLegacyGUIElements()->SetColor(element, *color);
}

ScriptingObjectPtr GUITexture_get_texture(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(GetLegacyGUIElements()->GetTexture(ElementOf(self, true)));
}

void GUITexture_set_texture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Object& element = ElementOf(self, true);
    Object* native = NativeOf(texture);
    // Null and objects of any other type are both passed on as a null texture, without an
    // exception.
    GetLegacyGUIElements()->SetTexture(element, native != nullptr && native->Is<Texture>() ? static_cast<Texture*>(native) : nullptr);
}

void GUITexture_get_pixelInset_Injected(ScriptingObjectPtr self, Rectf* inset)
{
    *inset = GetLegacyGUIElements()->GetPixelInset(ElementOf(self, true));
}

void GUITexture_set_pixelInset_Injected(ScriptingObjectPtr self, const Rectf* inset)
{
    Object& element = ElementOf(self, true);
    GetLegacyGUIElements()->SetPixelInset(element, *inset);
}

// Elements and layers are components; anything else belongs to no game object.
const GameObject* GameObjectOf(const Object& object)
{
    // The type check has to precede the static_cast, which verifies nothing by itself.
    return object.Is<Nuvro::Component>() ? static_cast<const Nuvro::Component&>(object).GetGameObject() : nullptr;
}

float LocalZOf(const GameObject& gameObject)
{
    // An object without a Transform sorts as if its local z were 0.
    Transform* transform = gameObject.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// Finds the element under a screen point for the camera on the layer's own game object. No camera,
// a point outside its view or no matching element gives null; only a bad layer or a missing
// provider raises.
ScriptingObjectPtr GUILayer_HitTest_Injected(ScriptingObjectPtr self, const Vector2f* screenPosition)
{
    Object* layer = NativeOf(self);
    const ILegacyGUIElements* elements = GetLegacyGUIElements();
    if (layer == nullptr || elements == nullptr || !elements->IsLayer(*layer))
        Scripting::RaiseNullReference();
    const GameObject* layerObject = GameObjectOf(*layer);
    const Camera* camera = layerObject != nullptr ? layerObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition->x, screenPosition->y, camera->GetNear()));
    // The range is half open: 0 is inside and 1 is outside. Writing it as a negated test also
    // rejects NaN, for which every comparison is false.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    ScreenManager* screen = GetScreenManagerPtr();
    // Viewport fractions become screen pixels: 0.5 across a screen 800 wide gives 400. With no
    // screen manager both coordinates are 0.
    const Vector2f pixels(viewport.x * float(screen != nullptr ? screen->GetWidth() : 0), viewport.y * float(screen != nullptr ? screen->GetHeight() : 0));
    const Rectf cameraRect = camera->GetPixelRect();
    // Shifting 1 by 2 gives 4, so a mask of 0xFFFFFFFF becomes 0xFFFFFFFB and elements on that
    // layer are skipped even when the camera draws them.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);

    dynamic_array<Object*> candidates(kMemTempAlloc);
    elements->GetElements(candidates);
    Object* topmost = nullptr;
    float topmostZ = 0.0f;
    for (Object* element : candidates)
    {
        const GameObject* gameObject = GameObjectOf(*element);
        // The layer is compared with 32 before the shift because shifting a 32-bit value by 32 or
        // more is undefined.
        if (gameObject == nullptr || gameObject->GetLayer() >= 32 || (mask & (1u << gameObject->GetLayer())) == 0)
            continue;
        if (!HitTest(*elements, *element, pixels, cameraRect))
            continue;
        const float z = LocalZOf(*gameObject);
        // The null test lets the first hit win even with a negative z. The strict comparison keeps
        // the earlier element on a tie: with z values 1, 3 and 3, the second is returned.
        if (topmost == nullptr || z > topmostZ)
        {
            topmost = element;
            topmostZ = z;
        }
    }
    return topmost != nullptr ? Scripting::GetScriptingWrapper(topmost) : nullptr;
}

// The record is read directly through a pointer from the script side, so a field that moves must
// stop the build rather than be read from the wrong offset.
static_assert(offsetof(DrawTextureArguments, pass) == 96 && offsetof(DrawTextureArguments, texture) == 104 && offsetof(DrawTextureArguments, material) == 112,
              "the script record's layout");

// Null references stay null; the colour goes to the drawer in 8 bits a component.
void Graphics_Internal_DrawTexture(const DrawTextureArguments* arguments)
{
    ILegacyGUIElements* elements = GetLegacyGUIElements();
    if (elements == nullptr)
        return;
    LegacyTextureDraw draw;
    draw.screenRect = arguments->screenRect;
    Object* texture = NativeOf(arguments->texture);
    // An object of the wrong type is treated like a null reference, here and for the material
    // below.
    draw.texture = texture != nullptr && texture->Is<Texture>() ? static_cast<Texture*>(texture) : nullptr;
    draw.sourceRect = arguments->sourceRect;
    draw.leftBorder = arguments->leftBorder;
    draw.rightBorder = arguments->rightBorder;
    draw.topBorder = arguments->topBorder;
    draw.bottomBorder = arguments->bottomBorder;
    draw.color = ColorRGBA32::FromColorRGBAf(arguments->color);
    draw.borderWidths = arguments->borderWidths;
    draw.cornerRadii = arguments->cornerRadii;
    Object* material = NativeOf(arguments->material);
    draw.material = material != nullptr && material->Is<Material>() ? static_cast<Material*>(material) : nullptr;
    draw.pass = arguments->pass;
    elements->DrawTexture(draw);
}

} // namespace

// The script functions above become callable only after this has run; each line binds one group of
// them.
void RegisterLegacyGUIInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GraphicsCalls, NUVRO_GRAPHICS_LEGACY_GUI_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUIElementCalls, NUVRO_GUI_ELEMENT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUILayerCalls, NUVRO_GUI_LAYER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUITextureCalls, NUVRO_GUI_TEXTURE_CALLS);
}
