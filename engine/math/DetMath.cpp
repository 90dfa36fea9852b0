// Trigonometry after the freely distributable fdlibm algorithms: polynomial kernels on [-pi/4, pi/4],
// argument reduction by pi/2 in two or three pieces and, for huge arguments, against 2/pi in 24-bit chunks.
#include "engine/math/DetMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine::detmath {
namespace {

// Computes sine, cosine, tangent and their inverses in double precision from fixed polynomials,
// choosing ranges by comparing the high word of a double as an integer. Sin, Cos and Tan hand
// small arguments straight to a kernel; larger ones first go through RemPio2, which yields a
// quadrant count and a remainder held as head plus tail. The quadrant then picks the kernel and
// sign. SinDeg and CosDeg reduce in degrees before converting to radians. Asin and Acos share one
// rational approximation, and Atan2 adds quadrants and special cases around Atan.
int32_t Hi(double x) noexcept {
    return static_cast<int32_t>(std::bit_cast<uint64_t>(x) >> 32);
}
uint32_t Lo(double x) noexcept {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(x));
}
double FromWords(int32_t hi, uint32_t lo) noexcept {
    return std::bit_cast<double>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | lo);
}
// Clearing the low word leaves at most 21 significant bits, so the product of two such heads is
// exact in a double. The callers use this to recover rounding errors.
double WithLoZero(double x) noexcept {
    return FromWords(Hi(x), 0);
}

// The Hi constant is the nearest double and Lo is the part it misses; applying both carries pi/2
// well beyond the precision of one double.
constexpr double kHalfPiHi = 1.57079632679489655800e+00;  // 0x3FF921FB54442D18
constexpr double kHalfPiLo = 6.12323399573676603587e-17;  // 0x3C91A62633145C07
constexpr double kQuarterPiHi = 7.85398163397448278999e-01;
constexpr double kQuarterPiLo = 3.06161699786838301793e-17;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;
constexpr double kTwo24 = 1.67772160000000000000e+07;
constexpr double kTwoM24 = 5.96046447753906250000e-08;
constexpr double kDegToRad = 1.74532925199432954744e-02;  // pi / 180 rounded

// sin(x) ~ x + S1 x^3 + ... + S6 x^13 on [-pi/4, pi/4].
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;

// cos(x) ~ 1 - x^2/2 + C1 x^4 + ... + C6 x^14 on [-pi/4, pi/4].
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

// tan(x) ~ x + T0 x^3 + ... + T12 x^27 on [0, 0.67434].
constexpr double kT[13] = {
    3.33333333333334091986e-01, 1.33333333333201242699e-01, 5.39682539762260521377e-02,
    2.18694882948595424599e-02, 8.86323982359930005737e-03, 3.59207910759131235356e-03,
    1.45620945432529025516e-03, 5.88041240820264096874e-04, 2.46463134818469906812e-04,
    7.81794442939557092300e-05, 7.14072491382608190305e-05, -1.85586374855275456654e-05,
    2.59073051863633712884e-05,
};

// asin(x) = x + x^3 R(x^2) with R = P / Q, rational approximation on [0, 0.5].
constexpr double kPS0 = 1.66666666666666657415e-01;
constexpr double kPS1 = -3.25565818622400915405e-01;
constexpr double kPS2 = 2.01212532134862925881e-01;
constexpr double kPS3 = -4.00555345006794114027e-02;
constexpr double kPS4 = 7.91534994289814532176e-04;
constexpr double kPS5 = 3.47933107596021167570e-05;
constexpr double kQS1 = -2.40339491173441421878e+00;
constexpr double kQS2 = 2.02094576023350569471e+00;
constexpr double kQS3 = -6.88283971605453293030e-01;
constexpr double kQS4 = 7.70381505559019352791e-02;

// atan at the reduction points 0.5, 1, 1.5 and infinity, each as a head and a tail.
constexpr double kAtanHi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                               9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr double kAtanLo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                               1.39033110312309984516e-17, 6.12323399573676603587e-17};
// These are the coefficients of x - x^3 (AT0 + AT1 x^2 + ... + AT10 x^20), which Atan evaluates
// after reduction.
constexpr double kAT[11] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02,
};

// pi/2 in three pieces of 33 bits (each piece times an n below 2^20 is exact) plus tails.
constexpr double kInvHalfPi = 6.36619772367581382433e-01;
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
// Each tail is what remains of pi/2 after the pieces up to that point, so the second piece plus
// its tail adds up to the first tail.
constexpr double kHalfPi1Tail = 6.07710050650619224932e-11;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi2Tail = 2.02226624879595063154e-21;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kHalfPi3Tail = 8.47842766036889956997e-32;

// 2/pi in 24-bit chunks, enough for the largest double.
constexpr int32_t kTwoOverPi[66] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163, 0xABDEBB,
    0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129, 0xA73EE8, 0x8235F5,
    0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8,
    0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF, 0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D,
    0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B,
    0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3, 0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880,
    0x4D7327, 0x310606, 0x1556CA, 0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 in 24-bit chunks.
constexpr double kHalfPiChunks[8] = {
    1.57079625129699707031e+00, 7.54978941586159635335e-08, 5.39030252995776476554e-15,
    3.28200341580791294123e-22, 1.27065575308067607349e-29, 1.22933308981111328932e-36,
    2.73370053816464559624e-44, 2.16741683877804819444e-51,
};

double KernelSin(double x, double y, bool hasTail) noexcept {
    // Without the sign bit, the high word holds the exponent and the top significand bits, which
    // order as integers just as |x| does.
    const int32_t ix = Hi(x) & 0x7fffffff;
    if (ix < 0x3e400000) {  // |x| < 2^-27: sin x rounds to x
        return x;
    }
    const double z = x * x;
    const double v = z * x;
    const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
    if (!hasTail) {
        return x + v * (kS1 + z * r);
    }
    // The tail y adds roughly y * (1 - x^2/2), the first-order change of the sine; small terms are
    // gathered first and x is applied last to limit rounding.
    return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

double KernelCos(double x, double y) noexcept {
    const int32_t ix = Hi(x) & 0x7fffffff;
    if (ix < 0x3e400000) {  // |x| < 2^-27: cos x rounds to 1
        return 1.0;
    }
    const double z = x * x;
    const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    if (ix < 0x3fd33333) {  // |x| < 0.3
        // The tail enters as -x * y, because the slope of the cosine near x is about -x.
        return 1.0 - (0.5 * z - (z * r - x * y));
    }
    // Subtract a quarter of x^2 (rounded to few bits) from 1 first so the final subtraction is exact.
    const double qx = ix > 0x3fe90000 ? 0.28125 : FromWords(ix - 0x00200000, 0);
    // The same qx is taken from 1 and from x^2/2, so a - hz still equals 1 - x^2/2. For |x| = 0.5,
    // qx is 0.125, a is 0.875 and hz is 0.
    const double hz = 0.5 * z - qx;
    const double a = 1.0 - qx;
    return a - (hz - (z * r - x * y));
}

// tan(x + y) for sign +1, -1/tan(x + y) for sign -1; |x| <= pi/4.
double KernelTan(double x, double y, int sign) noexcept {
    const int32_t hx = Hi(x);
    const int32_t ix = hx & 0x7fffffff;
    if (ix < 0x3e300000) {  // |x| < 2^-28
        // An exact zero with sign -1 gives positive infinity for either sign of zero.
        if (x == 0.0 && sign == -1) {
            return 1.0 / std::fabs(x);
        }
        if (sign == 1) {
            return x;
        }
        // -1 / (x + y) with the quotient split so the error stays below one ulp.
        const double w = x + y;
        const double z = WithLoZero(w);
        // z is the short head of w and v is the rest of x + y. The product t * z is then exact, so
        // s measures the error of the rounded quotient and the last line corrects it.
        const double v = y - (z - x);
        const double a = -1.0 / w;
        const double t = WithLoZero(a);
        const double s = 1.0 + t * z;
        return t + a * (s + t * v);
    }
    const bool large = ix >= 0x3fe59428;  // |x| >= 0.6744: use tan(pi/4 - x)
    if (large) {
        // The reduction works on the magnitude; hx keeps the original sign for the final result.
        if (hx < 0) {
            x = -x;
            y = -y;
        }
        // Subtracting heads and tails separately keeps the bits that a single rounded pi/4 would
        // lose. The tail is folded into x, so y restarts at 0.
        const double z = kQuarterPiHi - x;
        const double w = kQuarterPiLo - y;
        x = z + w;
        y = 0.0;
    }
    const double z = x * x;
    double w = z * z;
    // Odd and even halves of the polynomial, evaluated in w = x^4.
    double r = kT[1] + w * (kT[3] + w * (kT[5] + w * (kT[7] + w * (kT[9] + w * kT[11]))));
    double v = z * (kT[2] + w * (kT[4] + w * (kT[6] + w * (kT[8] + w * (kT[10] + w * kT[12])))));
    double s = z * x;
    r = y + z * (s * (r + v) + y);
    // The largest correction term is added last, after the smaller ones have been summed.
    r += kT[0] * s;
    w = x + r;
    if (large) {
        v = static_cast<double>(sign);
        // Here w is T = tan(pi/4 - x), and the expression is (1 - T) / (1 + T) rewritten around 1;
        // sign -1 gives the negative reciprocal. For T = 0.1 and sign 1 it is 1 - 2 * (0.1 - 0.01
        // / 1.1), about 0.818.
        const double result = v - 2.0 * (x - (w * w / (w + v) - r));
        return hx < 0 ? -result : result;
    }
    if (sign == 1) {
        return w;
    }
    // A plain -1 / w would carry the rounding of both w and the division, so the head and tail
    // correction from the tiny-argument branch is repeated here.
    const double zz = WithLoZero(w);
    v = r - (zz - x);
    const double a = -1.0 / w;
    const double t = WithLoZero(a);
    s = 1.0 + t * zz;
    return t + a * (s + t * v);
}

// Reduces the 24-bit chunks x[0..nx) (value x * 2^e0) modulo pi/2: returns the low three bits of the
// quotient and the remainder as y[0] + y[1].
int KernelRemPio2(const double* x, double* y, int e0, int nx) noexcept {
    constexpr int jk = 4;  // terms of 2/pi kept beyond those the exponent needs
    constexpr int jp = jk;
    int iq[20] = {};
    double f[20] = {}, fq[20] = {}, q[20] = {};

    const int jx = nx - 1;
    // Chunks of 2/pi before jv contribute only multiples of 8 to the quotient, and those are
    // discarded. For |x| = 2^30, e0 is 7, so jv is 0 and q0 is -17.
    int jv = (e0 - 3) / 24;
    if (jv < 0) {
        jv = 0;
    }
    int q0 = e0 - 24 * (jv + 1);

    // Positions before the start of the table are filled with 0, so the sums below need no special
    // case.
    for (int i = 0, j = jv - jx; i <= jx + jk; i++, j++) {
        f[i] = j < 0 ? 0.0 : static_cast<double>(kTwoOverPi[j]);
    }
    for (int i = 0; i <= jk; i++) {
        double fw = 0.0;
        for (int j = 0; j <= jx; j++) {
            // Each product of two 24-bit integers fits in 48 bits and at most three are added, so
            // these sums are exact.
            fw += x[j] * f[jx + i - j];
        }
        q[i] = fw;
    }

    int jz = jk;
    int n = 0;
    int ih = 0;
    double z = 0.0;
    for (;;) {
        // Distill q[] into 24-bit integers iq[], lowest first.
        z = q[jz];
        // Each step keeps the low 24 bits as one digit and carries the rest into the next more
        // significant term.
        for (int i = 0, j = jz; j > 0; i++, j--) {
            const double fw = static_cast<double>(static_cast<int32_t>(kTwoM24 * z));
            iq[i] = static_cast<int32_t>(z - kTwo24 * fw);
            z = q[j - 1] + fw;
        }

        // Scaling by 2^q0 puts the binary point in place, so the integer part of z now belongs to
        // the quotient.
        z = std::ldexp(z, q0);
        z -= 8.0 * std::floor(z * 0.125);  // integer part beyond 8 does not matter
        n = static_cast<int32_t>(z);
        z -= static_cast<double>(n);
        ih = 0;
        if (q0 > 0) {  // iq[jz-1] holds low integer bits
            // With q0 = 2 the top two bits of this digit are integer bits; they move into n, and
            // the next bit tells whether the fraction reaches one half.
            const int i = iq[jz - 1] >> (24 - q0);
            n += i;
            iq[jz - 1] -= i * (1 << (24 - q0));
            ih = iq[jz - 1] >> (23 - q0);
        } else if (q0 == 0) {
            // The digit is wholly fractional here, so its top bit is the one-half bit.
            ih = iq[jz - 1] >> 23;
        } else if (z >= 0.5) {
            ih = 2;
        }

        if (ih > 0) {  // fraction above one half: take 1 - fraction and round the quotient up
            n += 1;
            int carry = 0;
            // This negates the fraction digit by digit: the lowest nonzero digit is taken from
            // 2^24 and those above it from 2^24 - 1. Digits 0, 5, 7, lowest first, become 0,
            // 0xFFFFFB, 0xFFFFF8.
            for (int i = 0; i < jz; i++) {
                const int j = iq[i];
                if (carry == 0) {
                    if (j != 0) {
                        carry = 1;
                        iq[i] = 0x1000000 - j;
                    }
                } else {
                    iq[i] = 0xffffff - j;
                }
            }
            // The complement also set the integer bits already moved into n, so they are masked
            // off again.
            if (q0 == 1) {
                iq[jz - 1] &= 0x7fffff;
            } else if (q0 == 2) {
                iq[jz - 1] &= 0x3fffff;
            }
            if (ih == 2) {
                z = 1.0 - z;
                if (carry != 0) {
                    // Nonzero lower digits borrowed one unit, worth 2^q0, from z.
                    z -= std::ldexp(1.0, q0);
                }
            }
        }

        // A fraction that cancelled to zero needs more terms of 2/pi.
        if (z != 0.0) {
            break;
        }
        int bits = 0;
        // A nonzero digit among those added by an earlier pass means enough significant bits
        // survive to stop.
        for (int i = jz - 1; i >= jk; i--) {
            bits |= iq[i];
        }
        if (bits != 0) {
            break;
        }
        int k = 1;
        // k counts how many leading digits vanished, and that many further terms are requested.
        while (k < jk && iq[jk - k] == 0) {
            k++;
        }
        // Stopping here keeps the index jx + jz + k inside the 20-element arrays.
        if (jz + k >= 20 - jx) {
            break;
        }
        // The new terms extend q at its least significant end, and the whole distillation then
        // runs again with the larger jz.
        for (int i = jz + 1; i <= jz + k; i++) {
            f[jx + i] = static_cast<double>(kTwoOverPi[jv + i]);
            double fw = 0.0;
            for (int j = 0; j <= jx; j++) {
                fw += x[j] * f[jx + i - j];
            }
            q[i] = fw;
        }
        jz += k;
    }

    if (z == 0.0) {  // chop off zero terms
        // Each dropped digit lowers the scale by 24 bits, so q0 has to follow jz.
        jz -= 1;
        q0 -= 24;
        while (jz > 0 && iq[jz] == 0) {
            jz--;
            q0 -= 24;
        }
    } else {  // split z into 24-bit pieces if needed
        // Undoing the earlier scaling turns z back into integer form; if it exceeds 24 bits it is
        // split into two digits.
        z = std::ldexp(z, -q0);
        if (z >= kTwo24) {
            const double fw = static_cast<double>(static_cast<int32_t>(kTwoM24 * z));
            iq[jz] = static_cast<int32_t>(z - kTwo24 * fw);
            jz += 1;
            q0 += 24;
            iq[jz] = static_cast<int32_t>(fw);
        } else {
            iq[jz] = static_cast<int32_t>(z);
        }
    }

    double fw = std::ldexp(1.0, q0);
    // Digits become doubles again, each weighted 2^-24 below the one above it.
    for (int i = jz; i >= 0; i--) {
        q[i] = fw * static_cast<double>(iq[i]);
        fw *= kTwoM24;
    }
    for (int i = jz; i >= 0; i--) {
        fw = 0.0;
        // This multiplies the fraction by pi/2 chunk by chunk; fq[0] receives the most significant
        // partial sum.
        for (int k = 0; k <= jp && k <= jz - i; k++) {
            fw += kHalfPiChunks[k] * q[i + k];
        }
        fq[jz - i] = fw;
    }

    fw = 0.0;
    // Adding from the smallest term up limits rounding error.
    for (int i = jz; i >= 0; i--) {
        fw += fq[i];
    }
    // When the quotient was rounded up, the fraction was replaced by its distance to the next
    // integer, so the remainder is negative.
    y[0] = ih == 0 ? fw : -fw;
    // Subtracting the rounded head from the largest term and adding the others recovers what the
    // head lost; that becomes the tail.
    fw = fq[0] - fw;
    for (int i = 1; i <= jz; i++) {
        fw += fq[i];
    }
    y[1] = ih == 0 ? fw : -fw;
    return n & 7;
}

// x = n * pi/2 + (y0 + y1) with |y0 + y1| <= pi/4 (a little more at the seams); x finite, |x| > pi/4.
int RemPio2(double x, double& y0, double& y1) noexcept {
    const int32_t hx = Hi(x);
    const int32_t ix = hx & 0x7fffffff;
    if (ix <= 0x413921fb) {  // |x| below about 2^19 * pi/2: Cody-Waite with up to three pieces
        const double t = std::fabs(x);
        // Adding 0.5 before truncation picks the nearest multiple, which keeps the remainder
        // within about pi/4 of zero.
        const int32_t n = static_cast<int32_t>(t * kInvHalfPi + 0.5);
        const double fn = static_cast<double>(n);
        double r = t - fn * kHalfPi1;
        double w = fn * kHalfPi1Tail;
        const int32_t j = ix >> 20;
        y0 = r - w;
        // The drop in exponent from x to y0 shows how many leading bits cancelled; beyond 16 the
        // first piece and its tail no longer give enough accuracy.
        int32_t i = j - ((Hi(y0) >> 20) & 0x7ff);
        if (i > 16) {  // heavy cancellation: the second piece
            double tt = r;
            w = fn * kHalfPi2;
            r = tt - w;
            // The bracket recovers the rounding error of the subtraction just made and folds it
            // into the new tail.
            w = fn * kHalfPi2Tail - ((tt - r) - w);
            y0 = r - w;
            i = j - ((Hi(y0) >> 20) & 0x7ff);
            if (i > 49) {  // and the third
                tt = r;
                w = fn * kHalfPi3;
                r = tt - w;
                w = fn * kHalfPi3Tail - ((tt - r) - w);
                y0 = r - w;
            }
        }
        // The tail keeps what rounding to y0 dropped.
        y1 = (r - y0) - w;
        if (hx < 0) {
            y0 = -y0;
            y1 = -y1;
            // Negating n still selects the right quadrant: -1 & 3 is 3, where the sine is minus
            // the cosine of the remainder.
            return -n;
        }
        return n;
    }
    // Split |x| into three 24-bit integer chunks scaled by 2^e0.
    const int32_t e0 = (ix >> 20) - 1046;
    // Lowering the exponent by e0 puts z in [2^23, 2^24), so its integer part is exactly the first
    // 24-bit chunk.
    double z = FromWords(ix - e0 * (1 << 20), Lo(x));
    double tx[3];
    for (int i = 0; i < 2; i++) {
        tx[i] = static_cast<double>(static_cast<int32_t>(z));
        z = (z - tx[i]) * kTwo24;
    }
    tx[2] = z;
    int nx = 3;
    // Trailing zero chunks add nothing to the products, so they are dropped; the first chunk is
    // kept.
    while (nx > 1 && tx[nx - 1] == 0.0) {
        nx--;
    }
    double y[2];
    const int n = KernelRemPio2(tx, y, e0, nx);
    if (hx < 0) {
        y0 = -y[0];
        y1 = -y[1];
        return -n;
    }
    y0 = y[0];
    y1 = y[1];
    return n;
}

// The polynomial ratio shared by asin and acos: R(t) with asin(x) = x + x * R(x^2).
double AsinRatio(double t, double& q) noexcept {
    // Only the numerator is returned; the denominator comes back through q and the caller does the
    // division.
    const double p = t * (kPS0 + t * (kPS1 + t * (kPS2 + t * (kPS3 + t * (kPS4 + t * kPS5)))));
    q = 1.0 + t * (kQS1 + t * (kQS2 + t * (kQS3 + t * kQS4)));
    return p;
}

// Sine of quadrant * pi/2 + (y0 + y1), for |y0 + y1| <= pi/4 and quadrant in 0..3; the cosine is the
// sine one quadrant on.
double SinInQuadrant(int quadrant, double y0, double y1, bool hasTail) noexcept {
    // Adding a quarter turn cycles sine, cosine, minus sine, minus cosine.
    switch (quadrant) {
        case 0:
            return KernelSin(y0, y1, hasTail);
        case 1:
            return KernelCos(y0, y1);
        case 2:
            return -KernelSin(y0, y1, hasTail);
        default:
            return -KernelCos(y0, y1);
    }
}

// Sine of degrees + 90 * quarterTurns. The remainder by 90 is exact, so multiples of 90 reduce to
// exactly 0.
double SinDegTurned(double degrees, int quarterTurns) noexcept {
    if (!std::isfinite(degrees)) {
        // Infinity minus itself gives NaN, and a NaN stays NaN.
        return degrees - degrees;
    }
    int quotient = 0;
    const double r = std::remquo(degrees, 90.0, &quotient);
    // For 150 degrees the quotient is 2 and r is -30, so the sine is -sin(-30) = 0.5. The cosine
    // of 60 degrees has quotient 1 plus one turn, again quadrant 2 with r = -30.
    const int quadrant = ((quotient & 3) + quarterTurns) & 3;
    if (r == 0.0) {
        constexpr double kExact[4] = {0.0, 1.0, 0.0, -1.0};
        return kExact[quadrant];
    }
    // |r| is at most 45 degrees, so the converted angle stays within the kernels' range and needs
    // no tail.
    return SinInQuadrant(quadrant, r * kDegToRad, 0.0, false);
}

}  // namespace

double Sin(double x) noexcept {
    const int32_t ix = Hi(x) & 0x7fffffff;
    // This is the high word of pi/4, the limit up to which the kernel can be used without
    // reduction.
    if (ix <= 0x3fe921fb) {
        return KernelSin(x, 0.0, false);
    }
    // An exponent of all ones means infinity or NaN, and the subtraction gives NaN for both.
    if (ix >= 0x7ff00000) {
        return x - x;
    }
    double y0 = 0.0, y1 = 0.0;
    const int n = RemPio2(x, y0, y1);
    return SinInQuadrant(n & 3, y0, y1, true);
}

double Cos(double x) noexcept {
    const int32_t ix = Hi(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {
        return KernelCos(x, 0.0);
    }
    if (ix >= 0x7ff00000) {
        return x - x;
    }
    double y0 = 0.0, y1 = 0.0;
    const int n = RemPio2(x, y0, y1);
    // The cosine is the sine one quadrant further on, so only the quadrant number changes.
    return SinInQuadrant(((n & 3) + 1) & 3, y0, y1, true);
}

double Tan(double x) noexcept {
    const int32_t ix = Hi(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {
        return KernelTan(x, 0.0, 1);
    }
    if (ix >= 0x7ff00000) {
        return x - x;
    }
    double y0 = 0.0, y1 = 0.0;
    const int n = RemPio2(x, y0, y1);
    // Tangent repeats every two quadrants; in an odd one, tan(r + pi/2) is -1 / tan(r), which the
    // kernel computes for sign -1.
    return KernelTan(y0, y1, (n & 1) == 0 ? 1 : -1);
}

double Asin(double x) noexcept {
    const int32_t hx = Hi(x);
    const int32_t ix = hx & 0x7fffffff;
    if (ix >= 0x3ff00000) {  // |x| >= 1
        // Both words are needed to tell exactly 1 from values just above it, which fall through to
        // the NaN return.
        if (((ix - 0x3ff00000) | static_cast<int32_t>(Lo(x))) == 0) {
            return x * kHalfPiHi + x * kHalfPiLo;
        }
        return (x - x) / (x - x);
    }
    if (ix < 0x3fe00000) {  // |x| < 0.5
        if (ix < 0x3e400000) {
            return x;
        }
        double q = 0.0;
        const double t = x * x;
        const double p = AsinRatio(t, q);
        return x + x * (p / q);
    }
    // 0.5 <= |x| < 1: asin(x) = pi/2 - 2 asin(sqrt((1 - |x|) / 2)).
    const double w = 1.0 - std::fabs(x);
    const double t = w * 0.5;
    double q = 0.0;
    double p = AsinRatio(t, q);
    const double s = std::sqrt(t);
    double result = 0.0;
    if (ix >= 0x3fef3333) {  // |x| > 0.975
        // This close to 1, s is small, so its rounding error matters little beside pi/2 and no
        // split is needed.
        result = kHalfPiHi - (2.0 * (s + s * (p / q)) - kHalfPiLo);
    } else {
        const double head = WithLoZero(s);
        // c is the part of the square root that head leaves out, found from t - head^2, which is
        // computed without rounding the square.
        const double c = (t - head * head) / (s + head);
        const double r = p / q;
        p = 2.0 * s * r - (kHalfPiLo - 2.0 * c);
        q = kQuarterPiHi - 2.0 * head;
        // pi/2 is applied as two halves of pi/4, so the large parts cancel in q before the small
        // correction p is subtracted.
        result = kQuarterPiHi - (p - q);
    }
    return hx > 0 ? result : -result;
}

double Acos(double x) noexcept {
    const int32_t hx = Hi(x);
    const int32_t ix = hx & 0x7fffffff;
    if (ix >= 0x3ff00000) {  // |x| >= 1
        if (((ix - 0x3ff00000) | static_cast<int32_t>(Lo(x))) == 0) {
            return hx > 0 ? 0.0 : kPi + 2.0 * kHalfPiLo;
        }
        return (x - x) / (x - x);
    }
    double q = 0.0;
    if (ix < 0x3fe00000) {  // |x| < 0.5
        // Below roughly 2^-57, x is too small to change pi/2 in a double.
        if (ix <= 0x3c600000) {
            return kHalfPiHi + kHalfPiLo;
        }
        const double z = x * x;
        const double p = AsinRatio(z, q);
        const double r = p / q;
        return kHalfPiHi - (x - (kHalfPiLo - x * r));
    }
    if (hx < 0) {  // x <= -0.5
        // For negative x the identity is pi - 2 asin(sqrt((1 + x) / 2)), which keeps the ratio's
        // argument at or below 0.25.
        const double z = (1.0 + x) * 0.5;
        const double p = AsinRatio(z, q);
        const double s = std::sqrt(z);
        const double r = p / q;
        const double w = r * s - kHalfPiLo;
        return kPi - 2.0 * (s + w);
    }
    // x >= 0.5
    const double z = (1.0 - x) * 0.5;
    // Here acos(x) is 2 asin(sqrt((1 - x) / 2)): x = 0.5 gives z = 0.25 and s = 0.5. The root is
    // split as in Asin to keep its lost bits.
    const double s = std::sqrt(z);
    const double head = WithLoZero(s);
    const double c = (z - head * head) / (s + head);
    const double p = AsinRatio(z, q);
    const double r = p / q;
    const double w = r * s + c;
    return 2.0 * (head + w);
}

double Atan(double x) noexcept {
    const int32_t hx = Hi(x);
    const int32_t ix = hx & 0x7fffffff;
    if (ix >= 0x44100000) {  // |x| >= 2^66 or NaN
        if (std::isnan(x)) {
            return x + x;
        }
        // Beyond this size the result is indistinguishable from pi/2 with the sign of x.
        return hx > 0 ? kAtanHi[3] + kAtanLo[3] : -kAtanHi[3] - kAtanLo[3];
    }
    int id = -1;
    if (ix < 0x3fdc0000) {  // |x| < 0.4375
        if (ix < 0x3e200000) {
            return x;
        }
    } else {
        x = std::fabs(x);
        if (ix < 0x3ff30000) {      // |x| < 1.1875
            if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
                id = 0;
                // This is (x - c) / (1 + c x) for c = 0.5, scaled by 2; atan(c) is added back from
                // the table. The other branches use c = 1, 1.5 and infinity.
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {  // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ix < 0x40038000) {  // |x| < 2.4375
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {  // 2.4375 <= |x| < 2^66
            id = 3;
            x = -1.0 / x;
        }
    }
    const double z = x * x;
    const double w = z * z;
    // Odd and even coefficients are summed separately in powers of x^4.
    const double s1 = z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
    const double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
    if (id < 0) {
        return x - x * (s1 + s2);
    }
    // The table's tail joins the small terms before the head is applied. An input of 1 reduces to
    // 0 and returns the entry for pi/4.
    const double result = kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
    return hx < 0 ? -result : result;
}

double Atan2(double y, double x) noexcept {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    if (x == 1.0) {
        return Atan(y);
    }
    const int32_t ix = Hi(x) & 0x7fffffff;
    const int32_t iy = Hi(y) & 0x7fffffff;
    // Bit 0 holds the sign of y and bit 1 the sign of x; signbit is used so that negative zeros
    // count too.
    const int m = (std::signbit(y) ? 1 : 0) | (std::signbit(x) ? 2 : 0);

    if (y == 0.0) {
        switch (m) {
            case 0:
            case 1:
                return y;  // atan2(+-0, +anything) = +-0
            case 2:
                return kPi;  // atan2(+0, -anything) = pi
            default:
                return -kPi;  // atan2(-0, -anything) = -pi
        }
    }
    if (x == 0.0) {
        return m & 1 ? -kHalfPiHi : kHalfPiHi;
    }
    // Infinities are settled before the division, since infinity over infinity would be NaN; two
    // infinite arguments give a diagonal angle.
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            switch (m) {
                case 0:
                    return kQuarterPiHi;
                case 1:
                    return -kQuarterPiHi;
                case 2:
                    return 3.0 * kQuarterPiHi;
                default:
                    return -3.0 * kQuarterPiHi;
            }
        }
        switch (m) {
            case 0:
                return 0.0;
            case 1:
                return -0.0;
            case 2:
                return kPi;
            default:
                return -kPi;
        }
    }
    if (std::isinf(y)) {
        return m & 1 ? -kHalfPiHi : kHalfPiHi;
    }

    const int32_t k = (iy - ix) >> 20;  // difference of the exponents
    double z = 0.0;
    if (k > 60) {  // |y/x| > 2^60
        z = kHalfPiHi + 0.5 * kPiLo;
    } else if ((m & 2) != 0 && k < -60) {  // |y|/x < -2^-60
        // The ratio is negligible here, so the switch below returns pi with the sign of y.
        z = 0.0;
    } else {
        // Taking the magnitude gives a first-quadrant angle, which the switch then reflects by the
        // signs: for y = 1 and x = -1, z is pi/4 and the result is 3 pi/4.
        z = Atan(std::fabs(y / x));
    }
    switch (m) {
        case 0:
            return z;
        case 1:
            return -z;
        case 2:
            return kPi - (z - kPiLo);
        default:
            return (z - kPiLo) - kPi;
    }
}

double SinDeg(double degrees) noexcept {
    return SinDegTurned(degrees, 0);
}

double CosDeg(double degrees) noexcept {
    // One quarter turn converts sine to cosine after the exact reduction, so CosDeg(90) is exactly
    // 0.
    return SinDegTurned(degrees, 1);
}

}  // namespace engine::detmath
