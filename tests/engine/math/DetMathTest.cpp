// detmath against the C library on seeded random inputs (the C library only as an oracle), the special
// values, and the exact degree forms.
#include "engine/math/DetMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// Feeds the same arguments to the detmath functions and to the C library and compares the two
// results as doubles. Inputs supplies seeded arguments, a UnaryCase ties one function to its
// reference and its input generator, and UlpDistance turns a pair of results into a count of
// representable steps. The random tests accept one step of difference; the special-value test
// accepts none and also compares signs. The degree forms have no direct library counterpart, so
// they are checked against known values at multiples of 90 and against radians elsewhere.
constexpr int kSamples = 100000;
constexpr double kPi = 3.14159265358979323846;

// splitmix64: a fixed, portable stream of inputs.
class Inputs {
public:
    // The seed is the whole state, so two generators built from the same seed yield the same
    // sequence.
    explicit Inputs(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        // Adding an odd constant modulo 2^64 visits all 2^64 states before one repeats. The
        // unsigned wrap-around is intended and well defined.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi).
    double Uniform(double lo, double hi) {
        // Dropping 11 bits leaves 53, which a double holds exactly, and scaling by 2^-53 maps them
        // into [0, 1). For example, a raw 2^63 becomes 2^52, then 0.5, so Uniform(-10, 10) returns
        // 0.
        return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1p-53);
    }
    /// Random sign times 2^e, e uniform in [minExp, maxExp).
    double LogUniform(double minExp, double maxExp) {
        // Drawing the exponent uniformly gives each power of two the same share, so tiny
        // magnitudes are as frequent as large ones. The sign takes a second draw in its own
        // statement, which fixes the order of the two draws.
        const double v = std::exp2(Uniform(minExp, maxExp));
        return (Next() & 1) ? -v : v;
    }
    /// Any finite float, widened.
    double AnyFloat() {
        for (;;) {
            // The low 32 bits are taken as a float pattern, so zeros and denormals can occur.
            // Patterns with all exponent bits set are infinities or NaNs and are redrawn, so one
            // call may consume several numbers.
            const float f = std::bit_cast<float>(static_cast<uint32_t>(Next()));
            if (std::isfinite(f)) {
                return f;
            }
        }
    }

private:
    uint64_t state;
};

// Distance in units in the last place, on the ordered integer line of doubles.
int64_t UlpDistance(double a, double b) {
    // Two NaNs count as equal whatever their payload or sign. A NaN on one side gives the largest
    // distance, which fails any tolerance.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<int64_t>::max();
    }
    // The raw bits of negative doubles grow with magnitude, so they are mirrored to run downwards
    // from zero. Both -0.0 and 0.0 map to 0, and -0x1p-1074 maps to -1, which puts it two steps
    // from 0x1p-1074.
    auto ordered = [](double d) {
        const int64_t i = std::bit_cast<int64_t>(d);
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The sample index is passed to `input` so that a generator can rotate through several ranges.
// Tables that leave `input` empty must not call it, because an empty std::function throws.
struct UnaryCase {
    const char* name;
    double (*ours)(double);
    double (*oracle)(double);
    std::function<double(Inputs&, int)> input;
};

// std::sin is overloaded, so a plain wrapper pins the double version and gives the table an
// ordinary function pointer. The wrappers below do the same.
double OracleSin(double x) {
    return std::sin(x);
}
double OracleCos(double x) {
    return std::cos(x);
}
double OracleTan(double x) {
    return std::tan(x);
}
double OracleAsin(double x) {
    return std::asin(x);
}
double OracleAcos(double x) {
    return std::acos(x);
}
double OracleAtan(double x) {
    return std::atan(x);
}

// A quarter each: near zero, medium (Cody-Waite reduction), huge (reduction against 2/pi), any float.
double TrigInput(Inputs& in, int i) {
    // The index picks the range, so 100000 samples give 25000 to each branch regardless of the
    // random values.
    switch (i % 4) {
        case 0:
            return in.Uniform(-10.0, 10.0);
        case 1:
            return in.LogUniform(-30.0, 20.0);
        case 2:
            return in.LogUniform(20.0, 1023.0);
        default:
            return in.AnyFloat();
    }
}

TEST(DetMath, WithinOneUlpOfTheCLibraryOnRandomInputs) {
    // Asin and Acos inputs stay inside [-1, 1]. Half of them are spread by exponent down to 2^-60,
    // since a uniform draw would hardly ever produce such small arguments.
    const UnaryCase cases[] = {
        {"Sin", detmath::Sin, OracleSin, TrigInput},
        {"Cos", detmath::Cos, OracleCos, TrigInput},
        {"Tan", detmath::Tan, OracleTan, TrigInput},
        {"Asin", detmath::Asin, OracleAsin,
         [](Inputs& in, int i) { return i % 2 ? in.Uniform(-1.0, 1.0) : in.LogUniform(-60.0, 0.0); }},
        {"Acos", detmath::Acos, OracleAcos,
         [](Inputs& in, int i) { return i % 2 ? in.Uniform(-1.0, 1.0) : in.LogUniform(-60.0, 0.0); }},
        {"Atan", detmath::Atan, OracleAtan,
         [](Inputs& in, int i) { return i % 2 ? in.Uniform(-3.0, 3.0) : in.LogUniform(-40.0, 80.0); }},
    };
    for (const UnaryCase& c : cases) {
        // Reseeding per function keeps a row's inputs independent of its place in the table. Sin,
        // Cos and Tan therefore see identical arguments.
        Inputs in(0x5EED0001u);
        int failures = 0;
        for (int i = 0; i < kSamples; i++) {
            const double x = c.input(in, i);
            const double ours = c.ours(x);
            const double oracle = c.oracle(x);
            // The order of the conditions matters: the counter advances only on a real mismatch.
            // The first five are printed, while all of them count towards the final check.
            if (UlpDistance(ours, oracle) > 1 && failures++ < 5) {
                ADD_FAILURE() << c.name << "(" << std::hexfloat << x << ") = " << ours << ", C library "
                              << oracle;
            }
        }
        EXPECT_EQ(failures, 0) << c.name;
    }
}

TEST(DetMath, Atan2WithinOneUlpOfTheCLibraryOnRandomInputs) {
    Inputs in(0x5EED0002u);
    int failures = 0;
    for (int i = 0; i < kSamples; i++) {
        // Mostly comparable magnitudes, some far apart (the |y/x| beyond 2^60 shortcuts).
        const double spread = i % 8 == 0 ? 100.0 : 30.0;
        // With a spread of 30 the exponents differ by less than 60, so |y/x| stays below 2^60.
        // With 100 the ratio can approach 2^200.
        const double y = in.LogUniform(-spread, spread);
        const double x = in.LogUniform(-spread, spread);
        const double ours = detmath::Atan2(y, x);
        const double oracle = std::atan2(y, x);
        if (UlpDistance(ours, oracle) > 1 && failures++ < 5) {
            ADD_FAILURE() << "Atan2(" << std::hexfloat << y << ", " << x << ") = " << ours << ", C library "
                          << oracle;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(DetMath, SpecialValuesMatchTheCLibraryBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> common = {0.0, -0.0, inf, -inf, nan, 0x1p-1074, -0x1p-1074};
    // The ends of the arcsine domain and points outside it. 1 + 2^-52 is the next double above 1
    // and must already give NaN.
    const std::vector<double> unitEnds = {1.0, -1.0, 2.0, -2.0, 1.0 + 0x1p-52};
    struct Special {
        // Its `input` stays empty here, because the arguments come from `common` and `extra`.
        UnaryCase function;
        std::vector<double> extra;
    };
    const Special functions[] = {
        {{"Sin", detmath::Sin, OracleSin, {}}, {}},
        {{"Cos", detmath::Cos, OracleCos, {}}, {}},
        {{"Tan", detmath::Tan, OracleTan, {}}, {}},
        {{"Asin", detmath::Asin, OracleAsin, {}}, unitEnds},
        {{"Acos", detmath::Acos, OracleAcos, {}}, unitEnds},
        {{"Atan", detmath::Atan, OracleAtan, {}}, {1.0, -1.0}},
    };
    for (const Special& s : functions) {
        std::vector<double> inputs = common;
        inputs.insert(inputs.end(), s.extra.begin(), s.extra.end());
        for (const double x : inputs) {
            const double ours = s.function.ours(x);
            const double oracle = s.function.oracle(x);
            EXPECT_EQ(UlpDistance(ours, oracle), 0)
                << s.function.name << "(" << x << ") = " << ours << " vs " << oracle;
            // A distance of 0 does not tell 0.0 from -0.0, so the sign is compared separately. NaN
            // results are skipped because their sign carries no meaning.
            if (!std::isnan(oracle)) {
                EXPECT_EQ(std::signbit(ours), std::signbit(oracle)) << s.function.name << "(" << x << ")";
            }
        }
    }
    // Covers signed zeros, the axes, infinities in each quadrant and NaN in either place. The last
    // two pairs have quotients that overflow (1e600) and underflow (-1e-600) a double.
    const double pairs[][2] = {{0.0, 0.0},      {-0.0, 0.0},  {0.0, -0.0},  {-0.0, -0.0}, {0.0, -1.0},
                               {-0.0, -1.0},    {1.0, 0.0},   {-1.0, -0.0}, {inf, inf},   {-inf, inf},
                               {inf, -inf},     {-inf, -inf}, {1.0, inf},   {-1.0, inf},  {1.0, -inf},
                               {-1.0, -inf},    {inf, 1.0},   {nan, 1.0},   {1.0, nan},   {1e300, 1e-300},
                               {1e-300, -1e300}};
    for (const auto& p : pairs) {
        const double ours = detmath::Atan2(p[0], p[1]);
        const double oracle = std::atan2(p[0], p[1]);
        EXPECT_EQ(UlpDistance(ours, oracle), 0) << "Atan2(" << p[0] << ", " << p[1] << ")";
        if (!std::isnan(oracle)) {
            EXPECT_EQ(std::signbit(ours), std::signbit(oracle)) << "Atan2(" << p[0] << ", " << p[1] << ")";
        }
    }
}

TEST(DetMath, DegreeFormsAreExactAtMultiplesOfNinety) {
    // sin and cos of k * 90 degrees for k = 0, 1, 2, 3 (mod 4).
    const double sines[4] = {0.0, 1.0, 0.0, -1.0};
    const double cosines[4] = {1.0, 0.0, -1.0, 0.0};
    for (int k = -12; k <= 12; k++) {
        // C++ `%` keeps the sign of the dividend, so k = -1 gives -1. Adding 4 and reducing again
        // gives 3, the index for -90 degrees.
        const int quadrant = ((k % 4) + 4) % 4;
        EXPECT_EQ(detmath::SinDeg(90.0 * k), sines[quadrant]) << k;
        EXPECT_EQ(detmath::CosDeg(90.0 * k), cosines[quadrant]) << k;
    }
    // Far from zero the reduction is still exact: 2^40 * 90 is a multiple of 360.
    EXPECT_EQ(detmath::SinDeg(0x1p40 * 90.0), 0.0);
    EXPECT_EQ(detmath::CosDeg(0x1p40 * 90.0), 1.0);
    // 90 * (2^40 + 1) needs fewer than 53 bits, so the sum is exact and lands precisely one
    // quarter turn further.
    EXPECT_EQ(detmath::SinDeg(0x1p40 * 90.0 + 90.0), 1.0);
    EXPECT_TRUE(std::isnan(detmath::SinDeg(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(detmath::CosDeg(std::numeric_limits<double>::quiet_NaN())));
}

TEST(DetMath, DegreeFormsAgreeWithRadiansElsewhere) {
    Inputs in(0x5EED0003u);
    for (int i = 0; i < 10000; i++) {
        const double degrees = in.Uniform(-1000.0, 1000.0);
        // 1000 degrees is about 17.45 radians, where neighbouring doubles lie 2^-48 (about
        // 3.6e-15) apart. The 1e-14 tolerance below covers that rounding.
        const double radians = degrees * (kPi / 180.0);
        // The only difference is where the argument is rounded: a few 1e-15 at these sizes.
        EXPECT_NEAR(detmath::SinDeg(degrees), std::sin(radians), 1e-14) << degrees;
        EXPECT_NEAR(detmath::CosDeg(degrees), std::cos(radians), 1e-14) << degrees;
    }
}

}  // namespace
}  // namespace engine
