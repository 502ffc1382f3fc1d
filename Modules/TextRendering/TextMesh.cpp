/*
 * Turns a component's UTF-8 string into a mesh that the mesh renderer on the same game object
 * draws. A rebuild converts the string to UTF-16, obtains laid-out quads from the text generation
 * cache and writes them into one generated mesh, which is found again through its stored instance
 * ID. New text, loading while shown and the rebuild of all text meshes take that path. Being added
 * to an object only connects the mesh and, where the first slot is empty, the font's material to
 * the renderer.
 */
#include "Modules/TextRendering/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

namespace TextRendering
{
TypeRecord TextMesh::s_Type;

namespace
{
constexpr int kTextMeshVersion = 3;
constexpr uint32_t kFontStyleMeta = 0x800000;
constexpr uint32_t kGeneratedMeshHideFlags = 61;
// The most vertices 16-bit indices can address (0 to 65535), which is 16384 quads.
constexpr size_t kMaxTextMeshVertices = 65536;
constexpr int32_t kTextMeshCacheLifetime = 5;

// Non-owning pointers: the constructor adds each instance and the destructor removes it, so none
// outlives its object.
std::vector<TextMesh*> s_LiveTextMeshes;

MeshRenderer* RendererOf(const TextMesh& textMesh)
{
    GameObject* gameObject = textMesh.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
}

bool IsShown(const TextMesh& textMesh)
{
    GameObject* gameObject = textMesh.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void HandleDidAddComponent(Object* receiver, int32_t, const void*)
{
    static_cast<TextMesh*>(receiver)->ApplyToRenderer();
}

void InitializeTextMeshClass()
{
    GetMessageDispatchTable().RegisterHandler(TextMesh::GetTypeStatic(), GetDidAddComponentMessage(), &HandleDidAddComponent,
                                              Nuvro::Component::GetTypeStatic());
}
} // namespace

TextMesh::TextMesh(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode)
{
    s_LiveTextMeshes.push_back(this);
}

TextMesh::~TextMesh()
{
    s_LiveTextMeshes.erase(std::remove(s_LiveTextMeshes.begin(), s_LiveTextMeshes.end(), this), s_LiveTextMeshes.end());
}

// One field list serves the transfers instantiated from it, so names and order here define the
// stored layout. The alignment calls follow the string and the bool, whose sizes can leave the
// next field off its boundary.
template<typename Fields>
void TextMesh::TransferFields(Fields& fields)
{
    fields.Version(kTextMeshVersion);
    fields.String("m_Text", m_Text);
    fields.Align();
    fields.Basic("m_OffsetZ", m_OffsetZ);
    fields.Basic("m_CharacterSize", m_CharacterSize);
    fields.Basic("m_LineSpacing", m_LineSpacing);
    fields.Basic("m_Anchor", m_Anchor);
    fields.Basic("m_Alignment", m_Alignment);
    fields.Basic("m_TabSize", m_TabSize);
    fields.Basic("m_FontSize", m_FontSize);
    fields.Basic("m_FontStyle", m_FontStyle, kFontStyleMeta);
    fields.Basic("m_RichText", m_RichText);
    fields.Align();
    fields.Reference("m_Font", m_Font, "Font");
    fields.Value("m_Color", m_Color);
}

NUVRO_DEFINE_FIELD_TRANSFERS(TextMesh)

void TextMesh::CleanupBeforeDestroy()
{
    // The mesh was created by this component, so it goes with it. Clearing the ID makes a later
    // lookup find nothing instead of the destroyed mesh.
    if (Object* mesh = Object::IDToPointer(m_MeshID))
        Object::DestroyPersistentAware(mesh);
    m_MeshID = 0;
    Super::CleanupBeforeDestroy();
}

void TextMesh::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (IsShown(*this))
    {
        ApplyToRenderer();
        RebuildMesh();
    }
}

void TextMesh::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::SetText(const core::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    RebuildMesh();
}

// May still return null when no default font is set, so callers check the result.
Font* TextMesh::GetFontInUse() const
{
    if (Font* font = m_Font.Get())
        return font;
    return GetBuiltinDefaultFont();
}

Mesh* TextMesh::GetGeneratedMesh() const
{
    return PPtr<Mesh>(m_MeshID).Get();
}

Mesh& TextMesh::GetOrCreateMesh()
{
    if (Mesh* mesh = GetGeneratedMesh())
        return *mesh;
    // Reached on first use and also when the stored ID no longer resolves. Keeping the new ID lets
    // later rebuilds refill this mesh rather than create another.
    Mesh* mesh = NewObject<Mesh>(kMemBaseObject);
    mesh->ResetToDefaults();
    mesh->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kGeneratedMeshHideFlags);
    m_MeshID = mesh->GetInstanceID();
    return *mesh;
}

void TextMesh::RebuildMesh()
{
    // The limit counts UTF-8 bytes, not characters.
    size_t bytes = m_Text.size();
    if (bytes > kMaxTextMeshBytes)
    {
        ErrorString(FormatString("String too long for TextMesh (length %zu). Cutting off characters.", bytes).c_str());
        bytes = kMaxTextMeshBytes;
    }
    // One unit per byte is enough room: sequences of one to three bytes become one unit, four
    // bytes become two. The count then holds the units really written.
    std::vector<uint16_t> text(bytes);
    size_t count = 0;
    ConvertUTF8ToUTF16(m_Text.c_str(), bytes, text.data(), &count);

    Font* font = GetFontInUse();
    // Leaving here keeps whatever geometry an earlier rebuild produced.
    if (font == nullptr)
        return;
    Mesh& mesh = GetOrCreateMesh();
    TextGenerationRequest request;
    // Points into the local vector, which therefore has to live until the generator call returns.
    request.text = text.data();
    request.length = int32_t(count);
    request.font = font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.pixelCorrect = false;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.wrapWidth = 0.0f;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    request.roundingUnit = 1.0f;
    request.style = m_FontStyle;
    request.lifetime = kTextMeshCacheLifetime;
    const TextGenerationCacheEntry* entry = GetTextGenerator(request);
    if (entry == nullptr)
        return;

    const float width = entry->textRect.width, height = entry->textRect.height;
    Vector2f origin = GetTextOffset(*entry, Rectf(0.0f, 0.0f, -width, 2.0f * height));
    // For a block 40 wide, centre alignment shifts the origin by 20 and right alignment by 40;
    // other values leave it alone.
    if (m_Alignment == 1)
        origin.x += width / 2.0f;
    else if (m_Alignment == 2)
        origin.x += width;
    FillTextMeshGeometry(mesh, *entry, origin.x, origin.y, font->m_PixelScale * m_CharacterSize, m_OffsetZ);

    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetMesh(mesh.GetInstanceID());
}

// Expects four vertices per quad, grouped by material in the same order as the quad counts,
// because the submesh ranges are derived from those counts alone.
void FillTextMeshGeometry(Mesh& mesh, const TextGenerationCacheEntry& entry, float originX, float originY, float scale, float offsetZ)
{
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const size_t vertexCount = entry.vertices.size();
    if (vertexCount > kMaxTextMeshVertices)
    {
        ErrorString("Text mesh generation is limited to 64K vertices!");
        // Empties the mesh and its bounds so that the previous text does not stay visible.
        mesh.ResizeVertices(0, channels, 0, DefaultChannelsLayout, mesh.GetMeshStreamsLayout(channels));
        mesh.SetIndexData(kMeshIndexFormat16, nullptr, 0, nullptr, 0);
        mesh.SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        return;
    }

    mesh.ResizeVertices(uint32_t(vertexCount), channels, 0, DefaultChannelsLayout, mesh.GetMeshStreamsLayout(channels));
    // Channel iterators are taken only after the resize, which may move the vertex storage.
    const VertexData& data = mesh.GetSharedMeshData().m_VertexData;
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator colors = data.GetChannelIterator(kShaderChannelColor);
    const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        // Layout y points down and mesh y up, hence the subtraction. With scale 0.5 and origin
        // (-10, 4), layout point (30, 12) lands at (10, -4). The z offset is added unscaled.
        const TextLayoutVertex& in = entry.vertices[v];
        *positions.As<Vector3f>(uint32_t(v)) =
            Vector3f(scale * (in.position.x + originX), scale * (originY - in.position.y), scale * in.position.z + offsetZ);
        *colors.As<ColorRGBA32>(uint32_t(v)) = in.color;
        *uvs.As<Vector2f>(uint32_t(v)) = in.uv;
    }

    std::vector<uint16_t> indices;
    indices.reserve(vertexCount / 4 * 6);
    for (size_t quad = 0; quad < vertexCount / 4; ++quad)
    {
        // Cannot wrap: the last permitted quad, 16383, starts at 65532 and ends at 65535.
        const uint16_t v = uint16_t(quad * 4);
        // Two triangles sharing the top-left to bottom-right diagonal, clockwise once y points up
        // and the scale is positive.
        for (uint16_t index : {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v})
            indices.push_back(index);
    }
    std::vector<SubMesh> subMeshes;
    uint32_t earlierQuads = 0;
    for (int32_t quads : entry.quadsPerMaterial)
    {
        SubMesh subMesh;
        // Six two-byte indices make 12 bytes per quad. With counts 3 and 2, the second submesh
        // starts at byte 36 and vertex 12, with 12 indices and 8 vertices. A material without
        // quads still gets an empty submesh, so submesh and material numbers stay equal.
        subMesh.firstByte = earlierQuads * 12;
        subMesh.indexCount = uint32_t(quads) * 6;
        subMesh.topology = kMeshTopologyTriangles;
        subMesh.firstVertex = earlierQuads * 4;
        subMesh.vertexCount = uint32_t(quads) * 4;
        subMeshes.push_back(subMesh);
        earlierQuads += uint32_t(quads);
    }
    mesh.SetIndexData(kMeshIndexFormat16, indices.data(), uint32_t(indices.size()), subMeshes.data(), uint32_t(subMeshes.size()));
    mesh.SetChannelsDirty(channels, true);
    // Has to follow the index upload, which defines the submeshes being measured.
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        mesh.RecalculateSubMeshBounds(i);

    // The text rectangle's box under the same mapping as the vertices (y mirrored).
    const Rectf& rect = entry.textRect;
    const Vector3f center(scale * (rect.x + rect.width / 2.0f + originX), scale * (originY - (rect.y + rect.height / 2.0f)), offsetZ);
    // A negative character size would turn the extents negative without the absolute values.
    const Vector3f extent(std::fabs(scale * rect.width / 2.0f), std::fabs(scale * rect.height / 2.0f), 0.0f);
    mesh.SetLocalAABB(AABB(center, extent));
}

void TextMesh::ApplyToRenderer()
{
    if (!IsShown(*this))
        return;
    MeshRenderer* renderer = RendererOf(*this);
    if (renderer == nullptr)
        return;
    Mesh& mesh = GetOrCreateMesh();
    renderer->SetMesh(mesh.GetInstanceID());
    // Fills the first slot only when it resolves to no material, so an assigned one is kept; a
    // renderer without slots is left as it is.
    if (renderer->GetMaterialCount() >= 1 && PPtr<Material>(renderer->GetMaterialID(0)).Get() == nullptr)
    {
        if (Font* font = GetFontInUse())
            renderer->SetMaterialID(font->m_DefaultMaterial.GetInstanceID(), 0);
    }
}

void RebuildAllTextMeshes()
{
    // A rebuild may create meshes, never text meshes, so the list holds still.
    const std::vector<TextMesh*> meshes = s_LiveTextMeshes;
    for (TextMesh* textMesh : meshes)
        textMesh->RebuildMesh();
}

void RegisterTextMeshClass()
{
    RegisterObjectClass({&TextMesh::s_Type, Nuvro::Component::GetTypeStatic(), "TextMesh", "TextRenderingPrivate", "TextRendering", 102, sizeof(TextMesh),
                         &ProduceObjectOfType<TextMesh>, &InitializeTextMeshClass});
}
} // namespace TextRendering
