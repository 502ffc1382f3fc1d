#pragma once
// The 2D affine transform of the graphics layer the view classes use: the matrix
// [a b 0; c d 0; tx ty 1] applied to row vectors, with the platform's concatenation order
// (Concat(t1, t2) applies t1 first) and inversion (a singular transform is returned as is).

#include <cmath>

struct CGAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

inline CGAffineTransform CGAffineTransformMakeRotation(double angle)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return CGAffineTransform{cosine, sine, -sine, cosine, 0.0, 0.0};
}

inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0.0)
        return t;
    return CGAffineTransform{t.d / determinant,  -t.b / determinant, -t.c / determinant, t.a / determinant,
                             (t.c * t.ty - t.d * t.tx) / determinant, (t.b * t.tx - t.a * t.ty) / determinant};
}
