/*
 * Draws a texture as a nine-slice rectangle in camera pixels, placed by the transform and a pixel
 * inset. A draw checks the cached texture size and mip limit, refreshes the property block if they
 * changed, fills one chunk of the shared dynamic buffer and draws it once per usable material
 * pass. The device's matrices are replaced for that time and put back on every way out. One field
 * list serves writing, both kinds of reading and the type tree, so its order is the stored order.
 */
#include "Modules/IMGUI/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Transform/Transform.h"

TypeRecord GUITexture::s_Type;

namespace
{
// The global limit counts only for textures with mip maps. For others this stays 0, so a change of
// the limit doesn't force a rebuild of their property block.
int MipLimitOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

void PutElementVertex(GUITextureVertex& vertex, float x, float y, ColorRGBA32 color, float u, float v)
{
    // Depth 0 lies inside the -1 to 100 range of the projection that RenderGUIElement sets.
    vertex = {x, y, 0.0f, color, u, v};
}

// Puts the device's matrices back when the element's draw ends.
class DeviceMatricesScope
{
public:
    explicit DeviceMatricesScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
    {
    }
    ~DeviceMatricesScope()
    {
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    // Held as copies, so the matrices set during the draw can't alter what is put back.
    Matrix4x4f m_World, m_View, m_Projection;
};
} // namespace

GUITexture::GUITexture(MemLabelId label, int creationMode) : GUIElement(label, creationMode) {}

GUITexture::~GUITexture() = default;

// The cached size and property block stay as they are: without a texture RenderGUIElement returns
// before it uses them, and SetTexture renews both.
void GUITexture::ResetToDefaults()
{
    GUIElement::ResetToDefaults();
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

// The texture reference has just been read, so the block is built for it here. The cached size is
// left to the next draw, which compares it with the texture.
void GUITexture::OnLoaded(int loadMode)
{
    GUIElement::OnLoaded(loadMode);
    RebuildPropertyBlock();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // Caching the size now lets the next draw find it unchanged, so the block isn't built a second
    // time.
    CacheTextureSize();
    RebuildPropertyBlock();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RebuildPropertyBlock();
}

// Nothing needs rebuilding, as borders are read afresh in each draw. They count both screen pixels
// and texels.
void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::CacheTextureSize()
{
    const Texture* texture = GetTexture();
    m_CachedWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_CachedHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_CachedMipLimit = texture != nullptr ? MipLimitOf(*texture) : 0;
}

void GUITexture::RebuildPropertyBlock()
{
    // A new sheet each time, so a texture scale set for the former texture can't remain when the
    // new one is null.
    m_PropertyBlock = std::make_unique<ShaderPropertySheet>(kMemShader);
    ++m_PropertyBlockRebuilds;
    const Texture* texture = GetTexture();
    const int32_t mainTex = GetPropertyNameID("_MainTex");
    if (texture == nullptr)
    {
        m_PropertyBlock->SetTexture(TexturePropertyName(mainTex), nullptr);
        return;
    }
    const TextureShaderSource source(*texture);
    m_PropertyBlock->SetTexture(TexturePropertyName(mainTex), &source);
    const Vector2f scale = GetGUIMainTextureScale(*texture);
    m_PropertyBlock->SetVector(GetPropertyNameID("_MainTex_ST"), Vector4f(scale.x, scale.y, 0.0f, 0.0f));
}

// Position and scale are fractions of the camera's size, with the position at the centre; the
// inset then moves the rectangle and adds to its size. With a camera of 200 by 100, x position
// 0.5, x scale 0.1 and an inset of x 5 and width 10, the edges are 90 + 5 = 95 and 110 + 15 = 125.
// With scale 0 only the inset gives a size.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const float width = cameraRect.width;
    const float height = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    const float x0 = (position.x - scale.x * 0.5f) * width + inset.x;
    const float y0 = (position.y - scale.y * 0.5f) * height + inset.y;
    const float x1 = (position.x + scale.x * 0.5f) * width + inset.x + inset.width;
    const float y1 = (position.y + scale.y * 0.5f) * height + inset.y + inset.height;
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect, Camera&)
{
    Texture* texture = GetTexture();
    if (texture == nullptr)
        return;
    // The texture can change its size, or the global mip limit can change, without a call to
    // SetTexture, so both are compared at each draw.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight || MipLimitOf(*texture) != m_CachedMipLimit)
    {
        CacheTextureSize();
        RebuildPropertyBlock();
    }
    Material* material = GetGUITextureMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    GfxDevice& device = GetGfxDevice();
    // Checked before the matrices are touched; the buffer may only be fetched when the device has
    // one or a factory can make it.
    if (material == nullptr || context == nullptr || (!device.HasDynamicVBO() && GetDynamicVBOFactory() == nullptr))
        return;

    DeviceMatricesScope matrices(device);
    Matrix4x4f projection;
    // One unit is one camera pixel, with the origin at the lower left, so the rectangle's numbers
    // can be used as vertex positions directly.
    projection.SetOrtho(0.0f, cameraRect.width, 0.0f, cameraRect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DynamicVBO& buffer = device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // If no memory is given out, nothing has to be released, and the scope above still restores
    // the matrices.
    if (!buffer.GetChunk(sizeof(GUITextureVertex), kGUINineSliceVertexCount, kGUINineSliceIndexCount, kPrimitiveTriangles, &vertexMemory, &indexMemory) ||
        vertexMemory == nullptr || indexMemory == nullptr)
        return;
    const Rectf rect = GetScreenRect(cameraRect);
    const float textureWidth = float(m_CachedWidth);
    const float textureHeight = float(m_CachedHeight);
    // Both edges are rounded, not the width, so elements that share an edge meet without a gap.
    // With x 10.4 and width 20.3 the edges become 10 and 31.
    const float x0 = std::floor(rect.x + 0.5f);
    const float x3 = std::floor(rect.x + rect.width + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f);
    const float y3 = std::floor(rect.y + rect.height + 0.5f);
    // Borders keep their pixel size while the middle stretches. Edges 10 and 31 with borders 4 and
    // 6 give columns 10, 14, 25 and 31; on a texture 64 wide the matching coordinates are 0,
    // 0.0625, 0.90625 and 1.
    const float columns[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    // Rows run upwards, as in the projection, so the bottom border comes first here and in the
    // texture coordinates.
    const float rows[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    const float us[4] = {0.0f, float(m_LeftBorder) / textureWidth, 1.0f - float(m_RightBorder) / textureWidth, 1.0f};
    const float vs[4] = {0.0f, float(m_BottomBorder) / textureHeight, 1.0f - float(m_TopBorder) / textureHeight, 1.0f};
    const ColorRGBA32 color = ColorRGBA32::FromColorRGBAf(m_Color);
    GUITextureVertex* vertices = static_cast<GUITextureVertex*>(vertexMemory);
    // Sixteen vertices, row by row from the lower left. The shared index list relies on this
    // numbering of 4 * row + column.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            PutElementVertex(vertices[4 * row + column], columns[column], rows[row], color, us[column], vs[row]);
    const uint16_t* indices = GetGUINineSliceIndices();
    std::copy(indices, indices + kGUINineSliceIndexCount, static_cast<uint16_t*>(indexMemory));
    // The chunk is closed with its full counts before it is drawn, and then serves every pass
    // without being filled again.
    buffer.ReleaseChunk(kGUINineSliceVertexCount, kGUINineSliceIndexCount);

    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // All bits set means that the pass could not be applied, so it is skipped and the others
        // still draw.
        if (material->SetPass(pass, *context, 0) == 0xFFFFFFFFu)
            continue;
        // Set after SetPass, for each pass, so that the element's own texture and scale are in
        // place for the draw that follows.
        device.SetShaderPropertiesCopied(*m_PropertyBlock);
        buffer.DrawChunkWithDeclaration(device.GetVertexDeclaration(GetGUITextureVertexLayout()));
    }
}

// The order of these calls is the stored order. A field moved, added or removed here changes the
// written data, the type tree and what the plain reader expects, all at once.
template<typename Fields>
void GUITexture::TransferFields(Fields& fields)
{
    fields.Reference("m_Texture", m_Texture, "Texture");
    fields.Value("m_Color", m_Color);
    fields.Value("m_PixelInset", m_PixelInset);
    fields.Basic("m_LeftBorder", m_LeftBorder);
    fields.Basic("m_RightBorder", m_RightBorder);
    fields.Basic("m_TopBorder", m_TopBorder);
    fields.Basic("m_BottomBorder", m_BottomBorder);
}

void GUITexture::WriteToStream(StreamWriteTransfer& transfer)
{
    GUIElement::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void GUITexture::ReadFromStream(StreamReadTransfer& transfer)
{
    // The base part is read first because WriteToStream puts it first; the plain reader has no
    // names to find fields by.
    GUIElement::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void GUITexture::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GUIElement::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void GUITexture::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    // Here fields are matched against the stored type tree, unlike in ReadFromStream, which
    // depends on position.
    GUIElement::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void GUITexture::RemapReferences(RemapTransfer& transfer)
{
    GUIElement::RemapReferences(transfer);
    RemapFields fields(transfer);
    // The texture is the only reference this class adds, so the plain values are left out of the
    // walk.
    fields.Reference("m_Texture", m_Texture, "Texture");
}

void RegisterGUITextureClass()
{
    // The first callback sets GUI state shared by all elements, and the last one empties the
    // shared material cache.
    RegisterObjectClass({&GUITexture::s_Type, GUIElement::GetTypeStatic(), "GUITexture", "", "Core", 131, sizeof(GUITexture), &ProduceObjectOfType<GUITexture>,
                         [] {
                             // In the player the GUI shaders convert colours (_ManualTex2SRGB), not the CPU.
                             ResetGUIPixelGrid();
                             SetGUIManualSRGBConversion(true);
                         },
                         nullptr, [] { ClearGUIMaterialCache(); }});
}
