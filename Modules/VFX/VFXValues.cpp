/*
 * Keeps an effect's expression values as one flat array of 32-bit words, each value starting at
 * its expression's valueIndex. Plain values sit in the words themselves, a curve or gradient word
 * holds a slot number into a side array, and an object takes two words for its raw pointer plus an
 * entry with its instance ID. InitializeFromAsset sizes the words and writes the defaults. The
 * setters change single values later and refuse an index that the words do not cover, so the words
 * must be sized first. One atomic counter, shared by all containers, tells how many of them hold
 * object entries.
 */
#include "Modules/VFX/Public/VFXValues.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Modules/VFX/Public/VFXPropertySheet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace VFXValueType
{
// The invalid count is not 0 but 0xFFFFFFFF, so a range check made with it in GetWords fails
// instead of passing as an empty range.
uint32_t GetWordCount(int32_t type)
{
    const uint32_t words = GetWordCountQuiet(type);
    if (words != 0)
        return words;
    ErrorString(FormatString("Invalid value type: %d", type).c_str());
    return kInvalidWordCount;
}

// The result -1 marks a type that is no texture, such as kMesh, even though that type refers to an
// object as well.
int GetTextureDimension(int32_t type)
{
    switch (type)
    {
        case kTexture2D: return 2;
        case kTexture2DArray: return 5;
        case kTexture3D: return 3;
        case kCubemap: return 4;
        case kCubemapArray: return 6;
        default: return -1;
    }
}
} // namespace VFXValueType

// The first group of ops has no fixed result type and reads it from data[3]: op 21 with data[3]
// set to kVector4f gives kVector4f, while op 41 gives it whatever data holds. An unknown op logs
// and gives kNone, whose quiet word count is 0, so it reserves no words.
int32_t VFXExpression::GetValueType(int32_t op, const int32_t data[4])
{
    using namespace VFXValueType;
    switch (op)
    {
        case 1:
        case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
        case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28:
        case 61:
            return data[3];
        case 2: case 69:
            return kVector2f;
        case 3: case 31: case 32: case 33: case 35: case 36: case 37: case 40: case 58: case 59:
            return kVector3f;
        case 4: case 41: case 43: case 44:
            return kVector4f;
        case 5: case 6: case 7: case 42: case 45: case 52: case 53: case 62: case 63:
        case 65: case 66: case 67: case 68:
            return kFloat;
        case 8: case 46: case 47: case 48: case 49: case 50: case 51: case 54: case 55:
            return kUint;
        case 9: case 10: case 29: case 30: case 34: case 38: case 39: case 64:
            return kMatrix4x4f;
        case 56: case 57:
            return kInt;
        case 60: case 70: case 71: case 72:
            return kBool;
        default:
            ErrorString(FormatString("Invalid operation type: %d", op).c_str());
            return kNone;
    }
}

namespace
{
// Relaxed order is enough because no other data is published through this number.
std::atomic<size_t> s_ContainersHoldingObjects{0};

// Keeps the count of holding containers as one of them goes from holding to not or back.
void CountHolding(bool before, bool after)
{
    if (before == after)
        return;
    if (after)
        s_ContainersHoldingObjects.fetch_add(1, std::memory_order_relaxed);
    else
        s_ContainersHoldingObjects.fetch_sub(1, std::memory_order_relaxed);
}
} // namespace

VFXValueContainer::VFXValueContainer() : m_Words(kMemVFX), m_Curves(kMemVFX), m_Gradients(kMemVFX), m_Objects(kMemVFX) {}

VFXValueContainer::VFXValueContainer(const VFXValueContainer& other) : VFXValueContainer()
{
    *this = other;
}

VFXValueContainer::VFXValueContainer(VFXValueContainer&& other) noexcept : VFXValueContainer()
{
    *this = std::move(other);
}

VFXValueContainer& VFXValueContainer::operator=(const VFXValueContainer& other)
{
    // Read before the lists are replaced, as the old state is lost afterwards. On self-assignment
    // both states are equal and the count stays.
    const bool held = !m_Objects.empty();
    m_Words = other.m_Words;
    m_Curves = other.m_Curves;
    m_Gradients = other.m_Gradients;
    m_Objects = other.m_Objects;
    CountHolding(held, !m_Objects.empty());
    return *this;
}

VFXValueContainer& VFXValueContainer::operator=(VFXValueContainer&& other) noexcept
{
    const bool held = !m_Objects.empty();
    // A move can change the state of both sides, so both are noted before and counted after.
    // Moving one holding container over another lowers the count by one, as the source ends up
    // empty.
    const bool otherHeld = !other.m_Objects.empty();
    m_Words = std::move(other.m_Words);
    m_Curves = std::move(other.m_Curves);
    m_Gradients = std::move(other.m_Gradients);
    m_Objects = std::move(other.m_Objects);
    CountHolding(held, !m_Objects.empty());
    CountHolding(otherHeld, !other.m_Objects.empty());
    return *this;
}

VFXValueContainer::~VFXValueContainer()
{
    CountHolding(!m_Objects.empty(), false);
}

size_t VFXValueContainer::GetCountHoldingObjects()
{
    return s_ContainersHoldingObjects.load(std::memory_order_relaxed);
}

// The store must reach the furthest end of a value, not the sum of the sizes, since expressions
// may share words. A Vector3f at 0 ends at 3 and a matrix at 3 ends at 19, so 19 words are needed.
// A value past kMaxWords is logged and left out; GetWords then returns null for it and
// InitializeFromAsset passes over it.
uint32_t VFXValueContainer::GetRequiredWordCount(const dynamic_array<VFXExpression>& expressions)
{
    uint64_t required = 0;
    for (const VFXExpression& expression : expressions)
    {
        const uint32_t words = VFXValueType::GetWordCountQuiet(expression.GetValueType());
        if (words == 0 || expression.valueIndex < 0)
            continue;
        const uint64_t end = uint64_t(uint32_t(expression.valueIndex)) + words;
        if (end > kMaxWords)
        {
            ErrorString(FormatString("VFX expression value at word %d does not fit the value store (%u words at most)", expression.valueIndex, kMaxWords).c_str());
            continue;
        }
        if (end > required)
            required = end;
    }
    return static_cast<uint32_t>(required);
}

void VFXValueContainer::Clear()
{
    m_Words.clear();
    m_Curves.clear();
    m_Gradients.clear();
    // Counted before the list is emptied, while it still shows whether this container was holding.
    CountHolding(!m_Objects.empty(), false);
    m_Objects.clear();
}

// The sum is taken in 64 bits: index 5 with the invalid count 0xFFFFFFFF would wrap to 4 in 32
// bits and pass. The pointer is good only until the word array is resized.
uint32_t* VFXValueContainer::GetWords(int32_t valueIndex, uint32_t count)
{
    if (valueIndex < 0 || uint64_t(uint32_t(valueIndex)) + count > m_Words.size())
        return nullptr;
    return m_Words.data() + valueIndex;
}

const uint32_t* VFXValueContainer::GetWords(int32_t valueIndex, uint32_t count) const
{
    return const_cast<VFXValueContainer*>(this)->GetWords(valueIndex, count);
}

namespace
{
constexpr uint32_t kUnsetFloatWord = 0x3DCDCDCDu;

// A word whose slot number lies past the array has no slot yet. The fill of ones from
// InitializeFromAsset guarantees that for a new value, while a word filled with zero would name
// slot 0 and overwrite another value's curve or gradient. Later stores reuse the slot, so the
// array does not grow with each change.
template<typename Slot>
bool StoreSlot(dynamic_array<uint32_t>& words, dynamic_array<Slot>& slots, int32_t valueIndex, const Slot& value)
{
    if (valueIndex < 0 || uint32_t(valueIndex) >= words.size())
        return false;
    uint32_t& word = words[valueIndex];
    const uint32_t slot = word & kVFXSlotMask;
    if (slot < slots.size())
    {
        slots[slot] = value;
        word |= kVFXSlotDirtyBit;
        return true;
    }
    slots.push_back(value);
    // The new slot is the last one. The first curve stored over 0xFFFFFFFF gives 0xC0000000 and
    // the second 0xC0000001, the top two bits being kept.
    word = ((uint32_t(slots.size()) - 1) & kVFXSlotMask) | (word & 0xC0000000u) | kVFXSlotDirtyBit;
    return true;
}

// Null means either an index outside the words or a word without a slot. The pointer leads into
// the slot array, so a later append can invalidate it.
template<typename Slot>
const Slot* FindSlot(const dynamic_array<uint32_t>& words, const dynamic_array<Slot>& slots, int32_t valueIndex)
{
    if (valueIndex < 0 || uint32_t(valueIndex) >= words.size())
        return nullptr;
    const uint32_t slot = words[valueIndex] & kVFXSlotMask;
    return slot < slots.size() ? &slots[slot] : nullptr;
}

// Writes the words of a plain value from the asset's sheet entry, or the unset pattern.
template<typename Entries>
const typename Entries::value_type* FindDefault(const Entries& entries, uint32_t expressionIndex)
{
    // With several entries for one expression the first wins.
    for (const auto& entry : entries)
        if (entry.m_ExpressionIndex == expressionIndex)
            return &entry;
    return nullptr;
}

// The caller must have checked that the words hold a whole T. Without an entry each of them gets
// unsetWord, three for a Vector3f.
template<typename T, typename Entries>
void StoreDefaultWords(uint32_t* words, const Entries& entries, uint32_t expressionIndex, uint32_t unsetWord)
{
    if (const auto* entry = FindDefault(entries, expressionIndex))
    {
        std::memcpy(words, &entry->m_Value, sizeof(T));
        return;
    }
    for (size_t i = 0; i < sizeof(T) / 4; ++i)
        words[i] = unsetWord;
}
} // namespace

bool VFXValueContainer::SetCurve(int32_t valueIndex, const AnimationCurve& curve)
{
    return StoreSlot(m_Words, m_Curves, valueIndex, curve);
}

// Curves and gradients number their slots separately, so one of each can be slot 0.
bool VFXValueContainer::SetGradient(int32_t valueIndex, const Gradient& gradient)
{
    return StoreSlot(m_Words, m_Gradients, valueIndex, gradient);
}

const AnimationCurve* VFXValueContainer::GetCurve(int32_t valueIndex) const
{
    return FindSlot(m_Words, m_Curves, valueIndex);
}

const Gradient* VFXValueContainer::GetGradient(int32_t valueIndex) const
{
    return FindSlot(m_Words, m_Gradients, valueIndex);
}

// The pointer is copied bytewise because a value may start at any word, which need not be aligned
// for a pointer.
void VFXValueContainer::WriteObject(int32_t valueIndex, Object* object)
{
    if (uint32_t* words = GetWords(valueIndex, 2))
        std::memcpy(words, &object, sizeof(object));
}

// A null result does not mean refusal: with instance ID 0 the entry is still kept and the
// container counts as holding. The range check comes first so that a refused index leaves no entry
// behind.
Object* VFXValueContainer::SetObject(int32_t valueIndex, int32_t instanceID)
{
    if (GetWords(valueIndex, 2) == nullptr)
        return nullptr;
    bool found = false;
    for (VFXObjectReference& reference : m_Objects)
    {
        if (reference.valueIndex == valueIndex)
        {
            reference.instanceID = instanceID;
            found = true;
            break;
        }
    }
    if (!found)
    {
        CountHolding(!m_Objects.empty(), true);
        m_Objects.push_back({valueIndex, instanceID});
    }
    Object* object = instanceID != 0 ? Object::FindOrLoad(instanceID, false) : nullptr;
    WriteObject(valueIndex, object);
    return object;
}

// Zero stands both for a missing entry and for an entry without an object.
int32_t VFXValueContainer::GetObjectInstanceID(int32_t valueIndex) const
{
    for (const VFXObjectReference& reference : m_Objects)
        if (reference.valueIndex == valueIndex)
            return reference.instanceID;
    return 0;
}

// The index must belong to an object value, since the words are taken as a pointer unchecked. The
// pointer is as recent as the last SetObject or ResolveObjects.
Object* VFXValueContainer::GetObject(int32_t valueIndex) const
{
    const uint32_t* words = GetWords(valueIndex, 2);
    if (words == nullptr)
        return nullptr;
    Object* object;
    std::memcpy(&object, words, sizeof(object));
    return object;
}

// The instance IDs are the lasting references and the pointers in the words only a cache,
// refreshed here so that an object destroyed or loaded since then is seen.
void VFXValueContainer::ResolveObjects()
{
    for (const VFXObjectReference& reference : m_Objects)
        WriteObject(reference.valueIndex, reference.instanceID != 0 ? Object::FindOrLoad(reference.instanceID, false) : nullptr);
}

void VFXValueContainer::InitializeFromAsset(const dynamic_array<VFXExpression>& expressions, const VFXAssetPropertySheet& sheet)
{
    using namespace VFXValueType;
    Clear();
    // After Clear every word is new, so the fill of ones reaches them all and no curve or gradient
    // word names a slot yet.
    m_Words.resize_initialized(GetRequiredWordCount(expressions), 0xFFFFFFFFu);
    for (size_t i = 0; i < expressions.size(); ++i)
    {
        const VFXExpression& expression = expressions[i];
        // Only op 1 takes its value from the sheet. Words of other ops keep the fill until they
        // are computed.
        if (expression.op != 1)
            continue;
        const int32_t type = expression.data[3];
        const uint32_t index = static_cast<uint32_t>(i);
        uint32_t* words = GetWords(expression.valueIndex, GetWordCountQuiet(type));
        if (words == nullptr)
            continue;
        switch (type)
        {
            case kFloat: StoreDefaultWords<float>(words, sheet.m_Float, index, kUnsetFloatWord); break;
            case kVector2f: StoreDefaultWords<Vector2f>(words, sheet.m_Vector2f, index, kUnsetFloatWord); break;
            case kVector3f: StoreDefaultWords<Vector3f>(words, sheet.m_Vector3f, index, kUnsetFloatWord); break;
            case kVector4f: StoreDefaultWords<Vector4f>(words, sheet.m_Vector4f, index, kUnsetFloatWord); break;
            case kInt: StoreDefaultWords<int32_t>(words, sheet.m_Int, index, 0); break;
            case kUint: StoreDefaultWords<uint32_t>(words, sheet.m_Uint, index, 0); break;
            case kMatrix4x4f: StoreDefaultWords<Matrix4x4f>(words, sheet.m_Matrix4x4f, index, kUnsetFloatWord); break;
            case kAnimationCurve:
            {
                const auto* entry = FindDefault(sheet.m_AnimationCurve, index);
                // A curve without a sheet entry still gets a slot with an empty curve, so GetCurve
                // finds one for it.
                SetCurve(expression.valueIndex, entry != nullptr ? entry->m_Value : AnimationCurve());
                break;
            }
            case kGradient:
            {
                const auto* entry = FindDefault(sheet.m_Gradient, index);
                SetGradient(expression.valueIndex, entry != nullptr ? entry->m_Value : Gradient());
                break;
            }
            case kBool:
            {
                const auto* entry = FindDefault(sheet.m_Bool, index);
                // The other three bytes keep the fill, so false reads as 0xFFFFFF00 as a whole
                // word. Readers must look at the first byte alone.
                reinterpret_cast<uint8_t*>(words)[0] = entry != nullptr && entry->m_Value ? 1 : 0;
                break;
            }
            default:
                if (IsObject(type))
                {
                    const auto* entry = FindDefault(sheet.m_NamedObject, index);
                    SetObject(expression.valueIndex, entry != nullptr ? entry->m_Value.GetInstanceID() : 0);
                }
                break;
        }
    }
}
