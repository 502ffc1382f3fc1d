/*
 * Each method places one record, or a small group of them, in the shared allocator and returns raw
 * pointers that the caller links into larger records. Work therefore runs bottom-up: conditions
 * and leaves first, then inner nodes, then the tree that lists them. Failure to store an array is
 * not reported, so a caller that cares must look at the array's count.
 */
#pragma once
// Builds controller blob records in code from one chained allocator, for tests, benchmarks
// and fuzz seeds. An array the allocator cannot hold stays empty.

#include <algorithm>
#include <initializer_list>
#include <new>
#include <utility>

#include "Runtime/Animation/Controller/ControllerConstant.h"

namespace kolvex
{
namespace animation
{
struct ControllerBlobBuilder
{
    // Backs every record and array made here, so the returned pointers must not be used once its
    // memory is gone.
    memory::ChainedAllocator allocator;

    // The parentheses after T run the field initialisers, so a new record starts from the same
    // defaults as a freshly read one. Alignment is raised to at least 8.
    template<typename T>
    T* New()
    {
        return new (allocator.Allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T))) T();
    }

    template<typename T>
    void Fill(CountedArray<T>& array, std::initializer_list<T> elements)
    {
        if (AllocateCountedArray(array, uint32_t(elements.size()), allocator, alignof(T)))
            std::copy(elements.begin(), elements.end(), array.begin());
    }

    // The array receives references to the records, not copies, so a later change to a record
    // shows through the array.
    template<typename T>
    void Link(CountedArray<OffsetPtr<T>>& array, std::initializer_list<T*> records)
    {
        if (!AllocateCountedArray(array, uint32_t(records.size()), allocator, 8))
            return;
        size_t i = 0;
        for (T* record : records)
            array[i++].Set(record);
    }

    ConditionConstant* Condition(ConditionMode mode, uint32_t id, float threshold = 0)
    {
        ConditionConstant* condition = New<ConditionConstant>();
        condition->m_ConditionMode = uint32_t(mode);
        condition->m_EventID = id;
        condition->m_EventThreshold = threshold;
        return condition;
    }

    // With no children, a leaf is validated without any blend data; its clip must still be below
    // the clip count.
    BlendTreeNodeConstant* Leaf(uint32_t clip, float duration = 1.0f)
    {
        BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>();
        node->m_ClipID = clip;
        node->m_Duration = duration;
        return node;
    }

    // An inner node of the given kind over the given children.
    BlendTreeNodeConstant* Node(uint32_t kind, uint32_t parameter, std::initializer_list<uint32_t> children, uint32_t parameterY = 0xFFFFFFFF)
    {
        // The clip stays kNoClip and no blend data is attached. Validation needs that data sized
        // to the children: a kBlendSimple1D node over two children needs two thresholds.
        BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>();
        node->m_BlendType = kind;
        node->m_BlendEventID = parameter;
        node->m_BlendEventYID = parameterY;
        Fill(node->m_ChildIndices, children);
        return node;
    }

    // Order matters: the child indices given to Node are positions in this list.
    BlendTreeConstant* Tree(std::initializer_list<BlendTreeNodeConstant*> nodes)
    {
        BlendTreeConstant* tree = New<BlendTreeConstant>();
        Link(tree->m_NodeArray, nodes);
        return tree;
    }

    // Float parameters with the given IDs, in slots 0..n-1, holding the given values.
    struct Parameters
    {
        ValueArrayConstant* constants;
        ParameterValueArray* values;
    };
    Parameters Floats(std::initializer_list<std::pair<uint32_t, float>> parameters)
    {
        Parameters result{New<ValueArrayConstant>(), New<ParameterValueArray>()};
        if (!AllocateCountedArray(result.constants->m_ValueArray, uint32_t(parameters.size()), allocator, 4) ||
            !AllocateCountedArray(result.values->m_FloatValues, uint32_t(parameters.size()), allocator, 4))
            return result;
        // One counter serves as both table position and slot: {7, 0.5} and {9, 2.0} give ID 7 slot
        // 0 and ID 9 slot 1.
        uint32_t i = 0;
        for (const auto& [id, value] : parameters)
        {
            result.constants->m_ValueArray[i] = ValueConstant{id, kFloatType, i};
            result.values->m_FloatValues[i] = value;
            ++i;
        }
        return result;
    }
};
} // namespace animation
} // namespace kolvex
