#pragma once
// The script class of the engine's font asset ("NuvroEngine.TextRenderingModule.dll"):
// creation, the material, dynamic flag and size, the character test, and the
// notification the engine raises after it rebuilt a font's glyph texture (every static
// listener first, then the font's own handler). Beside it the text setters of the two
// legacy text components and the style and anchor values text layout takes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GUIElement.h"

namespace NuvroEngine
{
class Material;

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class Font : public Object
{
public:
    using TextureRebuildHandler = ScriptRuntime::Delegate<void()>;
    using TextureRebuiltEvent = ScriptRuntime::InterlockedEvent<Ref<Font>>;

    // Creates the native font behind this handle, without a name.
    void ctor();

    Ref<Material> material();
    bool dynamic();
    int32_t fontSize();
    bool HasCharacter(char16_t character);

    // The listeners of every font's rebuild; safe to change from any thread.
    static TextureRebuiltEvent& TextureRebuilt();
    static void add_TextureRebuilt(const TextureRebuiltEvent::Handler& handler) { TextureRebuilt().Add(handler); }
    static void remove_TextureRebuilt(const TextureRebuiltEvent::Handler& handler) { TextureRebuilt().Remove(handler); }

    // Called by the engine after it rebuilt the font's texture: each listener, then the
    // font's own handler. A listener that raises is logged and the others still run, so
    // one faulty listener cannot leave the rest drawing from the old texture.
    static void InvokeTextureRebuilt_Internal(Ref<Font> font);

    // Empty stands for the null field.
    TextureRebuildHandler m_TextureRebuildHandler;
};
void TraverseFont(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

class TextMesh : public Component
{
public:
    void set_text(Ref<System::String> value);
};

class GUIText : public GUIElement
{
public:
    void set_text(Ref<System::String> value);
};
} // namespace NuvroEngine
