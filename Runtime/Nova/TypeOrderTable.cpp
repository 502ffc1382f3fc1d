/*
 * Keeps a load queue and an execution order for each native type in one heap-allocated table,
 * indexed by run-time type index. The table is made on first use if Initialize has not run, and is
 * freed at static clean-up. Order queries for an object first ask whether it hosts a script, and
 * go to the table only if it does not.
 */
#include "Runtime/Nova/TypeOrderTable.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct TypeOrder
{
    int32_t loadQueue;
    int32_t executionOrder;
};

// Main thread: made at engine start, read and written during loading set-up.
dynamic_array<TypeOrder>* s_Table = nullptr;

// Every access passes through here, which makes calls after Cleanup valid: the table is made anew,
// without the orders set before.
dynamic_array<TypeOrder>& Table()
{
    if (s_Table == nullptr)
        TypeOrderTable::Initialize();
    return *s_Table;
}

void CleanupTable(void*)
{
    TypeOrderTable::Cleanup();
}
StaticInitRegistration s_TableCleanup(nullptr, &CleanupTable, 0);

// The entry lies inside the table's storage, so the pointer holds only until the table grows or is
// remade.
const TypeOrder* EntryOf(const TypeRecord* type)
{
    if (type == nullptr || type->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
        return nullptr;
    const dynamic_array<TypeOrder>& table = Table();
    return type->runtimeTypeIndex < table.size() ? &table[type->runtimeTypeIndex] : nullptr;
}

int32_t OrderOfObject(const Object* object, const TypeRecord* type)
{
    if (object == nullptr)
        return 0;
    // A host never falls back to its type's order, even when its script gives 0.
    if (const IManagedObjectHost* host = dynamic_cast<const IManagedObjectHost*>(object))
        return host->GetManagedReference().GetExecutionOrder();
    return TypeOrderTable::GetExecutionOrder(type);
}
} // namespace

namespace TypeOrderTable
{
void Initialize()
{
    // Calling this again starts over and loses all orders set so far.
    delete s_Table;
    // Without a registry the table starts empty and grows in SetTypeOrder.
    const uint32_t count = GetTypeRegistry() != nullptr ? GetTypeRegistry()->GetTypeCount() : 0;
    s_Table = new dynamic_array<TypeOrder>(kMemBaseObject);
    s_Table->resize_initialized(count, TypeOrder{kNoLoadQueue, 0});
}

void Cleanup()
{
    delete s_Table;
    s_Table = nullptr;
}

void SetTypeOrder(const TypeRecord* type, int32_t loadQueue, int32_t executionOrder)
{
    if (type == nullptr || type->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
        return;
    dynamic_array<TypeOrder>& table = Table();
    // With 10 entries and index 12 the size becomes 13; entries 10 and 11 then read as queue 0,
    // not kNoLoadQueue.
    if (type->runtimeTypeIndex >= table.size())
        table.resize_initialized(type->runtimeTypeIndex + 1, TypeOrder{0, 0});
    table[type->runtimeTypeIndex] = TypeOrder{loadQueue, executionOrder};
}

int32_t GetLoadQueue(const TypeRecord* type)
{
    const TypeOrder* entry = EntryOf(type);
    return entry != nullptr ? entry->loadQueue : kNoLoadQueue;
}

int32_t GetExecutionOrder(const TypeRecord* type)
{
    const TypeOrder* entry = EntryOf(type);
    return entry != nullptr ? entry->executionOrder : 0;
}
} // namespace TypeOrderTable

int32_t GetExecutionOrderOfObject(int32_t instanceID)
{
    const Object* object = PPtr<Object>::Dereference(instanceID);
    return OrderOfObject(object, object != nullptr ? object->GetType() : nullptr);
}

int32_t GetExecutionOrderOfObject(int32_t instanceID, const TypeRecord* type)
{
    return OrderOfObject(PPtr<Object>::Dereference(instanceID), type);
}

bool CompareExecutionOrder(int32_t a, int32_t b)
{
    // Strictly less, as sorting requires: equal orders give false both ways.
    return GetExecutionOrderOfObject(a) < GetExecutionOrderOfObject(b);
}
