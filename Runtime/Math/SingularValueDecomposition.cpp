// 3x3 singular value decomposition by the minimal-branching method of McAdams, Selle,
// Tamstorf, Teran and Sifakis (2011): a fixed number of approximate Jacobi sweeps on
// A^T * A gives V, sorting and a Givens QR of A * V gives U and the singular values.
// Rotations are carried as quaternions of their half angles (ch, sh).

#include "Runtime/Math/SingularValueDecomposition.h"

#include <cmath>

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
constexpr int kJacobiSweeps = 5;
constexpr float kGamma = 5.8284273f; // 3 + 2 * sqrt(2)
constexpr float kCosPiOver8 = 0.9238795f;
constexpr float kSinPiOver8 = 0.38268343f;
constexpr float kQREpsilon = 1e-15f;
constexpr float kPseudoInverseThreshold = 1e-6f;
constexpr float kSqrtHalf = 0.70710677f;

struct Decomposition
{
    Quaternionf u;
    Quaternionf v;
    float sigma[3];
};

// Quaternion of a rotation in the plane (p, q) that takes e_p towards e_q, from its half
// angle. The plane's normal axis k and the sign follow the cyclic order of (p, q, k).
Quaternionf PlaneRotation(int p, int q, float ch, float sh)
{
    Quaternionf r(0.0f, 0.0f, 0.0f, ch);
    int k = 3 - p - q;
    bool cyclic = (p + 1) % 3 == q;
    r[k] = cyclic ? sh : -sh;
    return r;
}

// Conjugates the symmetric matrix s by the rotation g: s = g^T * s * g.
void Conjugate(float s[3][3], const Matrix3x3f& g)
{
    float t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = s[r][0] * g.Get(0, c) + s[r][1] * g.Get(1, c) + s[r][2] * g.Get(2, c);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r][c] = g.Get(0, r) * t[0][c] + g.Get(1, r) * t[1][c] + g.Get(2, r) * t[2][c];
}

// A Givens rotation in plane (p, q) with cosine c and sine s as a matrix.
Matrix3x3f GivensMatrix(int p, int q, float c, float s)
{
    Matrix3x3f g;
    g.SetIdentity();
    g.Get(p, p) = c;
    g.Get(q, q) = c;
    g.Get(p, q) = -s;
    g.Get(q, p) = s;
    return g;
}

Quaternionf JacobiEigenVectors(float s[3][3])
{
    static const int kPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    Quaternionf v = Quaternionf::identity();
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        for (const auto& pair : kPairs)
        {
            int p = pair[0], q = pair[1];
            float ch = 2.0f * (s[p][p] - s[q][q]);
            float sh = s[p][q];
            if (kGamma * sh * sh < ch * ch)
            {
                float w = InvSqrtRefined(ch * ch + sh * sh);
                ch *= w;
                sh *= w;
            }
            else
            {
                ch = kCosPiOver8;
                sh = kSinPiOver8;
            }
            float c = ch * ch - sh * sh;
            float sine = 2.0f * sh * ch;
            Conjugate(s, GivensMatrix(p, q, c, sine));
            v = QuaternionMultiply(v, PlaneRotation(p, q, ch, sh));
        }
    }
    return v;
}

// Half angle of the rotation that takes (a1, a2) onto (|(a1, a2)|, 0).
void QRGivens(float a1, float a2, float& ch, float& sh)
{
    float squared = a1 * a1 + a2 * a2;
    float rho = std::sqrt(squared);
    sh = squared > kQREpsilon ? a2 : 0.0f;
    ch = std::fabs(a1) + std::fmax(rho, kQREpsilon);
    if (a1 < 0.0f)
        std::swap(ch, sh);
    float w = InvSqrtRefined(ch * ch + sh * sh);
    ch *= w;
    sh *= w;
}

Decomposition Decompose(const ColumnMatrix3x3& input)
{
    float a[3][3]; // a[row][column]
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            a[r][c] = input.columns[c][r];

    float s[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r][c] = a[0][r] * a[0][c] + a[1][r] * a[1][c] + a[2][r] * a[2][c];

    Decomposition result;
    result.v = JacobiEigenVectors(s);

    Matrix3x3f vMatrix;
    QuaternionToMatrix(result.v, vMatrix);
    float b[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = a[r][0] * vMatrix.Get(0, c) + a[r][1] * vMatrix.Get(1, c) + a[r][2] * vMatrix.Get(2, c);

    // Sort the columns by decreasing length; a swap takes column j to i and the negated
    // column i to j, a quarter turn that keeps V a rotation.
    float rho[3];
    for (int c = 0; c < 3; ++c)
        rho[c] = b[0][c] * b[0][c] + b[1][c] * b[1][c] + b[2][c] * b[2][c];
    static const int kSwaps[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& swap : kSwaps)
    {
        int i = swap[0], j = swap[1];
        if (rho[i] < rho[j])
        {
            for (int r = 0; r < 3; ++r)
            {
                float negated = -b[r][i];
                b[r][i] = b[r][j];
                b[r][j] = negated;
            }
            std::swap(rho[i], rho[j]);
            result.v = QuaternionMultiply(result.v, PlaneRotation(i, j, kSqrtHalf, kSqrtHalf));
        }
    }

    // QR by three Givens rotations: B = U * R with R upper triangular.
    static const int kEliminations[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    Quaternionf u = Quaternionf::identity();
    for (const auto& elimination : kEliminations)
    {
        int p = elimination[0], q = elimination[1];
        float ch, sh;
        QRGivens(b[p][p], b[q][p], ch, sh);
        float c = 1.0f - 2.0f * sh * sh;
        float sine = 2.0f * ch * sh;
        for (int col = 0; col < 3; ++col)
        {
            float bp = b[p][col], bq = b[q][col];
            b[p][col] = c * bp + sine * bq;
            b[q][col] = -sine * bp + c * bq;
        }
        u = QuaternionMultiply(u, PlaneRotation(p, q, ch, sh));
    }
    result.u = u;
    for (int i = 0; i < 3; ++i)
        result.sigma[i] = b[i][i];
    return result;
}
}

ColumnMatrix3x3 PseudoInverse3x3(const ColumnMatrix3x3& a)
{
    Decomposition d = Decompose(a);
    Matrix3x3f u, v;
    QuaternionToMatrix(d.u, u);
    QuaternionToMatrix(d.v, v);
    float inverse[3];
    for (int i = 0; i < 3; ++i)
        inverse[i] = std::fabs(d.sigma[i]) < kPseudoInverseThreshold ? 0.0f : ReciprocalRefined(d.sigma[i]);

    ColumnMatrix3x3 result;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            // (V * S+ * U^T)[r][c] = sum_k V[r][k] * S+[k] * U[c][k]
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += v.Get(r, k) * inverse[k] * u.Get(c, k);
            result.columns[c][r] = sum;
        }
        result.columns[c][3] = 0.0f;
    }
    return result;
}

Quaternionf ClosestRotation3x3(const ColumnMatrix3x3& a)
{
    Decomposition d = Decompose(a);
    return QuaternionMultiply(d.u, Conjugate(d.v));
}
