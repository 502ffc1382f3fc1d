// The UI event system's hot paths, each beside its anchor from the same run:
//   ordering 1,000 raycast hits of one raycaster by the event system's comparison (layer,
//   order, depth, distance, index), vs std::sort of the same hits by distance alone;
//   10,000 pointer-click deliveries bubbling up three levels to the one handler at the top,
//   vs 10,000 direct virtual calls of that handler;
//   one automatic neighbour search over 1,000 enabled controls, vs a bare loop of the same
//   dot products and distances over their positions.
// The engine's side of the calls the UI makes (hierarchy, components, transforms) is a
// small table of this program's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/UI/UIBenchmarkObjects.h"

namespace UIEventBench
{
using UIBenchmarkObjects::Allocate;
using UIBenchmarkObjects::Native;
using UIBenchmarkObjects::NodeOf;
using NuvroEngine::UI::RaycastResult;
using ScriptRuntime::Ref;

// A raycaster that tests no geometry: it hands out the hits prepared in Get(), so a pass of
// BM_UIRaycastOrder spends its time on gathering and ordering them.
class Raycaster : public NuvroEngine::UI::BaseRaycaster
{
public:
    void Raycast(Ref<NuvroEngine::UI::PointerEventData>, Ref<ResultList> results) override
    {
        // Appends in the prepared, unsorted order and does not empty the list first.
        for (const RaycastResult& hit : hits)
            results->Add(hit);
    }
    Ref<NuvroEngine::Camera> eventCamera() override { return nullptr; }
    bool IsActive() override { return true; }
    std::vector<RaycastResult> hits;
};

// Counts its calls, which gives each delivery an effect the benchmarks can observe. Both click
// benchmarks add to the same counter.
class ClickHandler : public NuvroEngine::UI::UIBehaviour, public NuvroEngine::UI::IPointerClickHandler
{
public:
    void OnPointerClick(Ref<NuvroEngine::UI::PointerEventData>) override { ++clicks; }
    int clicks = 0;
};

// The engine's records of the objects made here.
struct Node
{
    // The pointers in a node own nothing; s_Keep holds the references that keep these objects
    // alive.
    ScriptRuntime::Object* gameObject = nullptr;
    ScriptRuntime::Object* transform = nullptr;
    // Index into s_Nodes, or -1 for a root.
    int parent = -1;
    // The node's transform comes first, then whatever AddComponent appended, in that order.
    std::vector<ScriptRuntime::Object*> components;
    NuvroEngine::Vector3 position{0, 0, 0};
};
// Indexed by the number NodeOf reads through an object's native pointer. Nodes are only appended,
// so an index stays good, but growth may move the nodes themselves: keep indexes, not Node
// pointers.
std::vector<Node> s_Nodes;
// Everything made here lives until the program ends.
std::vector<Ref<ScriptRuntime::Object>> s_Keep;
// Each object's native pointer is its node's record, so the calls below find the node
// with one load, as the engine finds its object.
std::deque<int> s_NodeRecords;

// All components of a node point at the same record as its game object, so one lookup serves any
// of them.
Ref<ScriptRuntime::Object> ComponentGameObject(ScriptRuntime::Object* component)
{
    return Ref<ScriptRuntime::Object>(s_Nodes[static_cast<size_t>(NodeOf(component))].gameObject);
}
Ref<ScriptRuntime::Object> ComponentTransform(ScriptRuntime::Object* component)
{
    return Ref<ScriptRuntime::Object>(s_Nodes[static_cast<size_t>(NodeOf(component))].transform);
}
Ref<ScriptRuntime::Object> GameObjectTransform(ScriptRuntime::Object* gameObject)
{
    return Ref<ScriptRuntime::Object>(s_Nodes[static_cast<size_t>(NodeOf(gameObject))].transform);
}
// A root gives an empty reference, which is how a climb through the parents finds its end.
Ref<ScriptRuntime::Object> TransformParent(ScriptRuntime::Object* transform)
{
    const int parent = s_Nodes[static_cast<size_t>(NodeOf(transform))].parent;
    return parent >= 0 ? Ref<ScriptRuntime::Object>(s_Nodes[static_cast<size_t>(parent)].transform) : Ref<ScriptRuntime::Object>();
}
// Stands in for both get_activeInHierarchy and get_isActiveAndEnabled, which share this signature.
bool Yes(ScriptRuntime::Object*)
{
    return true;
}
// Nothing here changes the structure once it is built.
uint64_t StructureChangeCount()
{
    return 1;
}
// Ignores the requested type and the four flags: every component of the node is appended to the
// caller's list, and the return value stays null. The list must really be a List of
// Ref<Component>, since the cast does not check it.
Ref<ScriptRuntime::Object> Components(ScriptRuntime::Object* gameObject, ScriptRuntime::Object*, bool, bool, bool, bool, ScriptRuntime::Object* list)
{
    auto* results = static_cast<System::Collections::Generic::List<Ref<NuvroEngine::Component>>*>(list);
    for (ScriptRuntime::Object* component : s_Nodes[static_cast<size_t>(NodeOf(gameObject))].components)
        results->Add(Ref<NuvroEngine::Component>(static_cast<NuvroEngine::Component*>(component)));
    return nullptr;
}
// The identity quaternion in x, y, z, w order, so directions come out unrotated.
void Rotation(ScriptRuntime::Object*, float* out)
{
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
}
// Translation alone, in keeping with the identity rotation. Parents are not added in; the controls
// are roots, so their position is already the world one. The point (5, 0, 0) on a node at (100,
// -40, 0) becomes (105, -40, 0).
void TransformPoint(ScriptRuntime::Object* transform, const float* point, float* out)
{
    const NuvroEngine::Vector3 p = s_Nodes[static_cast<size_t>(NodeOf(transform))].position;
    out[0] = point[0] + p.x;
    out[1] = point[1] + p.y;
    out[2] = point[2] + p.z;
}
// Corner at (-5, -5) and size 10 by 10, so every control is centred on its position and its right
// edge lies at x = 5. BM_BareDotLoop subtracts that same 5.
void RectOf(ScriptRuntime::Object*, float* out)
{
    out[0] = -5;
    out[1] = -5;
    out[2] = 10;
    out[3] = 10;
}

// Makes a game object with its transform and returns the node's index. s_NodeRecords and s_Nodes
// grow together, so record i holds the value i; AddComponent relies on that when it indexes the
// records by node.
int NewNode(int parent, NuvroEngine::Vector3 position, bool rect)
{
    Node node;
    s_Keep.push_back(Allocate<NuvroEngine::GameObject>());
    node.gameObject = s_Keep.back().Get();
    if (rect)
        s_Keep.push_back(Allocate<NuvroEngine::RectTransform>());
    else
        s_Keep.push_back(Allocate<NuvroEngine::Transform>());
    ScriptRuntime::Object* transform = s_Keep.back().Get();
    const int index = static_cast<int>(s_Nodes.size());
    s_NodeRecords.push_back(index);
    // The address stays valid as more nodes are made, because push_back on a deque never moves
    // existing elements. A vector would leave earlier native pointers dangling once it grew.
    static_cast<NuvroEngine::Object*>(node.gameObject)->m_CachedPtr = &s_NodeRecords.back();
    static_cast<NuvroEngine::Object*>(transform)->m_CachedPtr = &s_NodeRecords.back();
    node.transform = transform;
    node.parent = parent;
    node.position = position;
    node.components.push_back(transform);
    s_Nodes.push_back(node);
    return index;
}

// Unlike the objects of NewNode, the component is made with New. The node must already exist. The
// returned raw pointer stays usable because s_Keep holds a reference.
template<typename T>
T* AddComponent(int node)
{
    Ref<T> component = ScriptRuntime::New<T>();
    component->m_CachedPtr = &s_NodeRecords[static_cast<size_t>(node)];
    T* raw = component.Get();
    s_Keep.push_back(Ref<ScriptRuntime::Object>(raw));
    s_Nodes[static_cast<size_t>(node)].components.push_back(raw);
    return raw;
}

// What the six benchmarks share, built once by Get() so that both sides of a pair work on the same
// data.
struct Bench
{
    Raycaster* raycaster = nullptr;
    Ref<NuvroEngine::UI::EventSystem> system;
    Ref<NuvroEngine::UI::EventSystem::ResultList> results;
    Ref<NuvroEngine::UI::PointerEventData> pointer;
    // A copy of the raycaster's hits in the same order, so std::sort starts from the same
    // arrangement.
    std::vector<RaycastResult> plainHits;
    ClickHandler* handler = nullptr;
    Ref<NuvroEngine::GameObject> leaf;
    NuvroEngine::UI::Selectable* origin = nullptr;
    std::vector<NuvroEngine::Vector3> positions;
};

// Builds everything on the first call and returns the same Bench afterwards; it is never freed.
// The internal calls are registered before any object is made, so whatever reaches for them during
// the setup finds them in place.
Bench& Get()
{
    static Bench* bench = [] {
        ScriptRuntime::InitializeDomain("UI event benchmark");
        ScriptRuntime::AddInternalCall("NuvroEngine.Component::get_gameObject()", &ComponentGameObject);
        ScriptRuntime::AddInternalCall("NuvroEngine.Component::get_transform()", &ComponentTransform);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::get_transform()", &GameObjectTransform);
        ScriptRuntime::AddInternalCall("NuvroEngine.Transform::GetParent()", &TransformParent);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::get_activeInHierarchy()", &Yes);
        ScriptRuntime::AddInternalCall("NuvroEngine.Behaviour::get_isActiveAndEnabled()", &Yes);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_GetStructureChangeCount()", &StructureChangeCount);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
                                       &Components);
        ScriptRuntime::AddInternalCall("NuvroEngine.Transform::get_rotation_Injected(NuvroEngine.Quaternion&)", &Rotation);
        ScriptRuntime::AddInternalCall("NuvroEngine.Transform::TransformPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", &TransformPoint);
        ScriptRuntime::AddInternalCall("NuvroEngine.RectTransform::get_rect_Injected(NuvroEngine.Rect&)", &RectOf);
        auto* made = new Bench;

        s_Keep.push_back(Ref<ScriptRuntime::Object>(ScriptRuntime::New<Raycaster>().Get()));
        made->raycaster = static_cast<Raycaster*>(s_Keep.back().Get());
        // The raycaster belongs to no node. Its pointer is non-null but leads to a char, not to a
        // record, so NodeOf must not be used on it.
        made->raycaster->m_CachedPtr = Native();
        // RaycastAll receives only the pointer data and the result list, so the raycaster has to
        // be found through the registry.
        NuvroEngine::UI::RaycasterRegistry::AddRaycaster(Ref<NuvroEngine::UI::BaseRaycaster>(made->raycaster));
        // A fixed seed gives the same hits and positions on every run; the unsigned arithmetic
        // below wraps by definition.
        uint32_t seed = 2024;
        for (int i = 0; i < 1000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            RaycastResult hit{};
            hit.module = Ref<NuvroEngine::UI::BaseRaycaster>(made->raycaster);
            // Depths run from 0 to 7, so among 1,000 hits at least 125 share one depth and the
            // comparison has to go on to distance. Distances run from 0 to 999 and can repeat too;
            // the index, different for each hit, settles what is left.
            hit.depth = static_cast<int32_t>((seed >> 8) % 8);
            hit.distance = static_cast<float>((seed >> 12) % 1000);
            hit.index = static_cast<float>(i);
            made->raycaster->hits.push_back(hit);
        }
        made->plainHits = made->raycaster->hits;
        made->system = ScriptRuntime::New<NuvroEngine::UI::EventSystem>();
        made->results = ScriptRuntime::New<NuvroEngine::UI::EventSystem::ResultList>();
        made->pointer = ScriptRuntime::New<NuvroEngine::UI::PointerEventData>(made->system);

        // These become nodes 0, 1 and 2. Only the top one gets the handler, so a click sent to the
        // leaf finds nothing there or on the middle node.
        const int top = NewNode(-1, NuvroEngine::Vector3{0, 0, 0}, false);
        const int middle = NewNode(top, NuvroEngine::Vector3{0, 0, 0}, false);
        const int leaf = NewNode(middle, NuvroEngine::Vector3{0, 0, 0}, false);
        made->handler = AddComponent<ClickHandler>(top);
        made->leaf = Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(s_Nodes[static_cast<size_t>(leaf)].gameObject));

        // Control 0 sits at the origin and does the searching; the other 1,000 are its candidates,
        // and their positions go to the bare loop as well.
        for (int i = 0; i < 1001; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // Each coordinate falls between -1000 and 999: a remainder of 1250 gives 250. The draw
            // for control 0 is discarded.
            const NuvroEngine::Vector3 position{static_cast<float>((seed >> 8) % 2000) - 1000.0f, static_cast<float>((seed >> 18) % 2000) - 1000.0f, 0};
            const int node = NewNode(-1, i == 0 ? NuvroEngine::Vector3{0, 0, 0} : position, true);
            NuvroEngine::UI::Selectable* control = AddComponent<NuvroEngine::UI::Selectable>(node);
            // FindRightNeighbour takes no candidates as arguments, so each control, the searching
            // one included, is entered in the shared list here.
            NuvroEngine::UI::Selectable::ActiveSelectables()->Add(Ref<NuvroEngine::UI::Selectable>(control));
            if (i == 0)
                made->origin = control;
            else
                made->positions.push_back(position);
        }
        return made;
    }();
    return *bench;
}

// A pass covers Raycast's copying of the 1,000 hits into the list as well as their ordering.
void BM_UIRaycastOrder(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        bench.system->RaycastAll(bench.pointer, bench.results);
        benchmark::DoNotOptimize(bench.results->Count());
    }
}

void BM_StdSortByDistance(benchmark::State& state)
{
    Bench& bench = Get();
    std::vector<RaycastResult> hits;
    for (auto _ : state)
    {
        // Restores the unsorted order; without it, every pass after the first would sort sorted
        // data. The copy is timed, as the raycaster's is on the other side.
        hits = bench.plainHits;
        std::sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.distance < b.distance; });
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_UIExecuteHierarchy(benchmark::State& state)
{
    Bench& bench = Get();
    // Converted once, outside the timing, so that the loop measures the deliveries alone.
    Ref<NuvroEngine::UI::BaseEventData> data(bench.pointer.Get());
    for (auto _ : state)
    {
        // One iteration is a batch of 10,000 deliveries, the same batch as in
        // BM_DirectVirtualCalls, so the two times compare directly.
        for (int i = 0; i < 10000; ++i)
            NuvroEngine::UI::EventExecution::ExecuteHierarchy<NuvroEngine::UI::IPointerClickHandler>(bench.leaf, data,
                                                                                                 NuvroEngine::UI::EventExecution::pointerClickHandler());
        benchmark::DoNotOptimize(bench.handler->clicks);
    }
}

void BM_DirectVirtualCalls(benchmark::State& state)
{
    Bench& bench = Get();
    NuvroEngine::UI::IPointerClickHandler* handler = bench.handler;
    // Hides from the compiler where the pointer came from, so it cannot resolve the call to
    // ClickHandler and skip the virtual dispatch.
    benchmark::DoNotOptimize(handler);
    for (auto _ : state)
    {
        for (int i = 0; i < 10000; ++i)
        {
            handler->OnPointerClick(bench.pointer);
            // Forces the counter out to memory after each call; otherwise the 10,000 increments
            // could be merged into a single addition.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(bench.handler->clicks);
    }
}

void BM_UIFindNeighbour(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.origin->FindRightNeighbour().Get());
}

void BM_BareDotLoop(benchmark::State& state)
{
    Bench& bench = Get();
    for (auto _ : state)
    {
        // Lower than any score that can arise, so the first control to the right is taken. With
        // none to the right, best stays -1.
        float bestScore = -1e30f;
        int best = -1;
        for (size_t i = 0; i < bench.positions.size(); ++i)
        {
            // From the middle of the origin's right edge, (5, 0), to the candidate's centre. The
            // search direction is (1, 0), so the dot product is just v.x.
            const NuvroEngine::Vector3 v{bench.positions[i].x - 5.0f, bench.positions[i].y, 0};
            const float dot = v.x;
            if (dot <= 0)
                continue;
            // Dividing by the squared length favours near and well-aligned controls: a position of
            // (25, 0) scores 20 / 400 = 0.05, while (105, 50) scores 100 / 12500 = 0.008. The
            // divisor cannot be zero, since v.x is positive here. On equal scores the earlier
            // control stays.
            const float score = dot / (v.x * v.x + v.y * v.y);
            if (score > bestScore)
            {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
} // namespace UIEventBench

// The bodies are empty because hits and clicks are plain C++ members, with no script fields to
// register.
NUVRO_SCRIPT_CLASS(UIEventBench::Raycaster, NuvroEngine::UI::BaseRaycaster, "Benchmarks.dll", "Benchmarks", "UIBenchRaycaster")
{
}
NUVRO_SCRIPT_CLASS(UIEventBench::ClickHandler, NuvroEngine::UI::UIBehaviour, "Benchmarks.dll", "Benchmarks", "UIBenchClickHandler")
{
}

int main(int argc, char** argv)
{
    // Sets up the domain and the scene before any round starts; otherwise the first benchmark to
    // call Get() would do it.
    UIEventBench::Get();
    RegisterAlternatingRounds({
        {"BM_UIRaycastOrder", &UIEventBench::BM_UIRaycastOrder},
        {"BM_StdSortByDistance", &UIEventBench::BM_StdSortByDistance},
        {"BM_UIExecuteHierarchy", &UIEventBench::BM_UIExecuteHierarchy},
        {"BM_DirectVirtualCalls", &UIEventBench::BM_DirectVirtualCalls},
        {"BM_UIFindNeighbour", &UIEventBench::BM_UIFindNeighbour},
        {"BM_BareDotLoop", &UIEventBench::BM_BareDotLoop},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nUI event system beside the plain loop (time per pass; ratio = UI / plain)\n");
        // The names must match those registered above. The UI side goes first, as the heading's
        // ratio is UI over plain.
        reporter.PrintPair("BM_UIRaycastOrder", "BM_StdSortByDistance");
        reporter.PrintPair("BM_UIExecuteHierarchy", "BM_DirectVirtualCalls");
        reporter.PrintPair("BM_UIFindNeighbour", "BM_BareDotLoop");
    });
}
