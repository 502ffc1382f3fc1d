// Cloning an island of 1,000 objects (250 game objects, each with a transform and two
// components, one of them referring to its parent's transform) with CloneObject,
// beside a plain deep copy of the same data: the records of the 1,000 objects copied
// into freshly allocated C++ objects, with the parent and reference pointers fixed up
// through a std::unordered_map from old to new.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Builds the same tree of 250 nodes twice, once from engine objects and once from plain structs,
// and times a deep copy of each. In both, node i hangs from node (i - 1) / 4 and its two links
// refer to its parent, so the two copies have the same references to redirect. An island lives in
// a file-level variable for one run and is destroyed at its end. The functions after the
// benchmarks are hooks for the program's main: registration comes before the type indices are
// assigned, initialization after that, and cleanup once the runs are over.
constexpr int kGameObjectCount = 250;
// Nodes 1 to 4 hang from node 0 and nodes 5 to 20 from those. Node 249 is reached through 62, 15,
// 3 and 0, so the tree is five levels deep.
constexpr int kBranching = 4;

// A component whose reference is held as an instance ID, not as a pointer. WriteToStream and
// ReadFromStream must handle the base, value and target in the same order, because the stream is
// read back by position.
class BenchmarkLink : public Behaviour
{
public:
    BenchmarkLink(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void WriteToStream(StreamWriteTransfer& transfer) override
    {
        Behaviour::WriteToStream(transfer);
        transfer.Write<int32_t>(value);
        pptr_detail::TransferStreamWrite(target, transfer);
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        Behaviour::ReadFromStream(transfer);
        value = transfer.Read<int32_t>();
        target = pptr_detail::TransferStreamRead(transfer);
    }
    // Hands the ID to the transfer by reference, which is how a pass over an object's references
    // gets to see this link.
    void RemapReferences(RemapTransfer& transfer) override { transfer.TransferPPtr(target, "m_Target", 0); }
    int32_t value = 0;
    int32_t target = 0;
};

GameObject* s_Island = nullptr;

// Assembles one node: the transform goes in first, since later children find their parent through
// QueryComponent, and activation comes last, when the parent is set and both links are attached.
// Node 3 gets link values 6 and 7; the root's links keep target 0.
GameObject* MakeGameObject(int index, GameObject* parent)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->SetName(("node" + std::to_string(index)).c_str());
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    transform->SetSerializedLocalPose(Vector3f(float(index), 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    gameObject->InsertComponentFirst(transform);
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (parent != nullptr)
        transform->SetParent(parent->QueryComponent<Transform>(), Transform::kLocalPositionStays);
    for (int i = 0; i < 2; ++i)
    {
        BenchmarkLink* link = NewObject<BenchmarkLink>();
        link->value = index * 2 + i;
        link->target = parent != nullptr ? parent->QueryComponent<Transform>()->GetInstanceID() : 0;
        gameObject->AppendComponent(link);
    }
    gameObject->Activate();
    return gameObject;
}

// Destroys the children before the node itself, last child first. The loop reads the child count
// again on each pass, so it relies on a destroyed child leaving its parent's list.
void DestroyTree(GameObject* gameObject)
{
    Transform* transform = gameObject->QueryComponent<Transform>();
    while (transform->GetChildCount() != 0)
        DestroyTree(transform->GetChild(static_cast<int>(transform->GetChildCount()) - 1)->GetGameObject());
    // The notice and the deactivation come while the components are still attached.
    gameObject->WillDestroyGameObject();
    gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    // The test compares i before decrementing it, so three components are visited as 2, 1, 0 and
    // the unsigned index never wraps inside the body. Going backwards keeps the remaining indices
    // valid if a destroyed component drops out of the list.
    for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
        Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
    Object::DestroyPersistentAware(gameObject);
}

// The plain side: the same records as ordinary C++ objects.
struct PlainNode
{
    std::string name;
    uint32_t layer = 0;
    uint16_t tag = 0;
    bool active = true;
    float localTRS[10] = {};
    // Neither parent nor children own anything; the nodes belong to the vector of unique_ptr that
    // holds the island or its copy.
    PlainNode* parent = nullptr;
    std::vector<PlainNode*> children;
    struct Link
    {
        uint8_t enabled = 1;
        int32_t value = 0;
        const PlainNode* target = nullptr;
    } links[2];
};

// Each node has its own allocation, so the raw pointers between nodes stay valid while this vector
// grows.
std::vector<std::unique_ptr<PlainNode>> s_PlainIsland;

void BuildPlainIsland()
{
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        auto node = std::make_unique<PlainNode>();
        node->name = "node" + std::to_string(i);
        node->localTRS[0] = float(i);
        if (i > 0)
        {
            // (i - 1) / 4 is smaller than i for every i above 0, so the parent has already been
            // built.
            node->parent = s_PlainIsland[(i - 1) / kBranching].get();
            node->parent->children.push_back(node.get());
        }
        for (int k = 0; k < 2; ++k)
            node->links[k] = PlainNode::Link{1, i * 2 + k, node->parent};
        s_PlainIsland.push_back(std::move(node));
    }
}

// The list of nodes is needed only to find parents while building. The root alone is kept, as
// DestroyTree reaches the rest through the transforms.
void BuildIsland()
{
    std::vector<GameObject*> nodes;
    for (int i = 0; i < kGameObjectCount; ++i)
        nodes.push_back(MakeGameObject(i, i > 0 ? nodes[(i - 1) / kBranching] : nullptr));
    s_Island = nodes.front();
}

// Built and destroyed around each run so that the collection runs see none of it.
void CloneIslandEngine(benchmark::State& state)
{
    BuildIsland();
    for (auto _ : state)
    {
        Object* clone = CloneObject(*s_Island);
        benchmark::DoNotOptimize(clone);
        // Destroying the clone is kept off the clock, so the figure covers CloneObject alone.
        state.PauseTiming();
        DestroyTree(static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    // 250 nodes times four objects each (game object, transform, two links) makes 1,000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * 4);
    DestroyTree(s_Island);
    s_Island = nullptr;
}

void CloneIslandPlainCopy(benchmark::State& state)
{
    BuildPlainIsland();
    for (auto _ : state)
    {
        // The map is built inside the timed part and also freed there, since it goes out of scope
        // after timing resumes. Only the copied nodes are destroyed while the clock is paused.
        std::unordered_map<const PlainNode*, PlainNode*> cloneOf;
        std::vector<std::unique_ptr<PlainNode>> copy;
        copy.reserve(s_PlainIsland.size());
        for (const auto& node : s_PlainIsland)
        {
            // The copy constructor duplicates the name and the child list, but the parent, child
            // and target pointers still lead to the original nodes.
            copy.push_back(std::make_unique<PlainNode>(*node));
            cloneOf.emplace(node.get(), copy.back().get());
        }
        // Redirecting needs a second pass: node 0 lists nodes 1 to 4 as children, and their copies
        // do not exist yet when node 0 is copied. Every pointer stays within the island, so
        // operator[] finds an entry each time and inserts none.
        for (auto& node : copy)
        {
            if (node->parent != nullptr)
                node->parent = cloneOf[node->parent];
            for (PlainNode*& child : node->children)
                child = cloneOf[child];
            for (PlainNode::Link& link : node->links)
                if (link.target != nullptr)
                    link.target = cloneOf[link.target];
        }
        copy.front()->name += "(Clone)";
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * 4);
    // The library may enter this function several times while it settles the iteration count, and
    // BuildPlainIsland appends, so the vector has to be empty again for the next entry.
    s_PlainIsland.clear();
}

BENCHMARK(CloneIslandEngine);
BENCHMARK(CloneIslandPlainCopy);
} // namespace

void RegisterCloneIslandClasses()
{
    RegisterTransformClasses();
    RegisterObjectClass({&BenchmarkLink::s_Type, Behaviour::GetTypeStatic(), "BenchmarkLink", "", "Core", 90102, sizeof(BenchmarkLink),
                         &ProduceObjectOfType<BenchmarkLink>});
}

// After the type registry numbered the types.
void InitializeCloneIslandClasses()
{
    TransformChangeDispatch::InitializeClass();
    TransformHierarchyChangeDispatch::InitializeClass();
    // The table is initialized before the type callbacks run and built after them, so that
    // handlers registered by a callback are part of the finished table.
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.Initialize(Object::GetTypeStatic());
    GetTypeRegistry()->CallInitializeCallbacks();
    table.Build();
}

// Undoes the initialization in reverse: type callbacks, message table, then the two dispatch
// classes, the last one initialized going first.
void CleanupCloneIslandClasses()
{
    GetTypeRegistry()->CallCleanupCallbacks();
    GetMessageDispatchTable().Clear();
    UnregisterTransformMessages();
    TransformHierarchyChangeDispatch::CleanupClass();
    TransformChangeDispatch::CleanupClass();
}

void PrintCloneIslandPair(const PairReporter& reporter)
{
    reporter.PrintPair("CloneIslandEngine", "CloneIslandPlainCopy");
}
