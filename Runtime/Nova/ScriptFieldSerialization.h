#pragma once
// Serialization of the fields of script instances. Once per script class and per
// transfer visitor, the class's serialized fields are compiled into a flat list of
// ops, each carrying a description of its field and the visitor's handler for the
// field's type; the lists are kept in the class's method cache and replayed on every
// transfer, so no reflection runs while data moves.
//
// Op list layout: a class's list starts with its OnBeforeSerialize op (when it has
// one), then the ops of its base classes' fields (most basic class first), then its own
// fields, then its OnAfterDeserialize op. The op of a nested serializable class, or of
// an array of them, is followed directly by the ops of that class ("nested op count").
//
// Each transfer kind has one handler table: 32 rows of per-type handlers in a fixed
// order, the engine-object row that serves every NuvroEngine.Object class, and the
// handlers of callbacks, array fields, nested classes and arrays of nested classes.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NovaScriptCache;
struct ScriptFieldOpData;
struct ScriptTransferState;

typedef void (*ScriptFieldHandler)(const ScriptFieldOpData& op, ScriptTransferState& state);

// Meta flags the ops hand to the visitors that describe fields.
inline constexpr uint32_t kScriptFieldFixedBufferFlag = 0x8000000;
inline constexpr int kScriptSerializationDepthLimit = 7;
// Visitor options the handlers read.
inline constexpr int kTransferOptionPersistentReferences = 0x1;
inline constexpr int kTransferOptionSkipSerializationCallbacks = 0x80;
inline constexpr int kTransferOptionLoadingThread = 0x800000;

struct ScriptTypeHandlers
{
    ScriptingClassPtr klass = nullptr;
    ScriptFieldHandler value = nullptr;
    ScriptFieldHandler array = nullptr;
    ScriptFieldHandler fixedBuffer = nullptr;
    uint32_t opFlags = 0;
    uint32_t holdsReferences = 0;
};

struct ScriptTransferHandlerTable
{
    dynamic_array<ScriptTypeHandlers> rows;
    ScriptFieldHandler callbackHandler = nullptr;
    ScriptFieldHandler arrayFieldHandler = nullptr;
    ScriptFieldHandler classFieldHandler = nullptr;
    ScriptFieldHandler classArrayHandler = nullptr;
    ScriptTypeHandlers engineObjectRow;
};

// The handler functions of the 32 rows, in row order, as one kind provides them.
struct ScriptRowHandlers
{
    ScriptFieldHandler value;
    ScriptFieldHandler array;
    ScriptFieldHandler fixedBuffer;
};
inline constexpr int kScriptTypeRowCount = 32;

struct OpListKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
};

// The names a field was serialized under before ("FormerlySerializedAsAttribute" on the
// field), kept once for the process: op lists of any script domain may point at them.
struct ScriptFieldFormerNames
{
    const char* const* names = nullptr;
    uint32_t count = 0;
};

struct ScriptFieldOpData
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    const char* typeName = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    uint32_t typeCode = 0;
    int32_t offset = 0;  // counts the 16-byte object header
    uint32_t opFlags = 0;
    ScriptingClassPtr elementClass = nullptr;
    uint32_t elementTypeCode = 0;
    const char* elementClassName = nullptr;
    ScriptFieldHandler elementArrayHandler = nullptr;
    uint32_t nestedOpCount = 0;
    uint8_t isValueType = 0;
    ScriptingMethodPtr callbackMethod = nullptr;
    uint8_t beforeSerialize = 0;
    uint8_t afterDeserialize = 0;
    // Checked reads of a field with former names: the names, and the field's own handler,
    // which the former-name op runs with the names given to the transfer.
    const ScriptFieldFormerNames* formerNames = nullptr;
    ScriptFieldHandler formerNamesTarget = nullptr;
};

struct ScriptFieldOp
{
    ScriptFieldHandler handler = nullptr;
    ScriptFieldOpData data;
};

struct ScriptFieldOpList
{
    ScriptFieldOpList();
    dynamic_array<ScriptFieldOp> ops;
    bool depthWarningIssued = false;
};

inline constexpr int kMaxScriptFieldOpLists = 9;

struct ScriptFieldOpListSet
{
    struct Entry
    {
        OpListKey key;
        ScriptFieldOpList list;
    };
    uint32_t count = 0;
    Entry entries[kMaxScriptFieldOpLists];
};

// What a run reads or writes: a script object, or a struct stored inline in an object
// or array (inlineOffset: the struct's position in the holder, header included).
struct ScriptTransferTarget
{
    uint8_t isObject = 1;
    ScriptingObjectPtr data = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t inlineOffset = -1;

    void* FieldAddress(int32_t fieldOffset) const;
};

struct OpCursor
{
    const ScriptFieldOp* first = nullptr;
    const ScriptFieldOp* next = nullptr;
    const ScriptFieldOp* end = nullptr;
    uint32_t remaining = 0;
    uint32_t total = 0;
};

struct ScriptArrayRef
{
    ScriptingArrayPtr array = nullptr;
    int32_t length = -1;
};

struct ScriptTransferState
{
    ScriptTransferTarget target;
    OpCursor* cursor = nullptr;
    void* visitor = nullptr;
    ScriptArrayRef* arrayRef = nullptr;
};

// How an array-field handler reaches the array behind a field: the field itself for
// arrays, the list's items field (at +16 of the list object) for lists.
struct ScriptArrayFieldAccessor
{
    ScriptingFieldPtr itemsField = nullptr;
    ScriptTransferTarget holder;
    ScriptingClassPtr elementClass = nullptr;
    bool isList = false;
    ScriptingFieldPtr listField = nullptr;
    ScriptTransferTarget owner;
};

// Handler tables by kind; a kind never registered has none.
void SetScriptTransferHandlerTable(int kind, ScriptTransferHandlerTable* table);
ScriptTransferHandlerTable* GetScriptTransferHandlerTable(int kind);
// Frees every registered table (engine shutdown, and each domain start before the
// tables are built anew).
void ReleaseScriptTransferHandlerTables();
// A zeroed table (label "Serialization") for SetScriptTransferHandlerTable to own.
ScriptTransferHandlerTable* NewScriptTransferHandlerTable();

// Builder helpers: empty the rows, then append the 32 rows in their fixed order with the
// kind's handlers (row 32 only while the immediate-mode GUI's style class exists).
void ResetHandlerRows(ScriptTransferHandlerTable& table);
void AddTypeHandlers(ScriptTransferHandlerTable& table, const ScriptTypeHandlers& row);
void AddStandardTypeRows(ScriptTransferHandlerTable& table, const ScriptRowHandlers (&handlers)[kScriptTypeRowCount]);

// Op-list builders of other modules, called in address order after the built-in lists.
typedef void (*ScriptFieldOpListBuilder)(ScriptingClassPtr klass, ScriptFieldOpListSet& set, bool& issued);
bool RegisterOpListBuilder(ScriptFieldOpListBuilder builder);
bool UnregisterOpListBuilder(ScriptFieldOpListBuilder builder);

// Op lists.
void AddScriptFieldOpList(OpListKey key, ScriptingClassPtr klass, ScriptFieldOpListSet& set, bool& issued);
const ScriptFieldOpList* GetScriptFieldOpList(NovaScriptCache* cache, OpListKey key, bool& issued);
ScriptFieldOpListSet* BuildScriptFieldOpListSet(ScriptingClassPtr klass, bool& issued);
void FreeScriptFieldOpListSet(ScriptFieldOpListSet* set);
// The list of one class without cache (for a transfer of an instance whose class has
// none).
void GenerateScriptFieldOps(ScriptingClassPtr klass, OpListKey key, ScriptFieldOpList& list, bool& issued);

// Runs a list, or the n ops at a cursor, on a target.
void RunScriptFieldOps(const ScriptFieldOp* first, uint32_t count, void* visitor, const ScriptTransferTarget& target);
// Transfers every serialized field of a script instance with one visitor of the kind.
void TransferScriptInstance(int kind, void* visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache);

// Services for the handlers of every kind.
ScriptTransferTarget GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptTransferTarget& target, bool store);
void StoreFieldObject(const ScriptTransferTarget& target, int32_t fieldOffset, ScriptingObjectPtr value);
ScriptingObjectPtr GetFieldObject(const ScriptTransferTarget& target, int32_t fieldOffset);
void FillScriptArrayFieldAccessor(ScriptArrayFieldAccessor& accessor, const ScriptTransferTarget& target, ScriptingFieldPtr field);
ScriptArrayRef GetScriptArray(const ScriptArrayFieldAccessor& accessor);
void StoreScriptArray(const ScriptArrayFieldAccessor& accessor, const ScriptArrayRef& ref);
// Makes the ref hold count elements: its own array when the length matches, else a new
// array of the element class.
void SizeScriptArray(ScriptArrayRef& ref, ScriptingClassPtr elementClass, int32_t count);
// Runs an array op's element array handler on the array behind its field (filling the
// accessor); a missing array is (null, -1), or a new empty one when emptyWhenMissing.
// Answers the ref as the handler left it; what is stored back is the kind's.
ScriptArrayRef RunArrayFieldOp(const ScriptFieldOpData& op, ScriptTransferState& state, ScriptArrayFieldAccessor& accessor, bool emptyWhenMissing);
// The script object of a stored engine-object reference with the visitor's options,
// kept only when it is of the field's class: a field never holds an object of another
// class. Instance ID 0 gives null.
ScriptingObjectPtr ScriptObjectForReference(int32_t instanceID, int options, ScriptingClassPtr fieldClass);
// The nested target of a class-field op (a null reference field receives a new
// default-constructed instance, stored).
ScriptTransferTarget MakeNestedFieldTarget(const ScriptFieldOpData& op, const ScriptTransferTarget& target);
// The target of element i of an array of a nested class; a null class element is
// replaced by a new default-constructed instance stored into the array.
ScriptTransferTarget MakeArrayElementTarget(ScriptingArrayPtr array, int32_t index, ScriptingClassPtr elementClass);
// Moves the running cursor past a nested op's ops; answers the first of them.
const ScriptFieldOp* SkipNestedOps(const ScriptFieldOpData& op, ScriptTransferState& state);
// Invokes a callback op's method on the target (an inline struct in place); a script
// exception is logged.
void InvokeSerializationCallback(const ScriptFieldOpData& op, const ScriptTransferTarget& target);
// The checked-read op of a field with former names: hands the names to the transfer for
// the field, then runs the field's own handler.
void ReadCheckedFieldWithFormerNames(const ScriptFieldOpData& op, ScriptTransferState& state);

// Builders of the built-in kinds.
void BuildStreamReadHandlerTable(ScriptTransferHandlerTable& table);
void BuildStreamWriteHandlerTable(ScriptTransferHandlerTable& table);
void BuildTypeTreeHandlerTable(ScriptTransferHandlerTable& table);
void BuildRemapHandlerTable(ScriptTransferHandlerTable& table);
void BuildCheckedReadHandlerTable(ScriptTransferHandlerTable& table);
