// The 25 orbital velocity instances whose orbital group is in the random-polynomial form.
#include "Runtime/ParticleSystem/OrbitalVelocityKernels.h"

NUVRO_INSTANTIATE_ORBITAL_FORM(kCurveFormRandomPolynomial);
