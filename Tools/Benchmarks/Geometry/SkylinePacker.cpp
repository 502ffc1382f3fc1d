/*
 * Places rectangles one by one on a list of segments that runs left to right and covers the whole
 * atlas width without gaps. Reset lays a single segment along the floor and must come first, as a
 * packer of zero size refuses everything. Insert tries the left end of each segment, then splices
 * the new top edge into the list. A refused rectangle changes neither the list nor `placed`.
 */
#include "Tools/Benchmarks/Geometry/SkylinePacker.h"

#include <algorithm>

void SkylinePacker::Reset(int width, int height, int padding)
{
    m_Width = width;
    m_Height = height;
    m_Padding = padding;
    m_Skyline.assign(1, Segment{0, 0, width});
}

bool SkylinePacker::Insert(int width, int height, RectT<int>& placed)
{
    if (width <= 0 || height <= 0 || width > m_Width || height > m_Height)
        return false;
    int bestIndex = -1, bestX = 0, bestY = m_Height;
    for (size_t i = 0; i < m_Skyline.size(); ++i)
    {
        const int x = m_Skyline[i].x;
        if (x + width > m_Width)
            break;
        const int right = std::min(x + width + m_Padding, m_Width);
        int y = 0;
        // The rectangle rests on the highest segment under it, its right padding included.
        for (size_t j = i; j < m_Skyline.size() && m_Skyline[j].x < right; ++j)
            y = std::max(y, m_Skyline[j].y);
        // The strict comparison keeps the leftmost of equally low places.
        if (y + height <= m_Height && (bestIndex < 0 || y < bestY))
        {
            bestIndex = int(i);
            bestX = x;
            bestY = y;
        }
    }
    if (bestIndex < 0)
        return false;
    placed = RectT<int>(bestX, bestY, width, height);

    // The new segment replaces the ones it covers; the last may be covered in part.
    const int right = std::min(bestX + width + m_Padding, m_Width);
    const Segment top{bestX, std::min(bestY + height + m_Padding, m_Height), right - bestX};
    size_t end = size_t(bestIndex);
    while (end < m_Skyline.size() && m_Skyline[end].x + m_Skyline[end].width <= right)
        ++end;
    if (end < m_Skyline.size() && m_Skyline[end].x < right)
    {
        // The width must shrink before x moves, as it needs the old x: a segment at 0 of width 100
        // with right at 21 becomes 79 wide at 21.
        m_Skyline[end].width -= right - m_Skyline[end].x;
        m_Skyline[end].x = right;
    }
    m_Skyline.erase(m_Skyline.begin() + bestIndex, m_Skyline.begin() + std::ptrdiff_t(end));
    m_Skyline.insert(m_Skyline.begin() + bestIndex, top);

    // Neighbours at one height become one segment, so the search stays short.
    if (size_t(bestIndex) + 1 < m_Skyline.size() && m_Skyline[size_t(bestIndex) + 1].y == top.y)
    {
        m_Skyline[size_t(bestIndex)].width += m_Skyline[size_t(bestIndex) + 1].width;
        m_Skyline.erase(m_Skyline.begin() + bestIndex + 1);
    }
    if (bestIndex > 0 && m_Skyline[size_t(bestIndex) - 1].y == top.y)
    {
        m_Skyline[size_t(bestIndex) - 1].width += m_Skyline[size_t(bestIndex)].width;
        m_Skyline.erase(m_Skyline.begin() + bestIndex);
    }
    return true;
}
