#pragma once
// Adds one cube face's contribution to third-order spherical-harmonics coefficients
// (27 floats: red's 9, then green's, then blue's). The face is integrated over its
// texels with their solid angles, convolved with the cosine lobe and normalised so that
// the six faces together cover the sphere.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Vector3.h"

// The face must be format 5 (bytes A, R, G, B) or 6 (floats A, R, G, B); other formats
// change nothing. center points at the face, uAxis along a row, vAxis along a column.
void ProjectCubeFaceToSH(float (&coefficients)[27], const ImageReference& face, const Vector3f& uAxis, const Vector3f& vAxis, const Vector3f& center,
                         bool linearize);
