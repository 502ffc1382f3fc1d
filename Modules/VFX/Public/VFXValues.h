#pragma once
// The value types of visual effects and the value container of one effect instance.
//
// Every value is a run of 32-bit words: floats, vectors and matrices as their floats,
// integers as their bits, object references as a 64-bit pointer over two words, curves
// and gradients as one slot word (bits 0-29 the slot in the container's list, bit 30 set
// by every store and cleared when the evaluator bakes it), a Bool as the first byte of
// its word. The container addresses values by word index (an expression's valueIndex).

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

namespace VFXValueType
{
enum : int32_t
{
    kNone = 0,
    kFloat = 1,
    kVector2f = 2,
    kVector3f = 3,
    kVector4f = 4,
    kInt = 5,
    kUint = 6,
    kTexture2D = 7,
    kTexture2DArray = 8,
    kTexture3D = 9,
    kCubemap = 10,
    kCubemapArray = 11,
    kMatrix4x4f = 12,
    kAnimationCurve = 13,
    kGradient = 14,
    kMesh = 15,
    kBool = 17,
};

inline constexpr uint32_t kInvalidWordCount = 0xFFFFFFFFu;

// Words of a type; an invalid type logs "Invalid value type: %d" and gives 0xFFFFFFFF.
uint32_t GetWordCount(int32_t type);
// The same without the message: 0 for an invalid type.
inline uint32_t GetWordCountQuiet(int32_t type)
{
    static constexpr uint8_t kWords[18] = {0, 1, 2, 3, 4, 1, 1, 2, 2, 2, 2, 2, 16, 1, 1, 2, 0, 1};
    return type >= 0 && type < 18 ? kWords[type] : 0;
}
// The engine's texture dimension of a texture type, -1 for every other type.
int GetTextureDimension(int32_t type);
inline bool IsTexture(int32_t type) { return type >= kTexture2D && type <= kCubemapArray; }
inline bool IsObject(int32_t type) { return IsTexture(type) || type == kMesh; }
} // namespace VFXValueType

// Slot words of curves and gradients.
inline constexpr uint32_t kVFXSlotMask = 0x3FFFFFFFu;
inline constexpr uint32_t kVFXSlotDirtyBit = 0x40000000u;

// One compiled expression: an op code, the first word of its result in the value
// container and four operands whose meaning depends on the op (for op 1, a value supplied
// by the property sheet, data[3] is its value type).
struct VFXExpression
{
    int32_t op = 0;
    int32_t valueIndex = -1;
    int32_t data[4] = {0, 0, 0, 0};

    // The value type an op produces; an unknown op logs "Invalid operation type: %d" and
    // gives 0.
    static int32_t GetValueType(int32_t op, const int32_t data[4]);
    int32_t GetValueType() const { return GetValueType(op, data); }
};

template<template<typename> class Entry>
struct VFXPropertySheet;
template<typename T>
struct VFXEntryExpressionValue;
using VFXAssetPropertySheet = VFXPropertySheet<VFXEntryExpressionValue>;

struct VFXObjectReference
{
    int32_t valueIndex;
    int32_t instanceID;
};

class VFXValueContainer
{
public:
    // Values past this many words are refused: the words come from an asset.
    static constexpr uint32_t kMaxWords = 1u << 22;

    VFXValueContainer();
    VFXValueContainer(const VFXValueContainer& other);
    VFXValueContainer(VFXValueContainer&& other) noexcept;
    VFXValueContainer& operator=(const VFXValueContainer& other);
    VFXValueContainer& operator=(VFXValueContainer&& other) noexcept;
    ~VFXValueContainer();

    // The containers holding at least one object reference now, process-wide. While there
    // are none, resolving objects has nothing to do anywhere.
    static size_t GetCountHoldingObjects();

    // The words that hold every expression's result: the largest valueIndex + word count.
    // Expressions with an invalid type or a negative or oversized index are left out.
    static uint32_t GetRequiredWordCount(const dynamic_array<VFXExpression>& expressions);

    void Clear();
    // Sizes the words for the expressions, fills them with 0xFFFFFFFF and stores the
    // default of every op-1 expression from the asset's property sheet.
    void InitializeFromAsset(const dynamic_array<VFXExpression>& expressions, const VFXAssetPropertySheet& sheet);

    // The words of a value, or null when valueIndex + count does not fit the array.
    uint32_t* GetWords(int32_t valueIndex, uint32_t count);
    const uint32_t* GetWords(int32_t valueIndex, uint32_t count) const;
    dynamic_array<uint32_t>& GetWordArray() { return m_Words; }
    const dynamic_array<uint32_t>& GetWordArray() const { return m_Words; }

    // Store a curve or gradient into the slot the value's word names (appending a slot
    // when it names none) and mark it for baking. False when the value does not fit.
    bool SetCurve(int32_t valueIndex, const AnimationCurve& curve);
    bool SetGradient(int32_t valueIndex, const Gradient& gradient);
    // The slot a value's word names, or null.
    const AnimationCurve* GetCurve(int32_t valueIndex) const;
    const Gradient* GetGradient(int32_t valueIndex) const;
    AnimationCurve* GetCurveSlot(uint32_t slot) { return slot < m_Curves.size() ? &m_Curves[slot] : nullptr; }
    Gradient* GetGradientSlot(uint32_t slot) { return slot < m_Gradients.size() ? &m_Gradients[slot] : nullptr; }
    size_t GetCurveCount() const { return m_Curves.size(); }
    size_t GetGradientCount() const { return m_Gradients.size(); }

    // Records the object of a value and writes its pointer into the value's two words.
    Object* SetObject(int32_t valueIndex, int32_t instanceID);
    int32_t GetObjectInstanceID(int32_t valueIndex) const;
    // The pointer held in a value's two words (null when they do not fit).
    Object* GetObject(int32_t valueIndex) const;
    const dynamic_array<VFXObjectReference>& GetObjectReferences() const { return m_Objects; }
    // Writes every recorded object, resolved anew from its instance ID, into its words.
    void ResolveObjects();

private:
    void WriteObject(int32_t valueIndex, Object* object);

    dynamic_array<uint32_t> m_Words;
    dynamic_array<AnimationCurve> m_Curves;
    dynamic_array<Gradient> m_Gradients;
    dynamic_array<VFXObjectReference> m_Objects;
};
