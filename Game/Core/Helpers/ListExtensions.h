#pragma once
// Small operations on the game's lists: first, last, pop first, pop last, a random
// element from the engine's random numbers, and an in-place shuffle drawn from a
// generator of its own. That generator is made on its first use in a run of the script
// runtime, seeded from the system's tick count in milliseconds, or from the run seed when
// one is set (a replayed run); a test seeds it itself.
// A null list raises null-reference.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
class ListExtensions
{
public:
    template<typename T>
    using ListRef = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

    static constexpr const char* kPopFirstEmptyText = "PopFirst on an empty list";

    template<typename T>
    static T FirstOrDefault(const ListRef<T>& list)
    {
        return Checked(list).Count() == 0 ? T{} : (*list.Get())[0];
    }
    template<typename T>
    static T LastOrDefault(const ListRef<T>& list)
    {
        const int32_t count = Checked(list).Count();
        return count == 0 ? T{} : (*list.Get())[count - 1];
    }
    template<typename T>
    static T PopLast(const ListRef<T>& list)
    {
        const int32_t count = Checked(list).Count();
        if (count == 0)
            return T{};
        T last = (*list.Get())[count - 1];
        list->RemoveAt(count - 1);
        return last;
    }
    // An empty list logs the exception and gives the default; nothing is thrown.
    template<typename T>
    static T PopFirst(const ListRef<T>& list)
    {
        if (Checked(list).Count() == 0)
        {
            NuvroEngine::Debug::LogException(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", kPopFirstEmptyText));
            return T{};
        }
        T first = (*list.Get())[0];
        list->RemoveAt(0);
        return first;
    }
    template<typename T>
    static T RandomElement(const ListRef<T>& list)
    {
        const int32_t count = Checked(list).Count();
        return count == 0 ? T{} : (*list.Get())[NuvroEngine::Random::Range(0, count)];
    }
    // Fisher-Yates: for n from the count down to 2, swaps element n - 1 with one drawn
    // from [0, n).
    template<typename T>
    static void Shuffle(const ListRef<T>& list)
    {
        for (int32_t n = Checked(list).Count(); n >= 2;)
        {
            const int32_t k = NextShuffleIndex(n);
            --n;
            std::swap((*list.Get())[k], (*list.Get())[n]);
        }
    }
    // Seeds the shuffle's generator for the rest of this run.
    static void ResetShuffleGenerator(uint32_t seed);
    // The seed each run's generator starts from in place of the tick count, until cleared.
    static void SetRunSeed(uint32_t seed);
    static void ClearRunSeed();

private:
    template<typename T>
    static System::Collections::Generic::List<T>& Checked(const ListRef<T>& list)
    {
        if (list.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return *list.Get();
    }
    static int32_t NextShuffleIndex(int32_t bound);
};
} // namespace Game::Core
