#pragma once
// An introspective sort whose every loop is bounded by the range, so a comparison that is
// not a strict weak ordering (NaN keys, rules that decide only some pairs) can misorder
// elements but never makes the sort read or write outside them, as std::sort may.
// Ranges longer than 31 elements are partitioned around a median of three; the depth budget
// starts at the element count and becomes three quarters of itself per level, and a range
// that exhausts it is heap-sorted; ranges of 31 or fewer are insertion-sorted. Not stable.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tolerant_sort_detail
{
constexpr std::ptrdiff_t kInsertionSortLimit = 31;

template<typename Iterator, typename Less>
void InsertionSort(Iterator first, Iterator last, Less& less)
{
    if (first == last)
        return;
    for (Iterator i = std::next(first); i != last; ++i)
    {
        auto value = std::move(*i);
        Iterator hole = i;
        while (hole != first && less(value, *std::prev(hole)))
        {
            *hole = std::move(*std::prev(hole));
            --hole;
        }
        *hole = std::move(value);
    }
}

// Moves the median of the first, middle and last elements to the front.
template<typename Iterator, typename Less>
void MedianOfThreeToFront(Iterator first, Iterator last, Less& less)
{
    Iterator a = std::next(first), b = first + (last - first) / 2, c = std::prev(last);
    Iterator median;
    if (less(*a, *b))
        median = less(*b, *c) ? b : (less(*a, *c) ? c : a);
    else
        median = less(*a, *c) ? a : (less(*b, *c) ? c : b);
    std::iter_swap(first, median);
}

template<typename Iterator, typename Less>
void Sort(Iterator first, Iterator last, std::ptrdiff_t budget, Less& less)
{
    while (last - first > kInsertionSortLimit)
    {
        if (budget <= 0)
        {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        budget = budget / 2 + budget / 4;
        MedianOfThreeToFront(first, last, less);
        // Hoare partition around the front element; both scans stop at the range's ends.
        Iterator i = first, j = last;
        for (;;)
        {
            do
                ++i;
            while (i != last && less(*i, *first));
            do
                --j;
            while (j != first && less(*first, *j));
            if (i >= j)
                break;
            std::iter_swap(i, j);
        }
        std::iter_swap(first, j);
        // The pivot sits at j: recurse into the smaller side, loop over the larger.
        if (j - first < last - (j + 1))
        {
            Sort(first, j, budget, less);
            first = j + 1;
        }
        else
        {
            Sort(j + 1, last, budget, less);
            last = j;
        }
    }
    InsertionSort(first, last, less);
}
} // namespace tolerant_sort_detail

template<typename RandomIterator, typename Less>
void TolerantSort(RandomIterator first, RandomIterator last, Less less)
{
    tolerant_sort_detail::Sort(first, last, last - first, less);
}
