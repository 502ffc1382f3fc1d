/*
 * Writes animated curve values straight into the fields of a script object. Each curve's attribute
 * path is resolved once against the object's class into a field kind and byte offset, and
 * evaluation then writes through those offsets without further lookups. The data passed to
 * Evaluate must therefore start an instance of the class that the properties were added for.
 */
#include "Runtime/Animation/Binding/AnimatedPropertyEvaluator.h"

#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Memory/MemoryManager.h"

namespace kolvex
{
namespace
{
// Bytes of the object header that a boxed value type's field offsets include.
constexpr uint32_t kBoxedHeaderBytes = 16;

// Resolves "a.b.c" on the class: the final field's kind and its offset from the start of
// an instance of the class.
bool ResolveFieldPath(const ScriptRuntime::Class* klass, const char* path, int32_t& kind, uint32_t& offset)
{
    // Sums the offsets of the path's parts. With a value type at 24 whose inner field is recorded
    // at 20, the result is 24 + (20 - 16) = 28.
    uint32_t total = 0;
    bool nested = false;
    const char* part = path;
    for (;;)
    {
        const char* dot = std::strchr(part, '.');
        const std::string name = dot != nullptr ? std::string(part, size_t(dot - part)) : std::string(part);
        const ScriptRuntime::Field* field = klass != nullptr ? ScriptRuntime::FindField(klass, name.c_str()) : nullptr;
        // A static field has no place inside an instance, and a negative offset gives no usable
        // position, so both end the search.
        if (field == nullptr || (field->flags & ScriptRuntime::kFieldStatic) != 0 || field->offset < 0)
            return false;
        // Fields of a value type count from its boxed form's start.
        uint32_t fieldOffset = uint32_t(field->offset);
        if (nested)
        {
            // The offset is unsigned, so subtracting the header from a smaller value would wrap to
            // a huge one.
            if (fieldOffset < kBoxedHeaderBytes)
                return false;
            fieldOffset -= kBoxedHeaderBytes;
        }
        total += fieldOffset;
        if (dot == nullptr)
        {
            // Only the last part's type matters here; a path that ends in any other type is
            // refused.
            switch (field->type.code)
            {
                case ScriptRuntime::kTypeR4:
                    kind = AnimatedPropertyEvaluator::kFieldFloat;
                    break;
                case ScriptRuntime::kTypeR8:
                    kind = AnimatedPropertyEvaluator::kFieldDouble;
                    break;
                case ScriptRuntime::kTypeBoolean:
                    kind = AnimatedPropertyEvaluator::kFieldBool;
                    break;
                default:
                    return false;
            }
            offset = total;
            return true;
        }
        // Only value types lie inside the object; a reference field leads elsewhere.
        if (field->type.code != ScriptRuntime::kTypeValueType || field->type.klass == nullptr || !field->type.klass->IsValueType())
            return false;
        // The next part is looked up in the value type's class, and from now on offsets have the
        // boxed header removed.
        klass = field->type.klass;
        nested = true;
        part = dot + 1;
    }
}
} // namespace

AnimatedPropertyEvaluator::AnimatedPropertyEvaluator() : m_Entries(kMemDynamicArray)
{
}

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    // The list holds plain pointers, so each entry is deleted here with the label it was allocated
    // under.
    for (Entry* entry : m_Entries)
        NuvroDelete(entry, kMemAnimation);
}

AnimatedPropertyEvaluator* AnimatedPropertyEvaluator::Create(const dynamic_array<FloatCurve>* curves, ScriptingObjectPtr object)
{
    // No list gives no evaluator, whereas an empty list gives one without entries.
    if (curves == nullptr)
        return nullptr;
    AnimatedPropertyEvaluator* evaluator = NuvroNew<AnimatedPropertyEvaluator>(kMemAnimation);
    // The result is ignored: a curve whose path does not resolve is left out and the others still
    // play.
    for (const FloatCurve& curve : *curves)
        evaluator->AddProperty(curve, object);
    return evaluator;
}

bool AnimatedPropertyEvaluator::AddProperty(const FloatCurve& curve, ScriptingObjectPtr object)
{
    if (object == nullptr)
        return false;
    int32_t kind = kFieldFloat;
    uint32_t offset = 0;
    // Resolved before the entry is allocated, so a failure leaves nothing to free.
    if (!ResolveFieldPath(ScriptRuntime::GetObjectClass(object), curve.attribute.c_str(), kind, offset))
        return false;
    Entry* entry = NuvroNew<Entry>(kMemAnimation);
    entry->kind = kind;
    entry->offset = offset;
    entry->curve = curve.curve;
    m_Entries.push_back(entry);
    return true;
}

void AnimatedPropertyEvaluator::Evaluate(void* objectData, float time)
{
    if (objectData == nullptr)
        return;
    char* base = static_cast<char*>(objectData);
    for (Entry* entry : m_Entries)
    {
        // A curve with a single key is constant, so its value is read directly and the time plays
        // no part.
        const float value = entry->curve.GetKeyCount() == 1 ? entry->curve.GetKey(0).value : entry->curve.Evaluate(time);
        void* field = base + entry->offset;
        switch (entry->kind)
        {
            case kFieldFloat:
                std::memcpy(field, &value, sizeof(float));
                break;
            case kFieldDouble:
            {
                // Widened first, because the field takes 8 bytes and the curve value has only 4.
                const double wide = value;
                std::memcpy(field, &wide, sizeof(double));
                break;
            }
            // Values within 0.001 of zero count as false: 0.0005 stores 0, while 1 and -0.5 both
            // store 1.
            case kFieldBool:
                *static_cast<uint8_t*>(field) = std::fabs(value) > 0.001f ? 1 : 0;
                break;
        }
    }
}
} // namespace kolvex
