#pragma once
// Drives fields of a script object from float curves: each curve names a field by its
// dotted field path (bases' fields included, nested value-type fields adding their
// offsets), and evaluating at a time writes every curve's value into its field. Only
// bool, float and double fields are driven; a bool takes |value| > 0.001.

#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Interfaces/AnimationServices.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace kolvex
{
class AnimatedPropertyEvaluator final : public IAnimatedPropertyEvaluator
{
public:
    enum FieldKind : int32_t
    {
        kFieldFloat,
        kFieldDouble,
        kFieldBool,
    };
    struct Entry
    {
        int32_t kind = kFieldFloat;
        uint32_t offset = 0; // from the object's start, header included
        AnimationCurve curve;
    };

    AnimatedPropertyEvaluator();
    ~AnimatedPropertyEvaluator() override;
    AnimatedPropertyEvaluator(const AnimatedPropertyEvaluator&) = delete;
    AnimatedPropertyEvaluator& operator=(const AnimatedPropertyEvaluator&) = delete;

    // Null without a list; otherwise an evaluator of every curve that resolves, possibly
    // none.
    static AnimatedPropertyEvaluator* Create(const dynamic_array<FloatCurve>* curves, ScriptingObjectPtr object);
    // False (nothing added) without an object or when the attribute names no driven field.
    bool AddProperty(const FloatCurve& curve, ScriptingObjectPtr object);
    void Evaluate(void* objectData, float time) override;

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<Entry*> m_Entries;
};
} // namespace kolvex
