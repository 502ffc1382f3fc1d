/*
 * Keeps one row of message handlers for each class, indexed by runtime type index, and calls the
 * right handler for an object and a message. The order of use is `Initialize`, then registrations,
 * then `Build`, which copies inherited handlers down and condenses the rows into a bit matrix. The
 * class-level queries read that matrix, while `Dispatch` and `WillHandle` read the rows
 * themselves.
 */
#include "Runtime/BaseClasses/MessageDispatchTable.h"

#include <algorithm>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

MessageDispatchTable& GetMessageDispatchTable()
{
    static MessageDispatchTable s_Table;
    return s_Table;
}

// Has to come before handlers are registered, since `RegisterHandler` refuses a message whose
// index is still negative.
void MessageDispatchTable::Initialize(const TypeRecord* rootType)
{
    m_RootType = rootType;
    EngineMessage::AssignIndices();
}

const EngineMessage* MessageDispatchTable::GetMessage(int32_t messageIndex)
{
    const dynamic_array<EngineMessage*>& list = GetEngineMessageList();
    return messageIndex >= 0 && size_t(messageIndex) < list.size() ? list[size_t(messageIndex)] : nullptr;
}

// Sizes the table for the root's whole range at once, so that later registrations seldom need to
// grow it. For example, a root at index 0 with a descendant count of 10 and a type at index 3 need
// max(4, 10) = 10 rows. Use the returned reference before the next call, which may resize
// `m_Rows`.
MessageDispatchTable::Row& MessageDispatchTable::RowForType(const TypeRecord* type)
{
    size_t needed = type->runtimeTypeIndex + 1;
    if (m_RootType != nullptr)
        needed = std::max<size_t>(needed, m_RootType->runtimeTypeIndex + m_RootType->descendantCount);
    if (m_Rows.size() < needed)
        m_Rows.resize(needed);
    return m_Rows[type->runtimeTypeIndex];
}

void MessageDispatchTable::RegisterHandler(const TypeRecord* type, const EngineMessage& message, MessageHandler handler, const TypeRecord* parameterType)
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxRuntimeTypeCount || message.messageIndex < 0)
    {
        ErrorString(FormatString("Cannot register a handler of the message %s: its class has no type index or the message has no index yet.", message.name).c_str());
        return;
    }
    SetClassHandler(RowForType(type), message.messageIndex, handler, parameterType);
}

// Both arrays grow together, so an index valid in `handlers` is valid in `handlerParameterTypes`
// too. Registering the same message again for a class replaces the earlier handler.
void MessageDispatchTable::SetClassHandler(Row& row, int32_t messageIndex, MessageHandler handler, const TypeRecord* parameterType)
{
    if (row.handlers.size() < size_t(messageIndex) + 1)
    {
        row.handlers.resize(size_t(messageIndex) + 1, nullptr);
        row.handlerParameterTypes.resize(size_t(messageIndex) + 1, nullptr);
    }
    row.handlers[size_t(messageIndex)] = handler;
    row.handlerParameterTypes[size_t(messageIndex)] = parameterType;
}

void MessageDispatchTable::RegisterScriptHandlers(const TypeRecord* type, MessageHandler scriptHandler, ScriptCanHandleMessage scriptCanHandle)
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
        return;
    Row& row = RowForType(type);
    row.scriptHandler = scriptHandler;
    row.scriptCanHandle = scriptCanHandle;
}

// Rows may be merged in any order: whether or not an ancestor has been merged already, the walk
// goes from nearest to farthest and fills only empty slots. Copied handlers look like the class's
// own afterwards, so a later `Build` without `Clear` does not replace them.
void MessageDispatchTable::Build()
{
    // A class handles what its ancestors handle unless it registered its own handler;
    // the nearest ancestor wins.
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const TypeRecord* type = GetTypeByRuntimeIndex(uint32_t(i));
        if (type == nullptr)
            continue;
        Row& row = m_Rows[i];
        for (const TypeRecord* ancestor = type->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            // An ancestor beyond the rows has registered nothing, but those above it still may
            // have.
            if (ancestor->runtimeTypeIndex >= m_Rows.size())
                continue;
            const Row& source = m_Rows[ancestor->runtimeTypeIndex];
            if (row.handlers.size() < source.handlers.size())
            {
                row.handlers.resize(source.handlers.size(), nullptr);
                row.handlerParameterTypes.resize(source.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < source.handlers.size(); ++m)
            {
                if (row.handlers[m] == nullptr && source.handlers[m] != nullptr)
                {
                    row.handlers[m] = source.handlers[m];
                    row.handlerParameterTypes[m] = source.handlerParameterTypes[m];
                }
            }
            // The two script pointers move as a pair, so the query always belongs to the same
            // registration as the handler.
            if (row.scriptHandler == nullptr && source.scriptHandler != nullptr)
            {
                row.scriptHandler = source.scriptHandler;
                row.scriptCanHandle = source.scriptCanHandle;
            }
        }
    }

    const dynamic_array<EngineMessage*>& messages = GetEngineMessageList();
    m_ClassCount = uint32_t(m_Rows.size());
    m_MessageCount = uint32_t(messages.size());
    // Rounds up to whole words and clears earlier results: 5 classes and 7 messages take 35 bits,
    // giving (35 + 31) / 32 = 2 words.
    m_HandledBits.assign((size_t(m_ClassCount) * m_MessageCount + 31) / 32, 0);
    for (uint32_t t = 0; t < m_ClassCount; ++t)
    {
        const Row& row = m_Rows[t];
        for (uint32_t m = 0; m < m_MessageCount; ++m)
        {
            const EngineMessage* message = messages[m];
            const int32_t index = message->messageIndex;
            const bool hasNative = index >= 0 && size_t(index) < row.handlers.size() && row.handlers[size_t(index)] != nullptr;
            bool handles = false;
            if (hasNative)
            {
                const TypeRecord* registered = row.handlerParameterTypes[size_t(index)];
                handles = true;
                // A handler registered without a parameter type skips this check.
                if (registered != nullptr && registered != message->parameterType)
                {
                    ErrorString(FormatString("The message: %s in the class with type index: %d uses a parameter type that is different from the message's parameter type: %s != %s.",
                                             message->name, int(t), registered->className,
                                             message->parameterType != nullptr ? message->parameterType->className : "null")
                                    .c_str());
                    handles = false;
                }
            }
            else if (row.scriptHandler != nullptr && (message->options & EngineMessage::kSendToScripts))
                handles = true;
            if (handles && index >= 0)
            {
                // The bits of one message lie next to each other, one for each class. With 5
                // classes, class 2 and message 3 give bit 2 + 3 * 5 = 17. `ClassHandlesMessage`
                // and `AnyClassHandlesMessage` depend on this same formula.
                const size_t bit = t + size_t(index) * m_ClassCount;
                m_HandledBits[bit / 32] |= 1u << (bit % 32);
            }
        }
    }
}

// Zeroing the counts makes both class-level queries answer false until the next `Build`, so they
// never index the emptied bits.
void MessageDispatchTable::Clear()
{
    m_RootType = nullptr;
    m_Rows.clear();
    m_HandledBits.clear();
    m_ClassCount = 0;
    m_MessageCount = 0;
}

bool MessageDispatchTable::ClassHandlesMessage(uint32_t typeIndex, int32_t messageIndex) const
{
    if (typeIndex >= m_ClassCount || messageIndex < 0 || uint32_t(messageIndex) >= m_MessageCount)
        return false;
    const size_t bit = typeIndex + size_t(messageIndex) * m_ClassCount;
    return (m_HandledBits[bit / 32] >> (bit % 32)) & 1u;
}

// Tests whole words instead of one class at a time. With 40 classes, message 1 owns bits 40 to 79:
// word 1 is masked to its bits 8 to 31 and word 2 to its bits 0 to 15.
bool MessageDispatchTable::AnyClassHandlesMessage(int32_t messageIndex) const
{
    if (m_ClassCount == 0 || messageIndex < 0 || uint32_t(messageIndex) >= m_MessageCount)
        return false;
    // The message's bits run from `first` up to `end`, across words shared with the rows of
    // its neighbours at both ends.
    const size_t first = size_t(messageIndex) * m_ClassCount;
    const size_t end = first + m_ClassCount;
    // `end` is exclusive, so the last word is found from `end - 1`; an `end` of 64 belongs to word
    // 1, not word 2. The check for zero classes above keeps the range from being empty.
    const size_t lastWord = (end - 1) / 32;
    for (size_t word = first / 32; word <= lastWord; ++word)
    {
        uint32_t bits = m_HandledBits[word];
        if (word == first / 32)
            bits &= ~0u << (first % 32);
        // When `end` is a multiple of 32 the last word is used in full, and the mask would need a
        // shift by 32, which is undefined for a 32-bit value.
        if (word == lastWord && end % 32 != 0)
            bits &= ~0u >> (32 - end % 32);
        if (bits != 0)
            return true;
    }
    return false;
}

// A native handler takes precedence and the script handler is only the fallback. Neither the
// message's script option nor `scriptCanHandle` is consulted here; `WillHandle` is the place that
// tests them.
void MessageDispatchTable::Dispatch(uint32_t typeIndex, Object* receiver, int32_t messageIndex, const void* data) const
{
    if (typeIndex >= m_Rows.size() || messageIndex < 0)
        return;
    const Row& row = m_Rows[typeIndex];
    if (size_t(messageIndex) < row.handlers.size() && row.handlers[size_t(messageIndex)] != nullptr)
        row.handlers[size_t(messageIndex)](receiver, messageIndex, data);
    else if (row.scriptHandler != nullptr)
        row.scriptHandler(receiver, messageIndex, data);
}

// Answers for one receiver, where the bit matrix answers for its class: the bit is set once a
// script handler exists for a script message, but here `scriptCanHandle` decides for the given
// object, and without that query the answer is false.
bool MessageDispatchTable::WillHandle(Object* receiver, uint32_t typeIndex, const EngineMessage& message) const
{
    if (typeIndex >= m_Rows.size() || message.messageIndex < 0)
        return false;
    const Row& row = m_Rows[typeIndex];
    const size_t index = size_t(message.messageIndex);
    if (index < row.handlers.size() && row.handlers[index] != nullptr)
        return true;
    if (row.scriptHandler != nullptr && (message.options & EngineMessage::kSendToScripts) && row.scriptCanHandle != nullptr)
        return row.scriptCanHandle(receiver, message.messageIndex);
    return false;
}
