#pragma once
// A plain bottom-left skyline packer, the reference the atlas layout is measured against.
// The skyline is the run of top edges of what has been placed, left to right; each
// rectangle goes where it rests lowest (leftmost among equals). Rectangles keep `padding`
// pixels to their right and above them, dropped where that would cross the atlas's right
// or top edge, as the atlas layout does.

#include <vector>

#include "Runtime/Math/Rect.h"

class SkylinePacker
{
public:
    void Reset(int width, int height, int padding);
    // Places a width x height rectangle; false when it fits nowhere.
    bool Insert(int width, int height, RectT<int>& placed);

private:
    struct Segment
    {
        int x, y, width;
    };
    std::vector<Segment> m_Skyline;
    int m_Width = 0, m_Height = 0, m_Padding = 0;
};
