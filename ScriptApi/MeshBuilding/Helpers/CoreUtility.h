#pragma once
// The package's generic array and list operations. Every array operation builds a new
// array and leaves its inputs alone, so an array may be shared by several owners. Missing
// inputs and positions outside an array raise the script runtime's errors from the
// checked access that reaches them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Helpers/ElementEquality.h"
#include "ScriptApi/MeshBuilding/Helpers/ScriptSequence.h"
#include "ScriptApi/MeshBuilding/Helpers/SearchRange.h"

namespace NuvroEngine
{
class GameObject;
class Transform;
struct Color;
struct Vector2;
struct Vector3;
} // namespace NuvroEngine

namespace Nuvro::MeshBuilding
{
template<typename T>
using ArrayRef = ScriptRuntime::Ref<ScriptRuntime::Array<T>>;
template<typename T>
using ListRef = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

namespace CoreUtilityDetail
{
template<typename T>
ScriptRuntime::Array<T>& Deref(const ArrayRef<T>& array)
{
    if (array.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *array.Get();
}
template<typename T>
System::Collections::Generic::List<T>& Deref(const ListRef<T>& list)
{
    if (list.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *list.Get();
}
template<typename T>
void CopyRun(const ScriptRuntime::Array<T>& source, int32_t from, ScriptRuntime::Array<T>& target, int32_t to, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        target[to + i] = source[from + i];
}
// The text of one element for diagnostics.
template<typename T>
std::string ElementText(const T& value);
} // namespace CoreUtilityDetail

class CoreUtility final : public ScriptRuntime::Object
{
public:
    // ---- transforms, game objects and text (CoreUtilityEngine.cpp) ----
    // Every point from the transform's local space into world space.
    static ArrayRef<NuvroEngine::Vector3> ToWorldSpace(NuvroEngine::Transform& transform, const ArrayRef<NuvroEngine::Vector3>& points);
    // A new empty object without a parent placed where the source is in the world: its
    // world position, world rotation and lossy scale.
    static ScriptRuntime::Ref<NuvroEngine::GameObject> EmptyGameObjectWithTransform(NuvroEngine::Transform& source);
    // Detaches every child keeping its world pose and remembers them for the parent; a
    // parent already remembered raises the dictionary's duplicate-key error.
    static void UnparentChildren(const ScriptRuntime::Ref<NuvroEngine::Transform>& parent);
    // Re-attaches the remembered children first to last; false when none are remembered.
    static bool ReparentChildren(const ScriptRuntime::Ref<NuvroEngine::Transform>& parent);
    // The components of T on each transform (CoreUtilityComponents.h).
    template<typename T>
    static ArrayRef<ScriptRuntime::Ref<T>> GetComponents(const ArrayRef<ScriptRuntime::Ref<NuvroEngine::Transform>>& transforms);
    template<typename T>
    static ArrayRef<ScriptRuntime::Ref<T>> GetComponents(const ArrayRef<ScriptRuntime::Ref<NuvroEngine::GameObject>>& gameObjects);
    template<typename T>
    static ArrayRef<ScriptRuntime::Ref<T>> GetComponents(NuvroEngine::GameObject& gameObject);
    // Four comma-separated numbers as red, green, blue and alpha; false, leaving the
    // colour alone, when fewer than four parts parse.
    static bool TryParseColor(const ScriptRuntime::Ref<System::String>& text, NuvroEngine::Color* color);
    [[deprecated("ColorWithString is deprecated. Use TryParseColor.")]] static bool ColorWithString(const ScriptRuntime::Ref<System::String>& text, NuvroEngine::Color* color);
    // One vector per line of three comma-separated numbers; comment lines and lines that
    // do not parse are skipped.
    static ArrayRef<NuvroEngine::Vector3> StringToVector3Array(const ScriptRuntime::Ref<System::String>& text);
    // The display name of a modifier key's symbol; any other character as itself.
    static ScriptRuntime::Ref<System::String> ControlKeyString(char16_t character);
    static NuvroEngine::Vector2 Divide(NuvroEngine::Vector2 a, NuvroEngine::Vector2 b);
    static NuvroEngine::Vector3 Divide(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b);

    template<typename T>
    static ArrayRef<T> Add(const ArrayRef<T>& array, const T& value)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(source.Length() + 1);
        CoreUtilityDetail::CopyRun(source, 0, *result.Get(), 0, source.Length());
        (*result.Get())[source.Length()] = value;
        return result;
    }

    // A missing array raises an argument-null error naming it, the first checked first.
    template<typename T>
    static ArrayRef<T> AddRange(const ArrayRef<T>& array, const ArrayRef<T>& range)
    {
        if (array.Get() == nullptr)
            ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("array").Get());
        if (range.Get() == nullptr)
            ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("range").Get());
        return Concat(array, range);
    }

    template<typename T>
    static ArrayRef<T> Concat(const ArrayRef<T>& first, const ArrayRef<T>& second)
    {
        const ScriptRuntime::Array<T>& a = CoreUtilityDetail::Deref(first);
        const ScriptRuntime::Array<T>& b = CoreUtilityDetail::Deref(second);
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(a.Length() + b.Length());
        CoreUtilityDetail::CopyRun(a, 0, *result.Get(), 0, a.Length());
        CoreUtilityDetail::CopyRun(b, 0, *result.Get(), a.Length(), b.Length());
        return result;
    }

    // Every element is the value; for objects, every element is the one object.
    template<typename T>
    static ArrayRef<T> Fill(const T& value, int32_t count)
    {
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(count);
        for (T& element : *result.Get())
            element = value;
        return result;
    }
    // The function is called once per position, in increasing order.
    template<typename T>
    static ArrayRef<T> Fill(int32_t count, const std::function<T(int32_t)>& function)
    {
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(count);
        for (int32_t i = 0; i < count; ++i)
            (*result.Get())[i] = function(i);
        return result;
    }
    template<typename T>
    static ListRef<T> FillList(const std::function<T(int32_t)>& function, int32_t count)
    {
        ListRef<T> result = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        result->set_Capacity(count);
        for (int32_t i = 0; i < count; ++i)
            result->Add(function(i));
        return result;
    }

    template<typename T>
    static ArrayRef<T> RemoveAt(const ArrayRef<T>& array, int32_t index)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        source.CheckIndex(index);
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(source.Length() - 1);
        CoreUtilityDetail::CopyRun(source, 0, *result.Get(), 0, index);
        CoreUtilityDetail::CopyRun(source, index + 1, *result.Get(), index, source.Length() - index - 1);
        return result;
    }
    // A position named more than once counts once; the survivors keep their order.
    template<typename T>
    static ArrayRef<T> RemoveAt(const ArrayRef<T>& array, const std::vector<int32_t>& indexes)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        std::vector<int32_t> sorted = indexes;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t index : sorted)
            source.CheckIndex(index);
        int32_t distinct = 0;
        for (size_t i = 0; i < sorted.size(); ++i)
            if (i == 0 || sorted[i] != sorted[i - 1])
                ++distinct;
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(source.Length() - distinct);
        size_t cursor = 0;
        int32_t next = 0;
        for (int32_t j = 0; j < source.Length(); ++j)
        {
            if (cursor < sorted.size() && sorted[cursor] == j)
            {
                while (cursor < sorted.size() && sorted[cursor] == j)
                    ++cursor;
                continue;
            }
            (*result.Get())[next++] = source[j];
        }
        return result;
    }
    template<typename T>
    static ArrayRef<T> RemoveAt(const ArrayRef<T>& array, const ArrayRef<int32_t>& indexes)
    {
        ScriptRuntime::Array<int32_t>& positions = CoreUtilityDetail::Deref(indexes);
        return RemoveAt(array, std::vector<int32_t>(positions.begin(), positions.begin() + positions.Length()));
    }

    // Without the first element equal to the value; an equal copy when there is none.
    template<typename T>
    static ArrayRef<T> Remove(const ArrayRef<T>& array, const T& value)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        int32_t found = -1;
        for (int32_t i = 0; i < source.Length() && found < 0; ++i)
            if (DefaultEquals(source[i], value))
                found = i;
        if (found < 0)
            return Concat(array, ScriptRuntime::NewArray<T>(0));
        return RemoveAt(array, found);
    }

    // result[k] = array[indexes[k]]; repeated positions give repeated elements.
    template<typename T>
    static ArrayRef<T> ValuesWithIndexes(const ArrayRef<T>& array, const ArrayRef<int32_t>& indexes)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        ScriptRuntime::Array<int32_t>& positions = CoreUtilityDetail::Deref(indexes);
        ArrayRef<T> result = ScriptRuntime::NewArray<T>(positions.Length());
        for (int32_t k = 0; k < positions.Length(); ++k)
            (*result.Get())[k] = source[positions[k]];
        return result;
    }
    template<typename T>
    static ListRef<T> ValuesWithIndexes(const ListRef<T>& list, const std::vector<int32_t>& indexes)
    {
        System::Collections::Generic::List<T>& source = CoreUtilityDetail::Deref(list);
        ListRef<T> result = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        for (int32_t index : indexes)
        {
            if (index < 0 || index >= source.Count())
                ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
            result->Add(source[index]);
        }
        return result;
    }

    // Positions whose element equals the value by the element's own equality, ascending.
    template<typename T>
    static ArrayRef<int32_t> AllIndexesOf(const ArrayRef<T>& array, const T& value)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        std::vector<int32_t> found;
        for (int32_t i = 0; i < source.Length(); ++i)
            if (ElementEquals(source[i], value))
                found.push_back(i);
        ArrayRef<int32_t> result = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(found.size()));
        for (size_t i = 0; i < found.size(); ++i)
            (*result.Get())[static_cast<int32_t>(i)] = found[i];
        return result;
    }

    // Diagnostics text: at most maximumCount elements (all when below 1), a line break
    // after every lineInterval-th separator when lineInterval is at least 1.
    template<typename T>
    static ScriptRuntime::Ref<System::String> ToString(const ArrayRef<T>& array, const std::string& separator, int32_t lineInterval = 0, int32_t maximumCount = -1)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        int32_t count = maximumCount < 1 ? source.Length() : std::min(source.Length(), maximumCount);
        if (count < 1)
            return System::String::New("Empty Array");
        std::string text;
        for (int32_t k = 0; k + 1 < count; ++k)
        {
            text += CoreUtilityDetail::ElementText(source[k]) + separator;
            if (lineInterval >= 1 && (k + 1) % lineInterval == 0)
                text += "\n";
        }
        text += CoreUtilityDetail::ElementText(source[count - 1]);
        return System::String::New(text);
    }

    // The elements whose key was not seen before, lazily and in order. The set of keys
    // is made once per call, so a second enumeration of the result yields nothing.
    template<typename T, typename K>
    static ScriptRuntime::Ref<ScriptSequence> DistinctBy(const ArrayRef<T>& source, std::function<K(const T&)> key)
    {
        CoreUtilityDetail::Deref(source);
        auto seen = std::make_shared<std::unordered_set<K, DefaultHasher<K>, DefaultEqualTo<K>>>();
        return ScriptSequence::Make([source, key = std::move(key), seen]() { return DistinctSteps<T, K>(source, key, seen); });
    }

    // Whether some element of a occurs in b; indexA is the first such element of a and
    // indexB its first position in b (-1 when none).
    template<typename T>
    static bool FirstCommonElement(const ArrayRef<T>& a, const ArrayRef<T>& b, int32_t* indexA, int32_t* indexB)
    {
        const ScriptRuntime::Array<T>& first = CoreUtilityDetail::Deref(a);
        *indexB = -1;
        for (*indexA = 0; *indexA < first.Length(); ++*indexA)
        {
            *indexB = IndexOf(b, first[*indexA]);
            if (*indexB >= 0)
                return true;
        }
        return false;
    }
    template<typename T>
    static bool ContainsAny(const ArrayRef<T>& a, const ArrayRef<T>& b)
    {
        int32_t indexA = 0;
        int32_t indexB = 0;
        return FirstCommonElement(a, b, &indexA, &indexB);
    }
    // Both null, or the same length and equal elements by a's elements' own equality.
    template<typename T>
    static bool ArraysEqual(const ArrayRef<T>& a, const ArrayRef<T>& b)
    {
        if (a.Get() == nullptr || b.Get() == nullptr)
            return a.Get() == nullptr && b.Get() == nullptr;
        if (a->Length() != b->Length())
            return false;
        for (int32_t i = 0; i < a->Length(); ++i)
            if (!ElementEquals((*a.Get())[i], (*b.Get())[i]))
                return false;
        return true;
    }

    // A position in an ascending list near where the value falls: -1 below the first
    // element, n - 1 above the last; between them the last element not above the value
    // whose successor is not below it, as the probes find it.
    template<typename List, typename T>
    static int32_t NearestIndexPriorToValue(List& list, const T& value)
    {
        int32_t count = static_cast<int32_t>(list.Count());
        if (count == 0)
            return -1;
        if (Compare(value, list[0]) < 0)
            return -1;
        if (Compare(value, list[count - 1]) > 0)
            return count - 1;
        SearchRange range = SearchRange::New(0, count - 1);
        while (range.Valid())
        {
            int32_t middle = range.Center();
            if (Compare(list[middle], value) > 0)
                range.end = middle;
            else
            {
                range.start = middle;
                if (Compare(list[middle + 1], value) >= 0)
                    return middle;
            }
        }
        return 0;
    }

    // The position of the first inner list holding the value, by the element's equality.
    template<typename T>
    static int32_t IndexOfList(const ListRef<ListRef<T>>& lists, const T& value)
    {
        System::Collections::Generic::List<ListRef<T>>& outer = CoreUtilityDetail::Deref(lists);
        for (int32_t i = 0; i < outer.Count(); ++i)
        {
            System::Collections::Generic::List<T>& inner = CoreUtilityDetail::Deref(outer[i]);
            for (int32_t j = 0; j < inner.Count(); ++j)
                if (ElementEquals(inner[j], value))
                    return i;
        }
        return -1;
    }

private:
    template<typename T>
    static int32_t IndexOf(const ArrayRef<T>& array, const T& value)
    {
        const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(array);
        for (int32_t i = 0; i < source.Length(); ++i)
            if (DefaultEquals(source[i], value))
                return i;
        return -1;
    }
    // Numbers by their order; objects by their own CompareTo, called on the left side.
    template<typename T>
    static int32_t Compare(const T& a, const T& b)
    {
        if constexpr (IsScriptRef<T>::value)
        {
            if (a.Get() == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            return a.Get()->CompareTo(b);
        }
        else if constexpr (requires { a.CompareTo(b); })
            return a.CompareTo(b);
        else
            return a < b ? -1 : (b < a ? 1 : 0);
    }
    template<typename T, typename K>
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator DistinctSteps(ArrayRef<T> source, std::function<K(const T&)> key,
                                                    std::shared_ptr<std::unordered_set<K, DefaultHasher<K>, DefaultEqualTo<K>>> seen)
    {
        for (int32_t i = 0; i < source->Length(); ++i)
        {
            T element = (*source.Get())[i];
            if (seen->insert(key(element)).second)
                co_yield SequenceValue(element);
        }
    }
};

namespace CoreUtilityDetail
{
template<typename T>
std::string ElementText(const T& value)
{
    if constexpr (IsScriptRef<T>::value)
    {
        using U = typename IsScriptRef<T>::element;
        if (value.Get() == nullptr)
            return "null";
        if constexpr (std::is_same_v<U, System::String>)
            return value->ToUtf8();
        else if constexpr (requires { value->ToString(); })
            return value->ToString()->ToUtf8();
        else
            return "object";
    }
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(value);
    else if constexpr (requires { value.ToString(); })
        return value.ToString()->ToUtf8();
    else
        return "?";
}
} // namespace CoreUtilityDetail
} // namespace Nuvro::MeshBuilding
