#pragma once
// UI::CanvasRenderer: the component through which an interface element hands its
// geometry to a canvas. Scripts fill it with a mesh, materials, textures, a colour and
// an optional clip rectangle; it keeps them, records what changed as bits and lets its
// canvas copy them into its render entries (a main entry, and a pop entry for a pop
// instruction) once per canvas update, however often a value changed. Main thread only.

#include <cstdint>

#include "Modules/UI/CanvasRenderList.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class Mesh;
class Texture;
class Transform;

namespace UI
{
class Canvas;

// What changed since the renderer's entries were last brought up to date.
enum CanvasRendererChange : uint16_t
{
    kCanvasChangeCanvasBounds = 0x001,
    kCanvasChangeTransform = 0x002,
    kCanvasChangeLocalBounds = 0x004,
    kCanvasChangeMaterials = 0x008,
    kCanvasChangeClipping = 0x010,
    kCanvasChangeMesh = 0x020,
    kCanvasChangeColor = 0x040,
    kCanvasChangeInheritedAlpha = 0x080,
    kCanvasChangeEntryIndex = 0x100,
    kCanvasChangeCull = 0x200,
    kCanvasChangeEvenWhenInactive = 0x400,
    // Without it, bounds, transform and clipping changes update the entries without
    // asking the canvas for new batches.
    kCanvasChangeGeometry = 0x800,
};

// The bits each event sets.
inline constexpr uint16_t kCanvasEventSetMesh = 0x825;
inline constexpr uint16_t kCanvasEventSetColor = 0x840;
inline constexpr uint16_t kCanvasEventMaterials = 0x808;
inline constexpr uint16_t kCanvasEventCull = 0xA00;
inline constexpr uint16_t kCanvasEventClipping = 0x810;
inline constexpr uint16_t kCanvasEventClear = 0xC6D;
inline constexpr uint16_t kCanvasEventRegistered = 0xC02;
inline constexpr uint16_t kCanvasEventAttached = 0xBFF;
inline constexpr uint16_t kCanvasEventGroupChanged = 0x880;
inline constexpr uint16_t kCanvasEventMoved = 0x813;

class CanvasRenderer : public Nuvro::Component
{
public:
    CanvasRenderer(MemLabelId label, int creationMode);
    ~CanvasRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // Registers the renderer change systems and message handlers; CleanupClass undoes it.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;
    void WillDestroyComponent() override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    // The Component part, then "m_CullTransparentMesh".
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // Script-facing state.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetMesh(Mesh* mesh);
    SharedMeshData* GetMeshData() const { return m_MeshData; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }
    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    int32_t GetPopMaterialCount() const { return static_cast<int32_t>(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetMaterial(Object* material, int32_t index);
    void SetPopMaterial(Object* material, int32_t index);
    // Null for an index at or past the count, or an empty slot.
    Object* GetMaterial(int32_t index) const;
    Object* GetPopMaterial(int32_t index) const;
    int32_t GetMaterialID(int32_t index) const { return m_Materials[index]; }
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    int32_t GetTextureID() const { return m_TextureID; }
    int32_t GetAlphaTextureID() const { return m_AlphaTextureID; }
    const Vector4f& GetTexelSize() const { return m_TexelSize; }
    bool IsAlpha8Texture() const { return m_Alpha8Texture; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool HasRectClipping() const { return m_RectClipping; }
    const Rectf& GetClipRect() const { return m_ClipRect; }
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
    void SetCullTransparentMesh(bool cull) { m_CullTransparentMesh = cull; }
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetHasPopInstruction(bool value);
    int32_t GetAbsoluteDepth() const;
    bool HasMoved();
    void Clear();

    // Used by the canvas.
    Canvas* GetCanvas() const { return m_Canvas; }
    void SetCanvas(Canvas* canvas);
    void AttachEntry(Canvas& canvas, bool pop);
    static void DetachEntry(CanvasRendererHandle& handle);
    void ApplyChanges();
    void OnMoved();
    void ResolveCanvas();
    void UpdateContribution();
    // Take the renderers changed for the sibling-order and world-transform systems:
    // the first gives their lists the rebuild-list flag, the second runs OnMoved.
    static void ConsumeSiblingChanges();
    static void ConsumeMovedRenderers();
    uint16_t GetChangeBits() const { return m_ChangeBits; }
    CanvasRendererHandle& GetMainHandle() { return m_MainHandle; }
    CanvasRendererHandle& GetPopHandle() { return m_PopHandle; }
    uint32_t GetContributedVertexCount() const { return m_ContributedVertexCount; }
    uint32_t GetContributedIndexCount() const { return m_ContributedIndexCount; }
    Transform* GetTransform() const;
    void OnCanvasHierarchyChanged();
    void OnCanvasGroupChanged() { MarkChanged(kCanvasEventGroupChanged); }
    // The renderer's slot in its canvas's dirty set, -1 when not in it.
    int32_t& DirtySlot() { return m_DirtySlot; }
    // Hints for a walk over many renderers: bring this renderer's fields, and then the
    // game object and entry that ApplyChanges reads and writes, into the cache early.
    // They change nothing.
    void PrefetchRecord() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_MainHandle);
    }
    void PrefetchApplyTargets() const;

private:
    template<typename Fields>
    void TransferFields(Fields& fields);
    void MarkChanged(uint16_t bits);
    void ReleaseMeshData();
    void SetTransformInterest(bool on);
    void ApplyToEntry(CanvasRendererHandle& handle, bool pop, uint16_t bits);
    int32_t DrawnSubMeshCount(bool pop) const;

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    SharedMeshData* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds;
    dynamic_array<int32_t> m_Materials{kMemCanvas};
    dynamic_array<int32_t> m_PopMaterials{kMemCanvas};
    int32_t m_TextureID = 0;
    int32_t m_AlphaTextureID = 0;
    Vector4f m_TexelSize = Vector4f(0, 0, 0, 0);
    bool m_Alpha8Texture = false;
    uint16_t m_ChangeBits = 0;
    bool m_Cull = false;
    bool m_CullTransparentMesh = false;
    bool m_RectClipping = false;
    Rectf m_ClipRect = Rectf(0, 0, 0, 0);
    bool m_HasPopInstruction = false;
    bool m_Registered = false;
    Canvas* m_Canvas = nullptr;
    uint32_t m_ContributedVertexCount = 0;
    uint32_t m_ContributedIndexCount = 0;
    CanvasRendererHandle m_MainHandle;
    CanvasRendererHandle m_PopHandle;
    int32_t m_DirtySlot = -1;
};

// Conversions between a list of interface vertices and separate vertex streams. A list
// stands for a script list: its storage, its count and its change counter. When the
// storage is shorter than the count a write needs, it is replaced by one of exactly that
// length; each write sets the count and advances the change counter.
template<typename T>
struct UIList
{
    dynamic_array<T> storage{kMemCanvas};
    int32_t count = 0;
    int32_t version = 0;

    T* Prepare(int32_t needed)
    {
        if (static_cast<int32_t>(storage.size()) < needed)
        {
            dynamic_array<T> replacement(kMemCanvas);
            replacement.resize_initialized(static_cast<size_t>(needed));
            storage.swap(replacement);
        }
        count = needed;
        ++version;
        return storage.data();
    }
};

// The 76-byte vertex of the interface meshes.
struct UIVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float uv2[2];
    float uv3[2];
};
static_assert(sizeof(UIVertex) == 76);

struct UIVertexStreams
{
    UIList<Vector3f>* positions;
    UIList<ColorRGBA32>* colors;
    UIList<Vector2f>* uv0;
    UIList<Vector2f>* uv1;
    UIList<Vector2f>* uv2;
    UIList<Vector2f>* uv3;
    UIList<Vector3f>* normals;
    UIList<Vector4f>* tangents;
};

// indices = 0, 1, ..., n - 1 for the n vertices.
void SplitIndicesStreams(const UIList<UIVertex>& vertices, UIList<int32_t>& indices);
// Each stream receives its field of every vertex, in order.
void SplitUIVertexStreams(const UIList<UIVertex>& vertices, const UIVertexStreams& streams);
// One vertex per index, made of element k of each stream; an index outside a stream
// reads that stream's zero value.
void CreateUIVertexStream(UIList<UIVertex>& vertices, const UIVertexStreams& streams, const UIList<int32_t>& indices);
} // namespace UI
