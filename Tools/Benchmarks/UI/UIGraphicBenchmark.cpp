// The UI graphics' hot paths, each beside its anchor from the same run:
//   the stencil variants of 1,000 masked graphics (125 base materials under masks of depth
//   1 to 8, every variant already made) acquired and released again, vs a plain hash map
//   of the same keys found and counted up and down;
//   Execute of a click on 1,000 objects with one handler each, vs 1,000 direct virtual
//   calls of those handlers;
//   FillMesh of a 64,000-vertex builder into a mesh, vs a memcpy of the same channel and
//   index arrays into the same buffers.
// The engine's side of the calls (materials, objects, components, meshes) is a small table
// of this program's own: the mesh calls copy what they are given, the material calls answer
// from a property table.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/VertexHelper.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/UI/UIBenchmarkObjects.h"

namespace UIGraphicBench
{
using UIBenchmarkObjects::Allocate;
using UIBenchmarkObjects::Native;
using UIBenchmarkObjects::NodeOf;
using ScriptRuntime::Ref;
using NuvroEngine::UI::StencilCompare;
using NuvroEngine::UI::StencilMaterialCache;
using NuvroEngine::UI::StencilOperation;

// The counts are tied together: 125 base materials times 8 depths gives exactly 1,000 different
// requests. MakeStencilScene picks a base by i / kDepths, so the last graphic takes base 999 / 8 =
// 124. Raising kGraphics alone would index past the bases.
constexpr int kGraphics = 1000;
constexpr int kBaseMaterials = 125;
constexpr int kDepths = 8;
constexpr int kHandlers = 1000;
// Must stay a multiple of four, since MakeMeshScene builds whole quads: 64,000 vertices make
// 16,000 quads and 96,000 indices.
constexpr int kVertices = 64000;

// Aborts instead of returning a status, so a failed check ends the program before a row is timed.
// The callers carry on without a return path and rely on the noreturn.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "UIGraphicBenchmark: %s\n", what);
    std::abort();
}

class ClickHandler : public NuvroEngine::UI::UIBehaviour, public NuvroEngine::UI::IPointerClickHandler
{
public:
    // Both the Execute row and the direct row end in this one increment, so their difference is
    // the cost of the delivery alone. CheckDeliveries reads the counter and puts it back to zero.
    void OnPointerClick(Ref<NuvroEngine::UI::PointerEventData>) override { ++clicks; }
    int clicks = 0;
};

// ---- the engine's side ------------------------------------------------------------------

// Everything made here lives until the program ends.
std::vector<Ref<ScriptRuntime::Object>> s_Keep;

// Objects and their components; each object's native pointer is its record's index.
struct Node
{
    // A plain pointer: the reference that keeps the object alive is in s_Keep.
    ScriptRuntime::Object* gameObject = nullptr;
    std::vector<ScriptRuntime::Object*> components;
};
// Grows while the scene is built and may then move its records, so code keeps a node's index
// across NewNode and not a reference to the record.
std::vector<Node> s_Nodes;
// Element i holds the number i. A deque is needed because the objects' m_CachedPtr point at its
// elements, and push_back on a deque leaves the earlier elements where they are; a vector would
// move them when it grows.
std::deque<int> s_NodeRecords;

bool Yes(ScriptRuntime::Object*)
{
    return true;
}

Ref<ScriptRuntime::Object> ComponentGameObject(ScriptRuntime::Object* component)
{
    // Works for a component whose m_CachedPtr was set to a node's record, as MakeHandlerScene
    // does. The component and its game object then lead to the same node.
    return Ref<ScriptRuntime::Object>(s_Nodes[static_cast<size_t>(NodeOf(component))].gameObject);
}

// The requested type and the four flags are ignored and all of the node's components are reported.
// That holds here because the one kind of component attached to a node is ClickHandler. The
// results go out through the list, so the return value stays null.
Ref<ScriptRuntime::Object> Components(ScriptRuntime::Object* gameObject, ScriptRuntime::Object*, bool, bool, bool, bool, ScriptRuntime::Object* list)
{
    auto* results = static_cast<System::Collections::Generic::List<Ref<NuvroEngine::Component>>*>(list);
    for (ScriptRuntime::Object* component : s_Nodes[static_cast<size_t>(NodeOf(gameObject))].components)
        results->Add(Ref<NuvroEngine::Component>(static_cast<NuvroEngine::Component*>(component)));
    return nullptr;
}

// Nothing here changes which components events reach.
uint64_t StructureChangeCount()
{
    return 1;
}

// Property names as the engine numbers them.
std::unordered_map<std::string, int32_t> s_PropertyIds;
// Numbers names in the order they are first asked for: the first gets 0, the next new one 1, and a
// repeated name gets its earlier number back. The numbers start at zero, so HasProperty answers
// true for each of them.
int32_t PropertyToId(Ref<System::String> name)
{
    const std::string text = name->ToUtf8();
    auto found = s_PropertyIds.find(text);
    if (found != s_PropertyIds.end())
        return found->second;
    // The size is read before the insert; read afterwards, the first id would be 1.
    const int32_t id = static_cast<int32_t>(s_PropertyIds.size());
    s_PropertyIds.emplace(text, id);
    return id;
}
// Every material here has every property.
bool HasProperty(ScriptRuntime::Object*, int32_t id)
{
    return id >= 0;
}
// The source material is ignored and nothing is copied from it; the new material just gets a
// native pointer of its own. Making a variant is therefore cheap here, and it happens in
// MakeStencilScene, outside the timing.
void CreateWithMaterial(ScriptRuntime::Object* material, ScriptRuntime::Object*)
{
    static_cast<NuvroEngine::Object*>(material)->m_CachedPtr = Native();
}
// The setters drop their values. A variant's properties cannot be read back from this table, so
// the stencil check compares the variants' identity and counts instead.
void SetFloat(ScriptRuntime::Object*, int32_t, float) {}
void Keyword(ScriptRuntime::Object*, Ref<System::String>) {}
void SetHideFlags(ScriptRuntime::Object*, int32_t) {}
void SetName(ScriptRuntime::Object*, ScriptRuntime::Object*) {}
Ref<ScriptRuntime::Object> GetName(ScriptRuntime::Object*)
{
    return Ref<ScriptRuntime::Object>(System::String::New("UI Material").Get());
}

// One mesh: its channels and indices as they were last set.
std::array<std::vector<char>, 8> s_MeshChannels;
std::vector<char> s_MeshIndices;
// Indexed by the channel number SetChannel receives. ChannelsOf repeats the same sizes in the same
// order, and the two must change together or CheckMesh fails. They add up to 76 bytes a vertex, so
// 64,000 vertices take 4,864,000 bytes.
constexpr size_t kChannelBytes[8] = {12, 12, 16, 4, 8, 8, 8, 8}; // position, normal, tangent, colour, uv0-3

void MeshCreate(ScriptRuntime::Object* mesh)
{
    static_cast<NuvroEngine::Object*>(mesh)->m_CachedPtr = Native();
}
// The buffers keep their old contents here; the next SetChannel and SetIndices resize and
// overwrite them. Since nothing is freed between passes, repeated fills of the same builder reuse
// the same memory.
void MeshClear(ScriptRuntime::Object*, bool) {}
void MeshBounds(ScriptRuntime::Object*) {}
int32_t MeshSubMeshes(ScriptRuntime::Object*)
{
    return 1;
}
// A list's item array is its first field.
Ref<ScriptRuntime::Object> ListArray(ScriptRuntime::Object* list)
{
    // Skips the 16 bytes that stand before the list's first field and reads the array pointer
    // there. This depends on the memory layout of List, so a field placed ahead of the array would
    // break it. A null list gives a null array.
    return Ref<ScriptRuntime::Object>(list != nullptr ? *reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(list) + 16) : nullptr);
}
// The element size comes from kChannelBytes alone; the format and dimension arguments are not
// looked at. The count is in elements: 64,000 positions are 64,000 * 12 = 768,000 bytes.
void SetChannel(ScriptRuntime::Object*, int32_t channel, int32_t, int32_t, ScriptRuntime::Object* values, int32_t count)
{
    // Keeps the channel number inside the two tables of eight entries; other channels are dropped
    // silently.
    if (channel < 0 || channel >= 8)
        return;
    std::vector<char>& target = s_MeshChannels[static_cast<size_t>(channel)];
    const size_t bytes = static_cast<size_t>(count) * kChannelBytes[channel];
    // Allocates on the first fill. Later fills of the same size leave the storage alone, so the
    // timed passes measure copying and not allocation.
    target.resize(bytes);
    if (bytes != 0)
        std::memcpy(target.data(), static_cast<ScriptRuntime::ArrayObject*>(values)->Data(), bytes);
}
void SetIndices(ScriptRuntime::Object*, int32_t, int32_t, ScriptRuntime::Object* indices, int32_t count, bool, int32_t)
{
    // Indices are taken as 32-bit values: the builder's 96,000 make 384,000 bytes. The array is
    // not touched when the count is zero.
    const size_t bytes = static_cast<size_t>(count) * sizeof(int32_t);
    s_MeshIndices.resize(bytes);
    if (bytes != 0)
        std::memcpy(s_MeshIndices.data(), static_cast<ScriptRuntime::ArrayObject*>(indices)->Data(), bytes);
}

// ---- the scene --------------------------------------------------------------------------

struct StencilRequest
{
    NuvroEngine::Material* base;
    int32_t stencilId;
    int32_t readMask;
};

// Carries all seven values that a call of Acquire passes, even those that are the same for each
// request, so that the plain map hashes and compares the whole request too.
struct RequestKey
{
    const NuvroEngine::Material* base;
    int32_t stencilId;
    int32_t operation;
    int32_t compare;
    int32_t colorMask;
    int32_t readMask;
    int32_t writeMask;
    // Compares all seven fields. A field added to the key joins the comparison by itself but has
    // to be added to RequestKeyHash by hand, or keys that differ only there will share a hash.
    bool operator==(const RequestKey&) const = default;
};
struct RequestKeyHash
{
    size_t operator()(const RequestKey& key) const
    {
        size_t hash = std::hash<const void*>()(key.base);
        // Each step multiplies first and then mixes the next field in, so the order of the fields
        // matters. The cast through uint32_t keeps a negative field from filling the upper half of
        // the hash with ones.
        for (int32_t field : {key.stencilId, key.operation, key.compare, key.colorMask, key.readMask, key.writeMask})
            hash = hash * 1099511628211ull ^ static_cast<size_t>(static_cast<uint32_t>(field));
        return hash;
    }
};

struct Bench
{
    std::vector<StencilRequest> requests;
    std::vector<Ref<NuvroEngine::Material>> variants; // each request's variant, held once more
    std::unordered_map<RequestKey, int32_t, RequestKeyHash> plainCounts;

    Ref<NuvroEngine::UI::PointerEventData> pointer;
    // targets[i] and handlers[i] belong to the same node: the Execute row goes through the first
    // list and the direct row through the second, reaching the same handlers in the same order.
    std::vector<Ref<NuvroEngine::GameObject>> targets;
    std::vector<ClickHandler*> handlers;

    Ref<NuvroEngine::UI::VertexHelper> vertices;
    Ref<NuvroEngine::Mesh> mesh;
};

// The constants must be the ones passed to Acquire in the scene, the check and the timed row, or
// the two sides would look up different things. A graphic at depth 3 gets stencil id 7 and read
// mask 7, with Keep, Equal, all colour channels and write mask 0.
RequestKey KeyOf(const StencilRequest& request)
{
    return RequestKey{request.base, request.stencilId, int32_t(StencilOperation::Keep), int32_t(StencilCompare::Equal), StencilMaterialCache::kAllColorChannels,
                      request.readMask, 0};
}

int NewNode()
{
    Node node;
    s_Keep.push_back(Allocate<NuvroEngine::GameObject>());
    node.gameObject = s_Keep.back().Get();
    // Taken before either container grows. s_Nodes and s_NodeRecords are pushed to once each per
    // call, so the record at an index holds that same index.
    const int index = static_cast<int>(s_Nodes.size());
    s_NodeRecords.push_back(index);
    static_cast<NuvroEngine::Object*>(node.gameObject)->m_CachedPtr = &s_NodeRecords.back();
    s_Nodes.push_back(node);
    return index;
}

// Has to run after the domain is initialised and before the scenes are made, because making
// materials, handlers and the mesh already goes through these calls. The strings are the lookup
// keys, and each function's parameters must fit the signature its string spells out.
void AddCalls()
{
    ScriptRuntime::AddInternalCall("NuvroEngine.Component::get_gameObject()", &ComponentGameObject);
    ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::get_activeInHierarchy()", &Yes);
    ScriptRuntime::AddInternalCall("NuvroEngine.Behaviour::get_isActiveAndEnabled()", &Yes);
    ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
                                   &Components);
    ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_GetStructureChangeCount()", &StructureChangeCount);
    ScriptRuntime::AddInternalCall("NuvroEngine.Shader::PropertyToID(System.String)", &PropertyToId);
    ScriptRuntime::AddInternalCall("NuvroEngine.Material::HasProperty(System.Int32)", &HasProperty);
    ScriptRuntime::AddInternalCall("NuvroEngine.Material::CreateWithMaterial(NuvroEngine.Material,NuvroEngine.Material)", &CreateWithMaterial);
    ScriptRuntime::AddInternalCall("NuvroEngine.Material::SetFloatImpl(System.Int32,System.Single)", &SetFloat);
    ScriptRuntime::AddInternalCall("NuvroEngine.Material::EnableKeyword(System.String)", &Keyword);
    ScriptRuntime::AddInternalCall("NuvroEngine.Material::DisableKeyword(System.String)", &Keyword);
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", &SetHideFlags);
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::SetName(NuvroEngine.Object,System.String)", &SetName);
    ScriptRuntime::AddInternalCall("NuvroEngine.Object::GetName(NuvroEngine.Object)", &GetName);
    ScriptRuntime::AddInternalCall("NuvroEngine.Mesh::Internal_Create(NuvroEngine.Mesh)", &MeshCreate);
    ScriptRuntime::AddInternalCall("NuvroEngine.Mesh::get_canAccess()", &Yes);
    ScriptRuntime::AddInternalCall("NuvroEngine.Mesh::ClearImpl(System.Boolean)", &MeshClear);
    ScriptRuntime::AddInternalCall("NuvroEngine.Mesh::RecalculateBoundsImpl()", &MeshBounds);
    ScriptRuntime::AddInternalCall("NuvroEngine.Mesh::get_subMeshCount()", &MeshSubMeshes);
    ScriptRuntime::AddInternalCall("NuvroEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)", &ListArray);
    ScriptRuntime::AddInternalCall(
        "NuvroEngine.Mesh::SetIndicesImpl(System.Int32,NuvroEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)", &SetIndices);
    ScriptRuntime::AddInternalCall(
        "NuvroEngine.Mesh::SetArrayForChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
        &SetChannel);
}

void MakeStencilScene(Bench& bench)
{
    std::vector<NuvroEngine::Material*> bases;
    for (int i = 0; i < kBaseMaterials; ++i)
    {
        s_Keep.push_back(Allocate<NuvroEngine::Material>());
        static_cast<NuvroEngine::Object*>(s_Keep.back().Get())->m_CachedPtr = Native();
        bases.push_back(static_cast<NuvroEngine::Material*>(s_Keep.back().Get()));
    }
    // A graphic under masks of depth d reads the stencil with reference and mask 2^d - 1.
    for (int i = 0; i < kGraphics; ++i)
    {
        // Depth runs through 1 to 8 for each base before the next base begins: graphic 7 is base 0
        // at depth 8, graphic 8 is base 1 at depth 1. No pair of base and depth comes twice.
        const int depth = 1 + i % kDepths;
        // One bit per enclosing mask: depth 1 gives 1, depth 3 gives 7, depth 8 gives 255.
        const int32_t bits = (1 << depth) - 1;
        bench.requests.push_back(StencilRequest{bases[static_cast<size_t>(i / kDepths)], bits, bits});
    }
    for (const StencilRequest& request : bench.requests)
    {
        // The reference taken here is not released. It keeps each variant's count at one between
        // lookups, so the Release in the timed row goes from two to one and does not destroy the
        // variant.
        bench.variants.push_back(StencilMaterialCache::Acquire(request.base, request.stencilId, StencilOperation::Keep, StencilCompare::Equal,
                                                               StencilMaterialCache::kAllColorChannels, request.readMask, 0));
        // Starts at one, matching the reference just taken on the variant.
        bench.plainCounts[KeyOf(request)] = 1;
    }
    // Two requests falling on one variant would give a lower number, and the row would then no
    // longer look among 1,000 entries.
    if (StencilMaterialCache::VariantCount() != kGraphics)
        Fail("every stencil request should have made its own variant");
}

void MakeHandlerScene(Bench& bench)
{
    Ref<NuvroEngine::UI::EventSystem> system = ScriptRuntime::New<NuvroEngine::UI::EventSystem>();
    s_Keep.push_back(Ref<ScriptRuntime::Object>(system.Get()));
    bench.pointer = ScriptRuntime::New<NuvroEngine::UI::PointerEventData>(system);
    for (int i = 0; i < kHandlers; ++i)
    {
        const int node = NewNode();
        Ref<ClickHandler> handler = ScriptRuntime::New<ClickHandler>();
        // The handler and its game object share one record. This link leads from the handler to
        // its node for ComponentGameObject; the push into components below is the way back, which
        // Components uses. Delivery needs both.
        handler->m_CachedPtr = &s_NodeRecords[static_cast<size_t>(node)];
        s_Keep.push_back(Ref<ScriptRuntime::Object>(handler.Get()));
        s_Nodes[static_cast<size_t>(node)].components.push_back(handler.Get());
        bench.handlers.push_back(handler.Get());
        bench.targets.push_back(Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(s_Nodes[static_cast<size_t>(node)].gameObject)));
    }
}

void MakeMeshScene(Bench& bench)
{
    bench.vertices = ScriptRuntime::New<NuvroEngine::UI::VertexHelper>();
    for (int quad = 0; quad < kVertices / 4; ++quad)
    {
        // The quads lie 128 to a row in 125 rows. Quad 130 is the third in the second row, at x =
        // 20 and y = 10.
        const float x = static_cast<float>(quad % 128) * 10.0f;
        const float y = static_cast<float>(quad / 128) * 10.0f;
        // The narrowing keeps the low eight bits, so red repeats after 256 quads: quad 300 gets
        // 44. Neighbouring quads differ in colour, which gives CheckMesh varied bytes to compare.
        const NuvroEngine::Color32 color{static_cast<uint8_t>(quad), 200, 100, 255};
        bench.vertices->AddVert(NuvroEngine::Vector3{x, y, 0}, color, NuvroEngine::Vector2{0, 0});
        bench.vertices->AddVert(NuvroEngine::Vector3{x, y + 10, 0}, color, NuvroEngine::Vector2{0, 1});
        bench.vertices->AddVert(NuvroEngine::Vector3{x + 10, y + 10, 0}, color, NuvroEngine::Vector2{1, 1});
        bench.vertices->AddVert(NuvroEngine::Vector3{x + 10, y, 0}, color, NuvroEngine::Vector2{1, 0});
        // Each quad adds four vertices, so quad 2 starts at 8 and its triangles are 8, 9, 10 and
        // 10, 11, 8.
        const int32_t first = quad * 4;
        bench.vertices->AddTriangle(first, first + 1, first + 2);
        bench.vertices->AddTriangle(first + 2, first + 3, first);
    }
    bench.mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
}

Bench& Get()
{
    // Built once, on the first call, which main makes before registering the rows, so no row pays
    // for it. The Bench is not deleted, so its references are not dropped while statics are being
    // destroyed at exit.
    static Bench* bench = [] {
        ScriptRuntime::InitializeDomain("UI graphic benchmark");
        AddCalls();
        auto* made = new Bench;
        MakeStencilScene(*made);
        MakeHandlerScene(*made);
        MakeMeshScene(*made);
        return made;
    }();
    return *bench;
}

// The channel arrays of the builder in the engine's channel order, with their sizes.
struct Stream
{
    // Points into the builder's own list storage, so a Stream is good only while nothing is added
    // to the builder.
    const void* data;
    size_t bytes;
};
std::array<Stream, 8> ChannelsOf(NuvroEngine::UI::VertexHelper& vertices)
{
    // The count of positions stands for all eight channels; the builder's lists have to be equally
    // long.
    const size_t count = static_cast<size_t>(vertices.positions->Count());
    return {Stream{vertices.positions->begin(), count * 12}, Stream{vertices.normals->begin(), count * 12}, Stream{vertices.tangents->begin(), count * 16},
            Stream{vertices.colors->begin(), count * 4},     Stream{vertices.uv0s->begin(), count * 8},     Stream{vertices.uv1s->begin(), count * 8},
            Stream{vertices.uv2s->begin(), count * 8},       Stream{vertices.uv3s->begin(), count * 8}};
}

// ---- the checks, once, outside the timing ----------------------------------------------

void CheckStencilLookups(Bench& bench)
{
    for (size_t i = 0; i < bench.requests.size(); ++i)
    {
        const StencilRequest& request = bench.requests[i];
        Ref<NuvroEngine::Material> variant = StencilMaterialCache::Acquire(request.base, request.stencilId, StencilOperation::Keep, StencilCompare::Equal,
                                                                           StencilMaterialCache::kAllColorChannels, request.readMask, 0);
        // Two references are expected: the one held in bench.variants and the one just acquired.
        // The Release after the check returns the count to one, the state the timed row starts
        // from.
        if (variant.Get() != bench.variants[i].Get() || StencilMaterialCache::ReferenceCount(variant.Get()) != 2)
            Fail("a stencil lookup did not share the request's variant");
        StencilMaterialCache::Release(variant.Get());
    }
    for (const StencilRequest& request : bench.requests)
    {
        // The result of find is used without testing for the end, which holds because
        // MakeStencilScene inserted the key of each request. The timed plain row relies on the
        // same.
        if (bench.plainCounts.find(KeyOf(request))->second != 1)
            Fail("the plain map lost a count");
    }
}

void CheckDeliveries(Bench& bench)
{
    Ref<NuvroEngine::UI::BaseEventData> data(bench.pointer.Get());
    for (const Ref<NuvroEngine::GameObject>& target : bench.targets)
        NuvroEngine::UI::EventExecution::Execute<NuvroEngine::UI::IPointerClickHandler>(target, data, NuvroEngine::UI::EventExecution::pointerClickHandler());
    for (ClickHandler* handler : bench.handlers)
    {
        // Exactly one is required: zero means the click did not arrive, two that it arrived twice.
        // The check needs the counters at zero, so it runs before the rows, which go on counting.
        if (handler->clicks != 1)
            Fail("a click was not delivered to its one handler");
        handler->clicks = 0;
    }
}

void CheckMesh(Bench& bench)
{
    // This is the first fill in the program, so the buffers were empty before it and a channel
    // that FillMesh does not hand over shows up as a wrong size.
    bench.vertices->FillMesh(bench.mesh.Get());
    const std::array<Stream, 8> channels = ChannelsOf(*bench.vertices);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        // The sizes are compared first, so memcmp does not read past the end of a shorter buffer.
        if (s_MeshChannels[i].size() != channels[i].bytes || std::memcmp(s_MeshChannels[i].data(), channels[i].data, channels[i].bytes) != 0)
            Fail("a mesh channel differs from the builder's");
    }
    const size_t indexBytes = static_cast<size_t>(bench.vertices->indices->Count()) * sizeof(int32_t);
    if (s_MeshIndices.size() != indexBytes || std::memcmp(s_MeshIndices.data(), bench.vertices->indices->begin(), indexBytes) != 0)
        Fail("the mesh's indices differ from the builder's");
}

// ---- the rows ---------------------------------------------------------------------------

void BM_UIStencilVariantLookups(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (const StencilRequest& request : bench.requests)
        {
            // The count goes from one to two here and back to one below, so each request costs one
            // lookup and one release of an existing variant. Creating and destroying variants
            // stays out of the figure.
            Ref<NuvroEngine::Material> variant = StencilMaterialCache::Acquire(request.base, request.stencilId, StencilOperation::Keep, StencilCompare::Equal,
                                                                               StencilMaterialCache::kAllColorChannels, request.readMask, 0);
            StencilMaterialCache::Release(variant.Get());
        }
        benchmark::ClobberMemory();
    }
}

void BM_PlainHashMapLookups(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (const StencilRequest& request : bench.requests)
        {
            const RequestKey key = KeyOf(request);
            ++bench.plainCounts.find(key)->second;
            // Stands between the two counts so that the compiler cannot cancel the increment
            // against the decrement. The second find is deliberate: it is the counterpart of the
            // Release in the other row.
            benchmark::DoNotOptimize(key);
            --bench.plainCounts.find(key)->second;
        }
        benchmark::ClobberMemory();
    }
}

void BM_UIExecute(benchmark::State& state)
{
    Bench& bench = Get();
    Ref<NuvroEngine::UI::BaseEventData> data(bench.pointer.Get());
    for (auto _ : state)
    {
        for (const Ref<NuvroEngine::GameObject>& target : bench.targets)
            NuvroEngine::UI::EventExecution::Execute<NuvroEngine::UI::IPointerClickHandler>(target, data, NuvroEngine::UI::EventExecution::pointerClickHandler());
        benchmark::ClobberMemory();
    }
}

void BM_DirectVirtualCalls(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        for (ClickHandler* handler : bench.handlers)
        {
            NuvroEngine::UI::IPointerClickHandler* call = handler;
            // Hides which object the pointer refers to, so the call below stays a real virtual
            // call and is not resolved or inlined at compile time.
            benchmark::DoNotOptimize(call);
            call->OnPointerClick(bench.pointer);
        }
        benchmark::ClobberMemory();
    }
}

void BM_UIFillMesh(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        bench.vertices->FillMesh(bench.mesh.Get());
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyStream(benchmark::State& state)
{
    Bench& bench = Get();
    // Addresses and sizes are worked out once, before the timing; they stay valid because filling
    // a mesh and copying from the builder add nothing to it.
    const std::array<Stream, 8> channels = ChannelsOf(*bench.vertices);
    const size_t indexBytes = static_cast<size_t>(bench.vertices->indices->Count()) * sizeof(int32_t);
    for (auto _ : state)
    {
        for (size_t i = 0; i < channels.size(); ++i)
        {
            // Does the same resize as SetChannel. After CheckMesh the buffers already have this
            // size, so it costs only the size test.
            s_MeshChannels[i].resize(channels[i].bytes);
            std::memcpy(s_MeshChannels[i].data(), channels[i].data, channels[i].bytes);
        }
        s_MeshIndices.resize(indexBytes);
        std::memcpy(s_MeshIndices.data(), bench.vertices->indices->begin(), indexBytes);
        benchmark::ClobberMemory();
    }
}
} // namespace UIGraphicBench

NUVRO_SCRIPT_CLASS(UIGraphicBench::ClickHandler, NuvroEngine::UI::UIBehaviour, "Benchmarks.dll", "Benchmarks", "UIGraphicBenchClickHandler")
{
}

int main(int argc, char** argv)
{
    // The checks come before the rows because they need the starting state: one reference per
    // variant and no clicks counted.
    UIGraphicBench::Bench& bench = UIGraphicBench::Get();
    UIGraphicBench::CheckStencilLookups(bench);
    UIGraphicBench::CheckDeliveries(bench);
    UIGraphicBench::CheckMesh(bench);
    // The names registered here must be spelled as in the PrintPair calls below, which find the
    // two halves of a pair by name.
    RegisterAlternatingRounds({
        {"BM_UIStencilVariantLookups", &UIGraphicBench::BM_UIStencilVariantLookups},
        {"BM_PlainHashMapLookups", &UIGraphicBench::BM_PlainHashMapLookups},
        {"BM_UIExecute", &UIGraphicBench::BM_UIExecute},
        {"BM_DirectVirtualCalls", &UIGraphicBench::BM_DirectVirtualCalls},
        {"BM_UIFillMesh", &UIGraphicBench::BM_UIFillMesh},
        {"BM_MemcpyStream", &UIGraphicBench::BM_MemcpyStream},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nUI graphics beside the plain form (time per pass; ratio = UI / plain)\n");
        reporter.PrintPair("BM_UIStencilVariantLookups", "BM_PlainHashMapLookups");
        reporter.PrintPair("BM_UIExecute", "BM_DirectVirtualCalls");
        reporter.PrintPair("BM_UIFillMesh", "BM_MemcpyStream");
    });
}
