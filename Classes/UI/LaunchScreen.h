#pragma once
// The launch screen's choice of launch image: the names to try, best first, for the
// device idiom (0 phone, 1 tablet), the orientations the bundle supports, the screen in
// points, the orientation it is shown in and the screen scale.

#include <string>
#include <vector>

// The bundle's supported interface orientations; landscapeLeft stands for orientation 3
// and landscapeRight for orientation 4.
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

// "-Portrait" or "-Landscape": the orientation's own kind when the mask allows it, else
// portrait when any portrait orientation is allowed.
const char* OrientationSuffix(const OrientationMask& mask, int orientation);
std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, double width, double height, int orientation, double scale);
