#pragma once
// Where a video player's frames land on screen: the frame's rectangle inside a viewport
// for each aspect-ratio fit, and the layouts that cut one frame into the six faces of a
// cube render texture.

#include <cstdint>

// The frame's rectangle in units of the viewport (0 to 1).
struct VideoFrameRect
{
    float x, y, width, height;
};

// The rectangle for a viewport of W x H pixels and a video of videoWidth x videoHeight,
// with eyeOffset the stereo eye's horizontal offset (0 without stereo).
VideoFrameRect ComputeVideoFrameRect(int32_t aspectRatio, float viewportWidth, float viewportHeight, float videoWidth, float videoHeight, float eyeOffset);

// One of the four cube layouts: a grid of columns x rows and, per face (+X, -X, +Y, -Y,
// +Z, -Z), the cell taken from the frame (rows count from the texture's bottom).
struct VideoCubeLayout
{
    int32_t columns, rows;
    int32_t cells[6][2];
};

// The layout index for a frame of that width / height ratio.
int32_t ChooseVideoCubeLayout(float ratio);
const VideoCubeLayout& GetVideoCubeLayout(int32_t layout);
// Face destination corners: every face is flipped vertically, (0, 1) to (1, 0), except the
// last face of layout 0, drawn from (1, 0) to (0, 1).
void GetVideoCubeFaceCorners(int32_t layout, int32_t face, float corners[4]);
