#pragma once
// The message dispatch table: for every (run-time type index, message index) one bit
// saying whether the class handles the message, and per class the function to call.
// Classes register native handlers from their type initialise callbacks; script
// behaviours receive the messages through one generic script handler per class.
// Build() runs once all handlers are registered; later registrations are called by
// Dispatch but not reflected in the bits.

#include <cstdint>
#include <vector>

class Object;
class EngineMessage;
struct TypeRecord;

typedef void (*MessageHandler)(Object* receiver, int32_t messageIndex, const void* data);
typedef bool (*ScriptCanHandleMessage)(Object* receiver, int32_t messageIndex);

class MessageDispatchTable
{
public:
    struct Row
    {
        std::vector<MessageHandler> handlers;
        std::vector<const TypeRecord*> handlerParameterTypes;
        MessageHandler scriptHandler = nullptr;
        ScriptCanHandleMessage scriptCanHandle = nullptr;
    };

    void Initialize(const TypeRecord* rootType);
    void RegisterHandler(const TypeRecord* type, const EngineMessage& message, MessageHandler handler, const TypeRecord* parameterType);
    void SetClassHandler(Row& row, int32_t messageIndex, MessageHandler handler, const TypeRecord* parameterType);
    void RegisterScriptHandlers(const TypeRecord* type, MessageHandler scriptHandler, ScriptCanHandleMessage scriptCanHandle);
    void Build();
    void Clear();

    bool ClassHandlesMessage(uint32_t typeIndex, int32_t messageIndex) const;
    // Whether ClassHandlesMessage holds for any type index: the message's row of bits read a
    // word at a time.
    bool AnyClassHandlesMessage(int32_t messageIndex) const;
    void Dispatch(uint32_t typeIndex, Object* receiver, int32_t messageIndex, const void* data) const;
    bool WillHandle(Object* receiver, uint32_t typeIndex, const EngineMessage& message) const;

    static const EngineMessage* GetMessage(int32_t messageIndex);
    uint32_t GetClassCount() const { return m_ClassCount; }
    uint32_t GetMessageCount() const { return m_MessageCount; }
    const Row* GetRow(uint32_t typeIndex) const { return typeIndex < m_Rows.size() ? &m_Rows[typeIndex] : nullptr; }

private:
    Row& RowForType(const TypeRecord* type);

    const TypeRecord* m_RootType = nullptr;
    std::vector<Row> m_Rows;
    uint32_t m_ClassCount = 0;
    uint32_t m_MessageCount = 0;
    std::vector<uint32_t> m_HandledBits;
};

MessageDispatchTable& GetMessageDispatchTable();
