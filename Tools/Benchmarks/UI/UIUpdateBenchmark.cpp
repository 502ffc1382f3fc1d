// A frame's input, canvas update and layout work of the interface package, each beside its
// anchor from the same run:
//   one standalone input module frame with 10 touches held over 200 raycast targets, vs
//   the 10 event system raycasts of those touches alone;
//   the canvas update of 1,000 graphics queued for rebuild, vs 1,000 direct rebuilds of
//   the same graphics;
//   a grid layout of 1,000 children, vs a bare loop writing the same rectangles;
//   the graphic raycaster's cast over a canvas of 1,000 graphics, vs the bare rectangle
//   tests of the same graphics;
//   a tiled image's mesh of 16,250 tiles (the tile cap), vs the same quads added to the
//   vertex helper directly;
//   typing one character into the middle of a focused 16,000-character input field with its
//   label update, vs a std::u16string insert and one layout of the text by the engine.
// The engine's side of the calls (objects, components, rect transforms, meshes, canvas
// renderers) is a small table of this program's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInput.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/GraphicRaycaster.h"
#include "ScriptApi/UI/GridLayoutGroup.h"
#include "ScriptApi/UI/Image.h"
#include "ScriptApi/UIModule/Canvas.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/UI/UIBenchmarkObjects.h"

namespace UIUpdateBench
{
using UIBenchmarkObjects::Allocate;
using UIBenchmarkObjects::Native;
using UIBenchmarkObjects::NodeOf;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::UI::RaycastResult;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int kTouches = 10;
constexpr int kTargets = 200;
constexpr int kGraphics = 1000;
constexpr int kGridChildren = 1000;
constexpr int kRaycastGraphics = 1000;
// Columns times rows gives the 16,250 tiles, which is 65,000 vertices at four a tile.
// MakeTiledScene sizes the image from these two numbers and Get checks the vertex count against
// them.
constexpr int kTileColumns = 125;
constexpr int kTileRows = 130;
constexpr int kFieldLength = 16000;

// ---- the engine's side ------------------------------------------------------------------

// Everything made here lives until the program ends.
std::vector<Ref<Object>> s_Keep;

// Objects, their components and their rect transforms' values; each object's and
// component's native pointer is its node's index.
struct Node
{
    Object* gameObject = nullptr;
    Object* transform = nullptr;
    // An index into s_Nodes, or -1 for a node at the top.
    int parent = -1;
    std::vector<int> children;
    // The transform comes first, then the components in the order they were added; AddMatching
    // reports them in this order.
    std::vector<Object*> components;
    // A stored value and not a derived one: writes to the anchors, the size or the position
    // through SetVector leave it as the scene set it. The grid's parent therefore keeps its size
    // however often the layout runs.
    Rect rect{0, 0, 10, 10};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 sizeDelta{10, 10};
    Vector2 anchoredPosition{0, 0};
    Vector2 pivot{0.5f, 0.5f};
    int32_t depth = 0;
};
// May move its records when NewNode adds one, so a reference from NodeRecord must not be kept
// across that call.
std::vector<Node> s_Nodes;
// Holds each node's index at an address that stays put as more are added, which a vector would not
// give; the native pointers of objects, transforms and components point in here.
std::deque<int> s_NodeRecords;

Node& NodeRecord(Object* object)
{
    return s_Nodes[static_cast<size_t>(NodeOf(object))];
}

bool Yes(Object*)
{
    return true;
}
bool No(Object*)
{
    return false;
}
uint64_t StructureChangeCount()
{
    // The count stays the same, as nothing in these scenes changes which components an object has
    // once the rows are running.
    return 1;
}
float UnscaledTime()
{
    // Time stands still, so each input module frame sees the same moment and does the same work as
    // the one before.
    return 10;
}
int32_t Zero()
{
    return 0;
}
Ref<Object> ComponentGameObject(Object* component)
{
    return Ref<Object>(NodeRecord(component).gameObject);
}
Ref<Object> ComponentTransform(Object* component)
{
    // A component, its game object and its transform all carry the pointer to one record, so any
    // of the three leads to the other two.
    return Ref<Object>(NodeRecord(component).transform);
}
Ref<Object> GameObjectTransform(Object* gameObject)
{
    return Ref<Object>(NodeRecord(gameObject).transform);
}
Ref<Object> TransformParent(Object* transform)
{
    const int parent = NodeRecord(transform).parent;
    // A node at the top gives a null reference, which is where a walk up the parents ends.
    return parent >= 0 ? Ref<Object>(s_Nodes[static_cast<size_t>(parent)].transform) : Ref<Object>();
}
int32_t ChildCount(Object* transform)
{
    return static_cast<int32_t>(NodeRecord(transform).children.size());
}
Ref<Object> Child(Object* transform, int32_t index)
{
    return Ref<Object>(s_Nodes[static_cast<size_t>(NodeRecord(transform).children[static_cast<size_t>(index)])].transform);
}
// Works in two ways. With first set, it stores the first match and returns without touching the
// list, so the list may be null; with first null, it appends all matches to the list. When nothing
// matches it writes nothing, so the single lookups clear their result beforehand.
void AddMatching(const Node& node, Object* type, Object* list, Ref<Object>* first)
{
    ScriptRuntime::Class* wanted = static_cast<System::Type*>(type)->m_Class;
    auto* results = static_cast<System::Collections::Generic::List<Ref<NuvroEngine::Component>>*>(list);
    for (Object* component : node.components)
    {
        ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(component);
        // Accepts the class itself or one derived from it: a search for Graphic finds a
        // QuadGraphic. The parent classes named in the registrations at the end of the file decide
        // this.
        if (klass != wanted && !ScriptRuntime::IsSubclassOf(klass, wanted))
            continue;
        if (first != nullptr)
        {
            *first = Ref<Object>(component);
            return;
        }
        results->Add(Ref<NuvroEngine::Component>(static_cast<NuvroEngine::Component*>(component)));
    }
}
// The four flags are ignored: only the object's own components are searched, not those of its
// parents or children. The matches go into the list, so the return value is null.
Ref<Object> GameObjectComponents(Object* gameObject, Object* type, bool, bool, bool, bool, Object* list)
{
    AddMatching(NodeRecord(gameObject), type, list, nullptr);
    return nullptr;
}
void ComponentComponents(Object* component, Object* type, Object* list)
{
    AddMatching(NodeRecord(component), type, list, nullptr);
}
void GameObjectComponent(Object* gameObject, Object* type, Ref<Object>* result)
{
    *result = nullptr;
    AddMatching(NodeRecord(gameObject), type, nullptr, result);
}
void ComponentComponent(Object* component, Object* type, Ref<Object>* result)
{
    *result = nullptr;
    AddMatching(NodeRecord(component), type, nullptr, result);
}

template<Vector2 Node::*Field>
void GetVector(Object* transform, float* out)
{
    // The field is chosen at compile time by a pointer to a member of Node, so one body serves the
    // anchors, the size, the position and the pivot. The values travel as two plain floats, x
    // first.
    const Vector2 value = NodeRecord(transform).*Field;
    out[0] = value.x;
    out[1] = value.y;
}
template<Vector2 Node::*Field>
void SetVector(Object* transform, const float* in)
{
    NodeRecord(transform).*Field = Vector2{in[0], in[1]};
}
void GetRect(Object* transform, float* out)
{
    const Rect rect = NodeRecord(transform).rect;
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
}
void ProfilerSample(int32_t) {}
int32_t AbsoluteDepth(Object* renderer)
{
    return NodeRecord(renderer).depth;
}
// Screen points are canvas points: an overlay canvas at the origin, rects unrotated.
bool PointInRectangle(const Vector2f* screenPoint, Object* rect, Object*)
{
    // Both vector types are two floats, x and y, so the point is read in place without conversion.
    const Vector2 point = *reinterpret_cast<const Vector2*>(screenPoint);
    const Node& node = NodeRecord(rect);
    // Moves the point into the rectangle's own space. For a graphic anchored at 500, 500 the point
    // 520, 520 becomes 20, 20, which lies inside its 40 x 40 rectangle.
    const float x = point.x - node.anchoredPosition.x;
    const float y = point.y - node.anchoredPosition.y;
    // All four edges count as inside. BM_BareRectTests compares the same way, so both rows find
    // the same hits.
    return x >= node.rect.x && x <= node.rect.x + node.rect.width && y >= node.rect.y && y <= node.rect.y + node.rect.height;
}
int32_t RelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = x;
    *relativeY = y;
    return 0;
}
int32_t ScreenSize()
{
    // Used for width and height alike. The scene's points lie within it: the furthest touch is at
    // x = 920, and the raycast pointer is at 520, 520.
    return 2000;
}
float Hundred(Object*)
{
    // Answers for the sprite's pixels per unit and for the canvas's reference value alike. With
    // the two equal, a 10-pixel sprite covers 10 units, the tile size MakeTiledScene counts on.
    return 100;
}
int32_t ZeroOf(Object*)
{
    return 0;
}
int32_t Clamped(Object*)
{
    return 1;
}
void IdentityRotation(Object*, float* out)
{
    // The rotation that turns nothing: x, y and z are 0 and w is 1.
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
}
void SetMaterialCount(Object*, int32_t) {}
void SetMaterial(Object*, Object*, int32_t) {}
void SetTexture(Object*, Object*) {}
Object* NoMaterial()
{
    return nullptr;
}
// Null until MakeRaycastScene fills it, and both the white texture and the sprite's texture are
// answered from it. That scene has to be made before the first canvas update and before the tiled
// image is drawn.
Ref<Object> s_Texture;
Object* WhiteTexture()
{
    return s_Texture.Get();
}
Ref<Object> SpriteTexture(Object*)
{
    return s_Texture;
}
// The tiled sprite: 10 x 10 pixels at 100 to the unit, no border, full uvs.
void SpriteRect(Object*, float* out)
{
    out[0] = out[1] = 0;
    out[2] = out[3] = 10;
}
// Serves the border and the padding alike, both being four floats.
void SpriteZeroes(Object*, float* out)
{
    out[0] = out[1] = out[2] = out[3] = 0;
}
// Given for the outer and the inner uvs, which are the same for a sprite without a border.
void SpriteUVs(Object*, float* out)
{
    out[0] = out[1] = 0;
    out[2] = out[3] = 1;
}
// Rect offsets: a block of left, right, top and bottom (all 0 here).
intptr_t RectOffsetCreate()
{
    // The empty braces set all four values to zero. The caller owns the block and gives it back
    // through RectOffsetDestroy, whose delete[] matches the array new.
    return reinterpret_cast<intptr_t>(new int32_t[4]{});
}
void RectOffsetDestroy(intptr_t block)
{
    delete[] reinterpret_cast<int32_t*>(block);
}
template<int Side>
int32_t RectOffsetSide(Object* offset)
{
    // Side is the position in the block: 0 left, 1 right, 2 top, 3 bottom. The block must exist
    // already, since the pointer is followed without a test.
    return reinterpret_cast<const int32_t*>(static_cast<NuvroEngine::RectOffset*>(offset)->m_Ptr)[Side];
}
template<int First, int Second>
int32_t RectOffsetSum(Object* offset)
{
    // Instantiated with 0 and 1 for the horizontal sum and with 2 and 3 for the vertical one.
    return RectOffsetSide<First>(offset) + RectOffsetSide<Second>(offset);
}
void MeshCreate(Object* mesh)
{
    static_cast<NuvroEngine::Object*>(mesh)->m_CachedPtr = Native();
}
void MeshClear(Object*, bool) {}
void MeshBounds(Object*) {}
int32_t MeshSubMeshes(Object*)
{
    return 1;
}
void SetHideFlags(Object*, int32_t) {}
void SetName(Object*, Object*) {}
// A list's item array is its first field.
Ref<Object> ListArray(Object* list)
{
    // Reads the array pointer from behind the 16 bytes that precede the list's first field, so it
    // depends on the layout of List. A null list gives null.
    return Ref<Object>(list != nullptr ? *reinterpret_cast<Object**>(reinterpret_cast<char*>(list) + 16) : nullptr);
}
// The mesh keeps nothing: the graphics' work is building and handing over their quads.
void SetChannel(Object*, int32_t, int32_t, int32_t, Object* values, int32_t count)
{
    // Marks the array and its length as used, so that the work of building them cannot be
    // optimised away although nothing is stored.
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(count);
}
void SetIndices(Object*, int32_t, int32_t, Object* indices, int32_t count, bool, int32_t)
{
    benchmark::DoNotOptimize(indices);
    benchmark::DoNotOptimize(count);
}
void SetMesh(Object*, Object* mesh)
{
    benchmark::DoNotOptimize(mesh);
}

// The text engine: one generator, laying a string out in one line of characters 10 pixels
// wide, with the end-of-text record after the last.
std::vector<NuvroEngine::UICharInfo> s_Characters;
// The results are shared by all generators: the getters report whatever was laid out last, whoever
// asked for it. Readers therefore have to fetch them before another text is laid out.
std::vector<NuvroEngine::UILineInfo> s_Lines;
NuvroEngine::Rect s_Extents{};
void LayOut(std::u16string_view text, float width, float height)
{
    // One record more than there are characters: a text of three gives records at 0, 10, 20 and
    // 30, the last with width 0. An empty text still has its end record. The storage is reused
    // from call to call once it is large enough.
    s_Characters.resize(text.size() + 1);
    for (size_t i = 0; i <= text.size(); ++i)
        s_Characters[i] = NuvroEngine::UICharInfo{Vector2{static_cast<float>(i) * 10, 0}, i < text.size() ? 10.0f : 0.0f};
    // The text stays on one line however long it is; the width given does not wrap it and only
    // goes into the extents.
    s_Lines.assign(1, NuvroEngine::UILineInfo{0, 20, 0, 0});
    s_Extents = Rect{0, 0, width, height};
}
int64_t GeneratorCreate()
{
    // A non-zero handle with nothing behind it, which is why GeneratorDestroy has nothing to free.
    return 1;
}
void GeneratorDestroy(int64_t) {}
bool Populate(Object*, Object* text, Object*, const ColorRGBAf*, int32_t, float, float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t,
              float width, float height, float, float, bool, bool, uint32_t* result)
{
    *result = 0;
    // Only the text and the size of the area matter to this layout; font, style, colour and
    // overflow settings are ignored. A null text is laid out as an empty one.
    LayOut(text != nullptr ? static_cast<System::String*>(text)->View() : std::u16string_view(), width, height);
    return true;
}
// Writes the list's fields directly instead of adding record by record, so handing over thousands
// of characters costs one copy. It has to keep array, size and version consistent itself.
template<typename T>
void FillList(Object* listObject, const std::vector<T>& records)
{
    auto* list = static_cast<System::Collections::Generic::List<T>*>(listObject);
    const int32_t count = static_cast<int32_t>(records.size());
    // A list that is already large enough keeps its array, so repeated passes do not allocate
    // here. The old items are not carried over to a new array because the copy below overwrites
    // the whole used part.
    if (list->Capacity() < count)
        list->_items = ScriptRuntime::NewArray<T>(count);
    std::copy(records.begin(), records.end(), list->_items->begin());
    list->_size = count;
    // The version changes with the contents, as it does for the list's own edits, so an
    // enumeration in progress can notice it.
    ++list->_version;
}
void GetCharacters(Object*, Object* list)
{
    FillList(list, s_Characters);
}
void GetLines(Object*, Object* list)
{
    FillList(list, s_Lines);
}
void GetVertices(Object*, Object* list)
{
    // The layout draws no glyphs, so the vertex list comes out empty and the typing row contains
    // no glyph mesh work.
    FillList(list, std::vector<NuvroEngine::UIVertex>());
}
int32_t CharacterCount(Object*)
{
    // Includes the end-of-text record: 4 for a text of three characters.
    return static_cast<int32_t>(s_Characters.size());
}
int32_t LineCount(Object*)
{
    return static_cast<int32_t>(s_Lines.size());
}
void Extents(Object*, RectT<float>* out)
{
    *reinterpret_cast<Rect*>(out) = s_Extents;
}
int32_t FontSize(Object*)
{
    return 16;
}
bool HasCharacter(Object*, int32_t)
{
    return true;
}
Object* NoObject(Object*)
{
    return nullptr;
}
int32_t DesktopPlatform()
{
    return 2;
}
Ref<System::String> NoComposition()
{
    return System::String::Empty();
}
void Marker(Object*, Object*) {}
Ref<Object> NoName(Object*)
{
    return Ref<Object>(System::String::Empty().Get());
}
void SetEnabled(Object*, bool) {}

// A logged error means the scene misses an engine call: the figures would not stand.
void LogException(Object* exception, Object*)
{
    // The message may be null, in which case just the type's name is printed.
    auto* thrown = static_cast<System::Exception*>(exception);
    std::fprintf(stderr, "UIUpdateBenchmark: logged %s %s\n", ScriptRuntime::GetObjectClass(thrown)->FullName().c_str(),
                 thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8().c_str() : "");
    std::abort();
}

void AddTextCalls()
{
    using ScriptRuntime::AddInternalCall;
    AddInternalCall("NuvroEngine.TextGenerator::Internal_Create()", &GeneratorCreate);
    AddInternalCall("NuvroEngine.TextGenerator::Internal_Destroy(System.IntPtr)", &GeneratorDestroy);
    // The adjoining literals form one string. It has to match the declared signature to the
    // letter, and Populate's parameters follow the same order.
    AddInternalCall("NuvroEngine.TextGenerator::Populate_Internal_Injected(System.String,NuvroEngine.Font,NuvroEngine.Color&,System.Int32,System.Single,"
                    "System.Single,NuvroEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
                    "NuvroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
                    &Populate);
    AddInternalCall("NuvroEngine.TextGenerator::GetCharactersInternal(System.Object)", &GetCharacters);
    AddInternalCall("NuvroEngine.TextGenerator::GetLinesInternal(System.Object)", &GetLines);
    AddInternalCall("NuvroEngine.TextGenerator::GetVerticesInternal(System.Object)", &GetVertices);
    AddInternalCall("NuvroEngine.TextGenerator::get_characterCount()", &CharacterCount);
    AddInternalCall("NuvroEngine.TextGenerator::get_lineCount()", &LineCount);
    AddInternalCall("NuvroEngine.TextGenerator::get_rectExtents_Injected(NuvroEngine.Rect&)", &Extents);
    AddInternalCall("NuvroEngine.Font::get_dynamic()", &Yes);
    AddInternalCall("NuvroEngine.Font::get_fontSize()", &FontSize);
    AddInternalCall("NuvroEngine.Font::get_material()", &NoObject);
    AddInternalCall("NuvroEngine.Font::HasCharacter(System.Int32)", &HasCharacter);
    AddInternalCall("NuvroEngine.Application::get_platform()", &DesktopPlatform);
    AddInternalCall("NuvroEngine.Input::get_compositionString()", &NoComposition);
    AddInternalCall("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)", &Marker);
    AddInternalCall("NuvroEngine.Behaviour::set_enabled(System.Boolean)", &SetEnabled);
    AddInternalCall("NuvroEngine.Object::GetName(NuvroEngine.Object)", &NoName);
}

void AddCalls()
{
    using ScriptRuntime::AddInternalCall;
    // The text calls are registered here too, so Get needs this one function, called after the
    // domain is initialised and before any scene is made.
    AddTextCalls();
    AddInternalCall("NuvroEngine.Component::get_gameObject()", &ComponentGameObject);
    AddInternalCall("NuvroEngine.Component::get_transform()", &ComponentTransform);
    AddInternalCall("NuvroEngine.GameObject::get_transform()", &GameObjectTransform);
    AddInternalCall("NuvroEngine.Transform::GetParent()", &TransformParent);
    AddInternalCall("NuvroEngine.Transform::get_childCount()", &ChildCount);
    AddInternalCall("NuvroEngine.Transform::GetChild(System.Int32)", &Child);
    AddInternalCall("NuvroEngine.GameObject::get_activeInHierarchy()", &Yes);
    AddInternalCall("NuvroEngine.Behaviour::get_isActiveAndEnabled()", &Yes);
    AddInternalCall("NuvroEngine.Behaviour::get_enabled()", &Yes);
    AddInternalCall("NuvroEngine.GameObject::Internal_GetStructureChangeCount()", &StructureChangeCount);
    AddInternalCall("NuvroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
                    &GameObjectComponents);
    AddInternalCall("NuvroEngine.Component::GetComponentsForListInternal(System.Type,System.Object)", &ComponentComponents);
    AddInternalCall("NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", &GameObjectComponent);
    AddInternalCall("NuvroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", &ComponentComponent);
    AddInternalCall("NuvroEngine.Time::get_unscaledTime()", &UnscaledTime);
    AddInternalCall("NuvroEngine.SystemInfo::GetOperatingSystemFamily()", &Zero);
    AddInternalCall("NuvroEngine.Cursor::get_lockState()", &Zero);
    AddInternalCall("NuvroEngine.RectTransform::get_rect_Injected(NuvroEngine.Rect&)", &GetRect);
    // The pairs of get and set share one Node field, so what the grid or
    // SetInsetAndSizeFromParentEdge writes is what the next read returns.
    AddInternalCall("NuvroEngine.RectTransform::get_anchorMin_Injected(NuvroEngine.Vector2&)", &GetVector<&Node::anchorMin>);
    AddInternalCall("NuvroEngine.RectTransform::set_anchorMin_Injected(NuvroEngine.Vector2&)", &SetVector<&Node::anchorMin>);
    AddInternalCall("NuvroEngine.RectTransform::get_anchorMax_Injected(NuvroEngine.Vector2&)", &GetVector<&Node::anchorMax>);
    AddInternalCall("NuvroEngine.RectTransform::set_anchorMax_Injected(NuvroEngine.Vector2&)", &SetVector<&Node::anchorMax>);
    AddInternalCall("NuvroEngine.RectTransform::get_sizeDelta_Injected(NuvroEngine.Vector2&)", &GetVector<&Node::sizeDelta>);
    AddInternalCall("NuvroEngine.RectTransform::set_sizeDelta_Injected(NuvroEngine.Vector2&)", &SetVector<&Node::sizeDelta>);
    AddInternalCall("NuvroEngine.RectTransform::get_anchoredPosition_Injected(NuvroEngine.Vector2&)", &GetVector<&Node::anchoredPosition>);
    AddInternalCall("NuvroEngine.RectTransform::set_anchoredPosition_Injected(NuvroEngine.Vector2&)", &SetVector<&Node::anchoredPosition>);
    AddInternalCall("NuvroEngine.RectTransform::get_pivot_Injected(NuvroEngine.Vector2&)", &GetVector<&Node::pivot>);
    AddInternalCall("NuvroEngine.UISystemProfilerApi::BeginSample(NuvroEngine.UISystemProfilerApi/SampleType)", &ProfilerSample);
    AddInternalCall("NuvroEngine.UISystemProfilerApi::EndSample(NuvroEngine.UISystemProfilerApi/SampleType)", &ProfilerSample);
    AddInternalCall("NuvroEngine.CanvasRenderer::get_cull()", &No);
    AddInternalCall("NuvroEngine.CanvasRenderer::get_absoluteDepth()", &AbsoluteDepth);
    AddInternalCall("NuvroEngine.RectTransformUtility::PointInRectangle_Injected(NuvroEngine.Vector2&,NuvroEngine.RectTransform,NuvroEngine.Camera)", &PointInRectangle);
    AddInternalCall("NuvroEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)", &RelativeMouseAt);
    AddInternalCall("NuvroEngine.Screen::get_width()", &ScreenSize);
    AddInternalCall("NuvroEngine.Screen::get_height()", &ScreenSize);
    AddInternalCall("NuvroEngine.Canvas::get_renderMode()", &ZeroOf);
    AddInternalCall("NuvroEngine.Canvas::get_targetDisplay()", &ZeroOf);
    AddInternalCall("NuvroEngine.Canvas::get_sortingLayerID()", &ZeroOf);
    AddInternalCall("NuvroEngine.Canvas::get_sortingOrder()", &ZeroOf);
    AddInternalCall("NuvroEngine.Canvas::get_overrideSorting()", &No);
    AddInternalCall("NuvroEngine.Canvas::get_pixelPerfect()", &No);
    AddInternalCall("NuvroEngine.Canvas::get_scaleFactor()", &Hundred);
    AddInternalCall("NuvroEngine.Canvas::get_referencePixelsPerUnit()", &Hundred);
    AddInternalCall("NuvroEngine.Transform::get_rotation_Injected(NuvroEngine.Quaternion&)", &IdentityRotation);
    AddInternalCall("NuvroEngine.Texture2D::get_whiteTexture()", &WhiteTexture);
    AddInternalCall("NuvroEngine.CanvasRenderer::set_materialCount(System.Int32)", &SetMaterialCount);
    AddInternalCall("NuvroEngine.CanvasRenderer::SetMaterial(NuvroEngine.Material,System.Int32)", &SetMaterial);
    AddInternalCall("NuvroEngine.CanvasRenderer::SetTexture(NuvroEngine.Texture)", &SetTexture);
    AddInternalCall("NuvroEngine.CanvasRenderer::SetAlphaTexture(NuvroEngine.Texture)", &SetTexture);
    AddInternalCall("NuvroEngine.Canvas::GetDefaultCanvasMaterial()", &NoMaterial);
    AddInternalCall("NuvroEngine.Sprite::get_texture()", &SpriteTexture);
    AddInternalCall("NuvroEngine.Sprite::get_rect_Injected(NuvroEngine.Rect&)", &SpriteRect);
    AddInternalCall("NuvroEngine.Sprite::get_border_Injected(NuvroEngine.Vector4&)", &SpriteZeroes);
    AddInternalCall("NuvroEngine.Sprite::GetPadding_Injected(NuvroEngine.Vector4&)", &SpriteZeroes);
    AddInternalCall("NuvroEngine.Sprite::GetOuterUVs_Injected(NuvroEngine.Vector4&)", &SpriteUVs);
    AddInternalCall("NuvroEngine.Sprite::GetInnerUVs_Injected(NuvroEngine.Vector4&)", &SpriteUVs);
    AddInternalCall("NuvroEngine.Sprite::get_pixelsPerUnit()", &Hundred);
    AddInternalCall("NuvroEngine.Sprite::GetPacked()", &ZeroOf);
    AddInternalCall("NuvroEngine.Texture::get_wrapMode()", &Clamped);
    // This name and those of the RectOffset calls carry no parameter list, unlike the others.
    AddInternalCall("NuvroEngine.DebugLogHandler::Internal_LogException", &LogException);
    AddInternalCall("NuvroEngine.RectOffset::InternalCreate", &RectOffsetCreate);
    AddInternalCall("NuvroEngine.RectOffset::InternalDestroy", &RectOffsetDestroy);
    AddInternalCall("NuvroEngine.RectOffset::get_left", &RectOffsetSide<0>);
    AddInternalCall("NuvroEngine.RectOffset::get_right", &RectOffsetSide<1>);
    AddInternalCall("NuvroEngine.RectOffset::get_top", &RectOffsetSide<2>);
    AddInternalCall("NuvroEngine.RectOffset::get_bottom", &RectOffsetSide<3>);
    AddInternalCall("NuvroEngine.RectOffset::get_horizontal", &RectOffsetSum<0, 1>);
    AddInternalCall("NuvroEngine.RectOffset::get_vertical", &RectOffsetSum<2, 3>);
    AddInternalCall("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)", &SetMesh);
    AddInternalCall("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", &SetHideFlags);
    AddInternalCall("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)", &SetName);
    AddInternalCall("NuvroEngine.Mesh::Internal_Create(NuvroEngine.Mesh)", &MeshCreate);
    AddInternalCall("NuvroEngine.Mesh::get_canAccess()", &Yes);
    AddInternalCall("NuvroEngine.Mesh::ClearImpl(System.Boolean)", &MeshClear);
    AddInternalCall("NuvroEngine.Mesh::RecalculateBoundsImpl()", &MeshBounds);
    AddInternalCall("NuvroEngine.Mesh::get_subMeshCount()", &MeshSubMeshes);
    AddInternalCall("NuvroEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)", &ListArray);
    AddInternalCall("NuvroEngine.Mesh::SetIndicesImpl(System.Int32,NuvroEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)", &SetIndices);
    AddInternalCall(
        "NuvroEngine.Mesh::SetArrayForChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
        &SetChannel);
}

// The parent must have been made before, or be -1. With rect true the node gets a RectTransform,
// which the rectangle calls work on; otherwise a plain Transform.
int NewNode(int parent, bool rect)
{
    Node node;
    s_Keep.push_back(Allocate<NuvroEngine::GameObject>());
    node.gameObject = s_Keep.back().Get();
    s_Keep.push_back(rect ? Allocate<NuvroEngine::RectTransform>() : Allocate<NuvroEngine::Transform>());
    node.transform = s_Keep.back().Get();
    node.parent = parent;
    // The transform is listed as a component as well, so a component search for Transform or
    // RectTransform finds it.
    node.components.push_back(node.transform);
    // Read before the pushes. Both containers grow by one per call, so the new record holds the
    // index of the new node.
    const int index = static_cast<int>(s_Nodes.size());
    s_NodeRecords.push_back(index);
    static_cast<NuvroEngine::Object*>(node.gameObject)->m_CachedPtr = &s_NodeRecords.back();
    static_cast<NuvroEngine::Object*>(node.transform)->m_CachedPtr = &s_NodeRecords.back();
    s_Nodes.push_back(node);
    // Done after the node is stored and through the index, because the push may have moved the
    // parent's record.
    if (parent >= 0)
        s_Nodes[static_cast<size_t>(parent)].children.push_back(index);
    return index;
}

// Attaches a new component to an existing node and returns a plain pointer, which stays valid
// because s_Keep holds a reference. OnEnable is not called here; the scenes that need it call it
// themselves.
template<typename T>
T* AddComponent(int node)
{
    Ref<T> component = ScriptRuntime::New<T>();
    // Points at the same record as the node's game object and transform, which is how
    // get_gameObject and get_transform find their way from the component.
    component->m_CachedPtr = &s_NodeRecords[static_cast<size_t>(node)];
    T* raw = component.Get();
    s_Keep.push_back(Ref<Object>(raw));
    s_Nodes[static_cast<size_t>(node)].components.push_back(raw);
    return raw;
}

// ---- the scene --------------------------------------------------------------------------

// The input source: touches held still, no mouse, no axes or buttons.
class HeldTouches : public NuvroEngine::UI::BaseInput
{
public:
    bool mousePresent() override { return false; }
    bool touchSupported() override { return true; }
    int32_t touchCount() override { return static_cast<int32_t>(touches.size()); }
    // The index is not checked; it has to be below touchCount.
    NuvroEngine::Touch GetTouch(int32_t index) override { return touches[static_cast<size_t>(index)]; }
    float GetAxisRaw(Ref<System::String>) override { return 0; }
    bool GetButtonDown(Ref<System::String>) override { return false; }
    bool GetMouseButtonDown(int32_t) override { return false; }
    bool GetMouseButtonUp(int32_t) override { return false; }
    bool GetMouseButton(int32_t) override { return false; }
    // The phases are changed in place by MakeInputScene after the first frame.
    std::vector<NuvroEngine::Touch> touches;
};

// Tests the pointer against each target's rectangle and reports the targets under it.
class TargetRaycaster : public NuvroEngine::UI::BaseRaycaster
{
public:
    void Raycast(Ref<NuvroEngine::UI::PointerEventData> eventData, Ref<ResultList> results) override
    {
        // The position is read once and tested against all 200 rectangles, with no early exit, so
        // a cast costs the same wherever the touch is.
        const Vector2 position = eventData->position();
        for (size_t i = 0; i < targets.size(); ++i)
        {
            const Rect& area = areas[i];
            // Points on an edge count as inside, since only those strictly beyond it are skipped.
            if (position.x < area.x || position.y < area.y || position.x > area.x + area.width || position.y > area.y + area.height)
                continue;
            RaycastResult hit{};
            hit.m_GameObject = targets[i];
            hit.module = Ref<NuvroEngine::UI::BaseRaycaster>(this);
            hit.depth = static_cast<int32_t>(i);
            // The number of results before this one is added, so hits are numbered on from those
            // already in the list.
            hit.index = static_cast<float>(results->Count());
            hit.screenPosition = position;
            results->Add(hit);
        }
    }
    Ref<NuvroEngine::Camera> eventCamera() override { return nullptr; }
    // Answers true without asking the engine; the raycaster is also registered by hand, as its
    // OnEnable is not called.
    bool IsActive() override { return true; }
    // targets[i] has the rectangle areas[i]; the two lists must be filled together.
    std::vector<Ref<NuvroEngine::GameObject>> targets;
    std::vector<Rect> areas;
};

// A graphic whose vertices the benchmark marks dirty.
class QuadGraphic : public NuvroEngine::UI::Graphic
{
public:
    // Sets the flag and queues nothing. The update row registers the graphic itself and the direct
    // row calls Rebuild, so both start from the same dirty state.
    void MarkVerticesDirty() { m_VertsDirty = true; }
};

// The plain pointers in here are kept alive by s_Keep. The pointer event is shared by the touch
// raycasts and the graphic raycast, so each of those rows sets its position before casting.
struct Bench
{
    Ref<NuvroEngine::UI::EventSystem> system;
    NuvroEngine::UI::StandaloneInputModule* module = nullptr;
    Ref<NuvroEngine::UI::PointerEventData> pointer;
    Ref<NuvroEngine::UI::EventSystem::ResultList> results;
    std::vector<Vector2> touchPositions;

    std::vector<QuadGraphic*> graphics;

    NuvroEngine::UI::GridLayoutGroup* grid = nullptr;
    std::vector<NuvroEngine::RectTransform*> gridChildren;
    std::vector<Vector2> insets;

    NuvroEngine::UI::GraphicRaycaster* graphicRaycaster = nullptr;
    Ref<NuvroEngine::UI::BaseRaycaster::ResultList> graphicHits;
    std::vector<Rect> graphicRects;
    std::vector<int32_t> graphicDepths;

    NuvroEngine::UI::Image* tiled = nullptr;
    // A builder of its own, apart from the one that the graphics share, so that the plain row does
    // not disturb the image's mesh.
    Ref<NuvroEngine::UI::VertexHelper> plainTiles;

    NuvroEngine::UI::InputField* field = nullptr;
    Ref<System::String> fieldText;
    std::u16string plainText;
};

void MakeInputScene(Bench& bench)
{
    const int systemNode = NewNode(-1, false);
    bench.system = Ref<NuvroEngine::UI::EventSystem>(AddComponent<NuvroEngine::UI::EventSystem>(systemNode));
    HeldTouches* input = AddComponent<HeldTouches>(systemNode);
    bench.module = AddComponent<NuvroEngine::UI::StandaloneInputModule>(systemNode);
    // The module reads its touches from this object from here on and not from the engine's input.
    bench.module->set_inputOverride(Ref<NuvroEngine::UI::BaseInput>(input));
    bench.module->OnEnable();
    bench.system->OnEnable();

    TargetRaycaster* raycaster = AddComponent<TargetRaycaster>(NewNode(-1, false));
    // Enters the raycaster in the list that the event system casts through; without it the touches
    // would hit nothing.
    NuvroEngine::UI::RaycasterRegistry::AddRaycaster(Ref<NuvroEngine::UI::BaseRaycaster>(raycaster));
    // A 20 x 10 grid of 40 x 40 targets, each touch over a target of its own.
    for (int i = 0; i < kTargets; ++i)
    {
        const int node = NewNode(-1, true);
        raycaster->targets.push_back(Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(s_Nodes[static_cast<size_t>(node)].gameObject)));
        // The spacing of 50 leaves a gap of 10 between targets, so no point lies over two of them.
        // Target 21 is at 50, 50.
        raycaster->areas.push_back(Rect{static_cast<float>(i % 20) * 50, static_cast<float>(i / 20) * 50, 40, 40});
    }
    for (int finger = 0; finger < kTouches; ++finger)
    {
        // The centre of a target two columns and one row on from the last finger's. Finger 3 is at
        // 6 * 50 + 20 = 320 and 3 * 50 + 20 = 170, over target 66.
        const Vector2 position{static_cast<float>(finger * 2 % 20) * 50 + 20, static_cast<float>(finger % 10) * 50 + 20};
        NuvroEngine::Touch touch{};
        touch.m_FingerId = finger;
        touch.m_Position = position;
        touch.m_Phase = NuvroEngine::TouchPhase::Began;
        touch.m_Type = NuvroEngine::TouchType::Direct;
        input->touches.push_back(touch);
        bench.touchPositions.push_back(position);
    }
    bench.pointer = ScriptRuntime::New<NuvroEngine::UI::PointerEventData>(bench.system);
    bench.results = ScriptRuntime::New<NuvroEngine::UI::EventSystem::ResultList>();
    // The touches begin in the first frame and are held still from then on.
    bench.module->Process();
    // Changed through a reference, so the input source itself is updated. The Process after the
    // loop runs one held frame, which leaves the module in the state the timed frames repeat.
    for (NuvroEngine::Touch& touch : input->touches)
        touch.m_Phase = NuvroEngine::TouchPhase::Stationary;
    bench.module->Process();
}

void MakeGraphicScene(Bench& bench)
{
    for (int i = 0; i < kGraphics; ++i)
    {
        const int node = NewNode(-1, true);
        // The renderer sits on the graphic's own node, where a component lookup from the graphic
        // finds it.
        AddComponent<NuvroEngine::CanvasRenderer>(node);
        bench.graphics.push_back(AddComponent<QuadGraphic>(node));
    }
}

void MakeGridScene(Bench& bench)
{
    const int parent = NewNode(-1, true);
    // Wide enough for 40 cells of 100 and high enough for 25 rows, which holds the 1,000 children
    // exactly.
    s_Nodes[static_cast<size_t>(parent)].rect = Rect{0, 0, 4000, 2500};
    bench.grid = AddComponent<NuvroEngine::UI::GridLayoutGroup>(parent);
    for (int i = 0; i < kGridChildren; ++i)
    {
        const int child = NewNode(parent, true);
        bench.gridChildren.push_back(static_cast<NuvroEngine::RectTransform*>(s_Nodes[static_cast<size_t>(child)].transform));
        // The distances from the left and top edges that the grid is expected to give: child 41 is
        // second in the second row, at 100, 100.
        bench.insets.push_back(Vector2{static_cast<float>(i % 40) * 100, static_cast<float>(i / 40) * 100});
    }
}

// Stops the program with the script error a setup or a pass raised.
template<typename Body>
void OrStop(Body&& body)
{
    // Only script exceptions are caught; any other exception passes through. The type and message
    // are printed before the abort, as they would otherwise be lost.
    try
    {
        body();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        std::fprintf(stderr, "UIUpdateBenchmark: %s %s\n", ScriptRuntime::GetObjectClass(thrown)->FullName().c_str(),
                     thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8().c_str() : "");
        std::abort();
    }
}

// A canvas of 1,000 graphics, 40 x 25 cells of 50 x 50; the pointer lies over one.
void MakeRaycastScene(Bench& bench)
{
    s_Texture = Allocate<NuvroEngine::Texture2D>();
    static_cast<NuvroEngine::Object*>(s_Texture.Get())->m_CachedPtr = Native();
    const int canvasNode = NewNode(-1, true);
    // The graphics below are children of this node, so walking up from one of them leads to this
    // canvas.
    AddComponent<NuvroEngine::Canvas>(canvasNode);
    bench.graphicRaycaster = AddComponent<NuvroEngine::UI::GraphicRaycaster>(canvasNode);
    for (int i = 0; i < kRaycastGraphics; ++i)
    {
        const int node = NewNode(canvasNode, true);
        // The reference stays good to the end of the loop body because AddComponent adds to this
        // node's list and not to s_Nodes. A NewNode placed further down would invalidate it.
        Node& record = s_Nodes[static_cast<size_t>(node)];
        record.rect = Rect{0, 0, 40, 40};
        // Graphic 410 is in column 10 and row 10, at 500, 500, and is the one under the pointer at
        // 520, 520.
        record.anchoredPosition = Vector2{static_cast<float>(i % 40) * 50, static_cast<float>(i / 40) * 50};
        // Each graphic has a depth of its own, so the order of hits by depth is unambiguous.
        record.depth = i;
        AddComponent<NuvroEngine::CanvasRenderer>(node);
        // Called by hand because AddComponent does not do it; the raycaster has to find the
        // graphics through their canvas.
        AddComponent<QuadGraphic>(node)->OnEnable();
        // Already in canvas points: the stored rectangle starts at 0, 0, so its corner is the
        // anchored position. These two lists are what the plain row tests in place of the objects.
        bench.graphicRects.push_back(Rect{record.anchoredPosition.x, record.anchoredPosition.y, 40, 40});
        bench.graphicDepths.push_back(i);
    }
    bench.graphicHits = ScriptRuntime::New<NuvroEngine::UI::BaseRaycaster::ResultList>();
    // Runs the update here so that rebuilds queued while the graphics were enabled are not left
    // for a later pass.
    NuvroEngine::UI::CanvasUpdateRegistry::PerformUpdate();
}

// A tiled image of 125 x 130 tiles of 10 x 10 from a clamped texture: a quad a tile, at
// the cap exactly.
void MakeTiledScene(Bench& bench)
{
    const int node = NewNode(-1, true);
    // 1,250 by 1,300 units, which tiles of 10 divide without a remainder, so there are no cut
    // tiles at the edges.
    s_Nodes[static_cast<size_t>(node)].rect = Rect{0, 0, 10.0f * kTileColumns, 10.0f * kTileRows};
    AddComponent<NuvroEngine::CanvasRenderer>(node);
    bench.tiled = AddComponent<NuvroEngine::UI::Image>(node);
    s_Keep.push_back(Allocate<NuvroEngine::Sprite>());
    static_cast<NuvroEngine::Object*>(s_Keep.back().Get())->m_CachedPtr = Native();
    // The sprite and the type are written straight into the fields, so no setter runs and nothing
    // is queued for the canvas update.
    bench.tiled->m_Sprite = Ref<NuvroEngine::Sprite>(static_cast<NuvroEngine::Sprite*>(s_Keep.back().Get()));
    bench.tiled->m_Type = NuvroEngine::UI::Image::Type::Tiled;
    bench.plainTiles = ScriptRuntime::New<NuvroEngine::UI::VertexHelper>();
}

// The field and its label queue themselves for the canvas update after each edit; they
// leave the queues again so that the canvas update benchmark rebuilds its own graphics only.
void LeaveRebuildQueues(Bench& bench)
{
    // The field's label has to be set already, as it is unregistered along with the field.
    // Anything that edits the field has to call this afterwards.
    NuvroEngine::UI::CanvasUpdateRegistry::UnregisterForRebuild(bench.field);
    NuvroEngine::UI::CanvasUpdateRegistry::UnregisterForRebuild(bench.field->m_TextComponent.Get());
}

// A single-line field 500 wide, focused, its label a text of a dynamic font; the text is
// 16,000 characters and the caret in its middle.
void MakeFieldScene(Bench& bench)
{
    const int fieldNode = NewNode(-1, true);
    const int textNode = NewNode(fieldNode, true);
    // The same 500 by 30 that BM_PlainInsertAndLayout passes to LayOut, so both rows lay out for
    // the same area.
    s_Nodes[static_cast<size_t>(textNode)].rect = Rect{0, 0, 500, 30};
    AddComponent<NuvroEngine::CanvasRenderer>(textNode);
    NuvroEngine::UI::Text* label = AddComponent<NuvroEngine::UI::Text>(textNode);
    s_Keep.push_back(Allocate<NuvroEngine::Font>());
    static_cast<NuvroEngine::Object*>(s_Keep.back().Get())->m_CachedPtr = Native();
    label->m_FontData->m_Font = Ref<NuvroEngine::Font>(static_cast<NuvroEngine::Font*>(s_Keep.back().Get()));
    bench.field = AddComponent<NuvroEngine::UI::InputField>(fieldNode);
    bench.field->set_caretBlinkRate(0);
    bench.field->set_textComponent(Ref<NuvroEngine::UI::Text>(label));
    bench.plainText.assign(kFieldLength, u'a');
    // The field's text and the plain string hold the same 16,000 characters, so both rows insert
    // into equal texts.
    bench.fieldText = System::String::NewUtf16(bench.plainText);
    bench.field->m_Text = bench.fieldText;
    // Puts the field into its typing state directly, without going through selection and
    // activation.
    bench.field->m_AllowInput = true;
    LeaveRebuildQueues(bench);
}

Bench& Get()
{
    // The scene is made on the first call, which comes from main ahead of the rows. The object is
    // not deleted, so its references outlive the destruction of statics at exit.
    static Bench* bench = [] {
        ScriptRuntime::InitializeDomain("UI update benchmark");
        AddCalls();
        auto* made = new Bench;
        // The scenes and the trial passes run inside OrStop, so a script error is reported with
        // its message and ends the program before anything is measured.
        OrStop([&] {
            MakeInputScene(*made);
            MakeGraphicScene(*made);
            MakeGridScene(*made);
            MakeRaycastScene(*made);
            MakeTiledScene(*made);
            MakeFieldScene(*made);
            // One pass of each, so that a missing engine call stops the program here.
            made->module->Process();
            for (QuadGraphic* graphic : made->graphics)
            {
                graphic->MarkVerticesDirty();
                NuvroEngine::UI::CanvasUpdateRegistry::RegisterForGraphicRebuild(graphic);
            }
            NuvroEngine::UI::CanvasUpdateRegistry::PerformUpdate();
            // The order matters in a layout: the horizontal pass is calculated and applied before
            // the vertical one. The timed row makes the same four calls.
            made->grid->CalculateLayoutInputHorizontal();
            made->grid->SetLayoutHorizontal();
            made->grid->CalculateLayoutInputVertical();
            made->grid->SetLayoutVertical();
            made->pointer->set_position(Vector2{520, 520});
            made->graphicRaycaster->Raycast(made->pointer, made->graphicHits);
            // One hit is right because the graphics are 40 wide and 50 apart, so they do not
            // overlap. The list is new at this point, so the count comes from this cast alone.
            if (made->graphicHits->Count() != 1)
            {
                std::fprintf(stderr, "UIUpdateBenchmark: the pointer should be over one graphic, not %d\n", made->graphicHits->Count());
                std::abort();
            }
            // Caret and selection end are put at the same place, so nothing is selected and the
            // typed character is inserted without replacing any.
            made->field->m_CaretPosition = made->field->m_CaretSelectPosition = kFieldLength / 2;
            made->field->Append(u'x');
            made->field->ForceLabelUpdate();
            LeaveRebuildQueues(*made);
            // The text must have grown from 16,000 to 16,001 characters and the caret moved from
            // 8,000 to 8,001. The rebuild queues are left first, so the check does not depend on
            // them.
            if (made->field->text()->Length() != kFieldLength + 1 || made->field->caretPosition() != kFieldLength / 2 + 1)
            {
                std::fprintf(stderr, "UIUpdateBenchmark: the field should take the typed character\n");
                std::abort();
            }
            made->tiled->PopulateSharedMesh();
            // Four vertices a tile make 65,000. The builder is shared by the graphics, so it is
            // read straight after the image has filled it.
            if (NuvroEngine::UI::Graphic::SharedVertexHelper()->currentVertCount() != kTileColumns * kTileRows * 4)
            {
                std::fprintf(stderr, "UIUpdateBenchmark: the tiled image should draw a quad a tile\n");
                std::abort();
            }
        });
        return made;
    }();
    return *bench;
}

void BM_UIStandaloneFrame(benchmark::State& state)
{
    // The scene already ran the frame in which the touches began, so each pass is a frame of ten
    // touches held still.
    Bench& bench = Get();
    for (auto _ : state)
        bench.module->Process();
}

void BM_UITouchRaycasts(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (const Vector2& position : bench.touchPositions)
        {
            // One pointer event is moved from touch to touch, so no event data is made per cast.
            bench.pointer->set_position(position);
            bench.system->RaycastAll(bench.pointer, bench.results);
            benchmark::DoNotOptimize(bench.results->Count());
        }
    }
}

void BM_UIPerformUpdate(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (QuadGraphic* graphic : bench.graphics)
        {
            // Marking and queueing are repeated in each pass, since the update empties the queue
            // and a rebuilt graphic is no longer dirty. Without this, passes after the first would
            // measure an empty update.
            graphic->MarkVerticesDirty();
            NuvroEngine::UI::CanvasUpdateRegistry::RegisterForGraphicRebuild(graphic);
        }
        NuvroEngine::UI::CanvasUpdateRegistry::PerformUpdate();
    }
}

void BM_DirectRebuilds(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (QuadGraphic* graphic : bench.graphics)
        {
            graphic->MarkVerticesDirty();
            // The two render phases and the completion call for each graphic, made directly; what
            // the other row adds is the queue and its bookkeeping.
            graphic->Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
            graphic->Rebuild(NuvroEngine::UI::CanvasUpdate::LatePreRender);
            graphic->GraphicUpdateComplete();
        }
    }
}

void BM_UIGridLayout(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        bench.grid->CalculateLayoutInputHorizontal();
        bench.grid->SetLayoutHorizontal();
        bench.grid->CalculateLayoutInputVertical();
        bench.grid->SetLayoutVertical();
    }
}

// The rectangles the grid gives its children (cells of 100 x 100 from the top left, 40
// to a row in a 4000-wide parent), written straight through the children's rect
// transforms from precomputed insets, as the grid writes them.
void BM_BareRectWrites(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        // All horizontal writes come before the vertical ones, like the grid's two passes, and
        // each child is therefore visited twice. Child 41 gets a left inset of 100 here and a top
        // inset of 100 in the second loop, with a size of 100 both times.
        for (int i = 0; i < kGridChildren; ++i)
            bench.gridChildren[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(NuvroEngine::RectTransform::Edge::Left, bench.insets[static_cast<size_t>(i)].x, 100);
        for (int i = 0; i < kGridChildren; ++i)
            bench.gridChildren[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(NuvroEngine::RectTransform::Edge::Top, bench.insets[static_cast<size_t>(i)].y, 100);
    }
}
void BM_UIGraphicRaycast(benchmark::State& state)
{
    Bench& bench = Get();
    // Set again here because the touch raycasts move the same pointer event, and the rows run in
    // alternating rounds.
    bench.pointer->set_position(Vector2{520, 520});
    for (auto _ : state)
    {
        // Emptied before each cast so that hits do not pile up over the passes.
        bench.graphicHits->Clear();
        bench.graphicRaycaster->Raycast(bench.pointer, bench.graphicHits);
        benchmark::DoNotOptimize(bench.graphicHits->Count());
    }
}

// The same rectangles tested against the same point, the hits kept highest depth first.
void BM_BareRectTests(benchmark::State& state)
{
    Bench& bench = Get();
    // Kept outside the loop so that its storage is reused; clear does not give it back.
    std::vector<int32_t> hits;
    const Vector2 point{520, 520};
    for (auto _ : state)
    {
        hits.clear();
        for (size_t i = 0; i < bench.graphicRects.size(); ++i)
        {
            const Rect& rect = bench.graphicRects[i];
            if (point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height)
                hits.push_back(bench.graphicDepths[i]);
        }
        // Highest depth first. With the pointer over a single graphic there is one hit, so the
        // sort has next to nothing to do and the tests make up the cost.
        std::sort(hits.begin(), hits.end(), [](int32_t a, int32_t b) { return a > b; });
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_UITiledImageMesh(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        // Fills the shared builder, whose vertex count is then read so that the result counts as
        // used.
        bench.tiled->PopulateSharedMesh();
        benchmark::DoNotOptimize(NuvroEngine::UI::Graphic::SharedVertexHelper()->currentVertCount());
    }
}

// The same 16,250 quads, positions and uvs computed as plainly as possible.
void BM_DirectTileQuads(benchmark::State& state)
{
    Bench& bench = Get();
    NuvroEngine::UI::VertexHelper* helper = bench.plainTiles.Get();
    const NuvroEngine::Color32 white{255, 255, 255, 255};
    for (auto _ : state)
    {
        // Without this the builder would grow by 65,000 vertices in each pass.
        helper->Clear();
        for (int row = 0; row < kTileRows; ++row)
        {
            for (int column = 0; column < kTileColumns; ++column)
            {
                const float x = static_cast<float>(column) * 10;
                const float y = static_cast<float>(row) * 10;
                // Read before the four vertices are added, so it is the index of the quad's first
                // one: 0, 4, 8 and so on. The triangles below are counted from it.
                const int32_t start = helper->currentVertCount();
                helper->AddVert(Vector3{x, y, 0}, white, Vector2{0, 0});
                helper->AddVert(Vector3{x, y + 10, 0}, white, Vector2{0, 1});
                helper->AddVert(Vector3{x + 10, y + 10, 0}, white, Vector2{1, 1});
                helper->AddVert(Vector3{x + 10, y, 0}, white, Vector2{1, 0});
                helper->AddTriangle(start, start + 1, start + 2);
                helper->AddTriangle(start + 2, start + 3, start);
            }
        }
        benchmark::DoNotOptimize(helper->currentVertCount());
    }
}
// One character typed into the middle of the 16,000, the label updated as the event loop
// does after a key.
void BM_UIFieldTyping(benchmark::State& state)
{
    Bench& bench = Get();
    NuvroEngine::UI::InputField* field = bench.field;
    for (auto _ : state)
    {
        // Puts the 16,000-character text back, as Append left one character more; otherwise the
        // text would grow with each pass and the later ones would measure a longer field.
        field->m_Text = bench.fieldText;
        // Append also moved the caret on to 8,001, so it goes back to the middle, again with
        // nothing selected.
        field->m_CaretPosition = field->m_CaretSelectPosition = kFieldLength / 2;
        field->Append(u'x');
        field->ForceLabelUpdate();
        // Belongs to the timed work but is needed in each pass: a field or label left in the
        // queues would be rebuilt in the canvas update row.
        LeaveRebuildQueues(bench);
        benchmark::DoNotOptimize(field->m_DrawStart);
    }
}

// The same insert into a plain string and one layout of the result by the engine.
void BM_PlainInsertAndLayout(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        // Inserts into a fresh copy, so each pass starts from 16,000 characters. The copy is part
        // of the figure.
        std::u16string text = bench.plainText;
        text.insert(kFieldLength / 2, 1, u'x');
        // Lays out all 16,001 characters, which makes 16,002 records with the one for the end of
        // the text.
        LayOut(text, 500, 30);
        benchmark::DoNotOptimize(s_Characters.data());
    }
}
} // namespace UIUpdateBench

NUVRO_SCRIPT_CLASS(UIUpdateBench::HeldTouches, NuvroEngine::UI::BaseInput, "Benchmarks.dll", "Benchmarks", "UIUpdateBenchHeldTouches") {}
NUVRO_SCRIPT_CLASS(UIUpdateBench::TargetRaycaster, NuvroEngine::UI::BaseRaycaster, "Benchmarks.dll", "Benchmarks", "UIUpdateBenchTargetRaycaster") {}
// The parent named here is what a lookup by base type goes by: AddMatching finds a QuadGraphic
// when asked for Graphic through it.
NUVRO_SCRIPT_CLASS(UIUpdateBench::QuadGraphic, NuvroEngine::UI::Graphic, "Benchmarks.dll", "Benchmarks", "UIUpdateBenchQuadGraphic") {}

int main(int argc, char** argv)
{
    // Makes the scenes and runs their trial passes before the rows are registered, so a broken
    // scene stops the program without printing figures.
    UIUpdateBench::Get();
    RegisterAlternatingRounds({
        {"BM_UIStandaloneFrame", &UIUpdateBench::BM_UIStandaloneFrame},
        {"BM_UITouchRaycasts", &UIUpdateBench::BM_UITouchRaycasts},
        {"BM_UIPerformUpdate", &UIUpdateBench::BM_UIPerformUpdate},
        {"BM_DirectRebuilds", &UIUpdateBench::BM_DirectRebuilds},
        {"BM_UIGridLayout", &UIUpdateBench::BM_UIGridLayout},
        {"BM_BareRectWrites", &UIUpdateBench::BM_BareRectWrites},
        {"BM_UIGraphicRaycast", &UIUpdateBench::BM_UIGraphicRaycast},
        {"BM_BareRectTests", &UIUpdateBench::BM_BareRectTests},
        {"BM_UITiledImageMesh", &UIUpdateBench::BM_UITiledImageMesh},
        {"BM_DirectTileQuads", &UIUpdateBench::BM_DirectTileQuads},
        {"BM_UIFieldTyping", &UIUpdateBench::BM_UIFieldTyping},
        {"BM_PlainInsertAndLayout", &UIUpdateBench::BM_PlainInsertAndLayout},
    });
    // The report runs with the collected times. In each pair the interface row is named first and
    // its anchor second, which gives the direction of the ratio, and the names must match the
    // registered ones.
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nUI frame work beside its anchor (time per pass; ratio = UI / anchor)\n");
        reporter.PrintPair("BM_UIStandaloneFrame", "BM_UITouchRaycasts");
        reporter.PrintPair("BM_UIPerformUpdate", "BM_DirectRebuilds");
        reporter.PrintPair("BM_UIGridLayout", "BM_BareRectWrites");
        reporter.PrintPair("BM_UIGraphicRaycast", "BM_BareRectTests");
        reporter.PrintPair("BM_UITiledImageMesh", "BM_DirectTileQuads");
        reporter.PrintPair("BM_UIFieldTyping", "BM_PlainInsertAndLayout");
    });
}
