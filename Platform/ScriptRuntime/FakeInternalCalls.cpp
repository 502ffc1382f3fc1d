/*
 * Keeps the log of calls made to fakes and turns argument values into the text the log holds. A
 * trampoline builds a record, hands it to Record, and only then raises the null-reference error or
 * runs the handler, so failed calls are logged too. The mutex guards the log, and readers get
 * copies made under it.
 */
#include "Platform/ScriptRuntime/FakeInternalCalls.h"

#include <charconv>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
std::string FakeCallRecord::Text() const
{
    std::string text = name;
    for (const std::string& argument : arguments)
        text += " " + argument;
    return text;
}

std::string FakeArgumentText(const Object* object)
{
    if (object == nullptr)
        return "null";
    Class* klass = GetObjectClass(object);
    if (klass == nullptr)
        return "object";
    // The exact class name is checked before the cast, since only a string object may be read as
    // one.
    std::string name = klass->FullName();
    if (name == "System.String")
        return "\"" + static_cast<const System::String*>(object)->ToUtf8() + "\"";
    return name;
}

std::string FakeArgumentText(double value)
{
    // NaN and infinity are spelled out by hand, so a NaN's sign never reaches the text.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same value. It
    // adds no terminator, so the string must end at result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string FakeFloatArgumentText(float value)
{
    if (std::isnan(value) || std::isinf(value))
        return FakeArgumentText(static_cast<double>(value));
    char buffer[32];
    // The float overload matters: 0.2f gives "0.2", while widened to double it would give
    // "0.20000000298023224".
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string FakeArgumentText(int64_t value)
{
    return std::to_string(value);
}

std::string FakeArgumentText(uint64_t value)
{
    return std::to_string(value);
}

void RaiseEngineNullReference()
{
    RaiseCorlibException("System", "NullReferenceException", "");
}

FakeInternalCalls::FakeInternalCalls() = default;

FakeInternalCalls::~FakeInternalCalls()
{
    // Each reset empties the slots that point at this table. Without it a trampoline would follow
    // a dangling table pointer; with it a late call raises the missing-method error, and the slot
    // can be taken again.
    for (const std::function<void()>& reset : m_Resets)
        reset();
}

FakeInternalCalls::Entry& FakeInternalCalls::NewEntry(const char* name)
{
    m_Entries.push_back(std::make_unique<Entry>());
    m_Entries.back()->name = name;
    return *m_Entries.back();
}

void FakeInternalCalls::Record(FakeCallRecord record)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back(std::move(record));
}

std::vector<FakeCallRecord> FakeInternalCalls::Calls() const
{
    // The lock is held until the returned copy is made, so another thread can't append halfway
    // through.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

std::vector<FakeCallRecord> FakeInternalCalls::CallsOf(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<FakeCallRecord> found;
    for (const FakeCallRecord& call : m_Calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

std::vector<std::string> FakeInternalCalls::CallTexts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> texts;
    for (const FakeCallRecord& call : m_Calls)
        texts.push_back(call.Text());
    return texts;
}

size_t FakeInternalCalls::CountOf(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const FakeCallRecord& call : m_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

void FakeInternalCalls::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}
} // namespace ScriptRuntime
