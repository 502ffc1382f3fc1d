#pragma once
// The text mesh: a component that lays out its text through the text generation cache
// and shows it as a mesh in its game object's local space through the game object's
// MeshRenderer, one sub-mesh per rich-text material. The anchor point of the text is the
// local origin, y points up, and one layout unit is the font's pixel scale times the
// character size. The mesh is rebuilt on load, on a new text and after font atlas
// rebuilds, never per frame. Main thread only.

#include <cstdint>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

class Mesh;

namespace TextRendering
{
struct TextGenerationCacheEntry;

// Texts longer than this many bytes are cut.
constexpr size_t kMaxTextMeshBytes = 16383;

class TextMesh : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    TextMesh(MemLabelId label, int creationMode);
    ~TextMesh() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    // The component part, then the text, offset, size, spacing, anchor, alignment, tab
    // size, font size and style, rich text, font and colour.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Rebuilds when the text differs byte for byte from the current one.
    void SetText(const core::string& text);
    const core::string& GetText() const { return m_Text; }
    void RebuildMesh();
    // Shows the generated mesh through the game object's renderer (active game objects
    // only); a renderer whose first material is missing gets the font's default one.
    void ApplyToRenderer();
    // The font, else the built-in default font.
    Font* GetFontInUse() const;
    // Null until the first rebuild or renderer application.
    Mesh* GetGeneratedMesh() const;

    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    bool m_RichText = true;

private:
    Mesh& GetOrCreateMesh();

    core::string m_Text;
    int32_t m_MeshID = 0;
};

// Writes the entry's quads into the mesh, each vertex (x, y, z) placed at
// (scale × (x + origin.x), scale × (origin.y - y), scale × z + offsetZ), with one
// sub-mesh per material and the bounds of the entry's text rectangle. More than 65536
// vertices log an error and leave the mesh empty.
void FillTextMeshGeometry(Mesh& mesh, const TextGenerationCacheEntry& entry, float originX, float originY, float scale, float offsetZ);

// Rebuilds every live text mesh (after font atlas rebuilds).
void RebuildAllTextMeshes();

// Registers TextRenderingPrivate::TextMesh (class ID 102) and its message handler.
void RegisterTextMeshClass();
} // namespace TextRendering
