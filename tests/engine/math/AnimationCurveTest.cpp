// AnimationCurve: the Hermite evaluation order, clamping, steps and key insertion.
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Pins down how an animation curve is evaluated and edited. Evaluation tests compare results
// either bit for bit with frozen patterns or with exactly representable values worked out by hand,
// so a reordered formula fails even when it is mathematically equal. Further tests cover times
// outside the keys, infinite tangents that turn a segment into a step, and the factory functions.
// The last ones check that keys stay sorted by time however they are added.
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Sample {
    float t;
    uint32_t bits;
};

// Compares the raw bits of the float, so a difference in the last place fails, and so would a zero
// of the wrong sign.
void ExpectBits(const AnimationCurve& curve, const Sample& s) {
    const float v = curve.Evaluate(s.t);
    EXPECT_EQ(std::bit_cast<uint32_t>(v), s.bits) << "t = " << s.t << " gave " << v;
}

TEST(AnimationCurve, EaseInOutMatchesFrozenBits) {
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // With flat tangents the curve is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // whose bits are 0x3E200000.
    for (const Sample& s : {Sample{0.0f, 0x00000000u}, Sample{0.25f, 0x3E200000u}, Sample{0.5f, 0x3F000000u},
                            Sample{1.0f, 0x3F800000u}}) {
        ExpectBits(ease, s);
    }
    const AnimationCurve launch = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, -2.0f);
    for (const Sample& s : {Sample{0.1f, 0xBD656042u}, Sample{0.3f, 0xBEDD2F1Bu}, Sample{0.7f, 0xBFC8B438u},
                            Sample{0.9f, 0xBFF8D4FEu}}) {
        ExpectBits(launch, s);
    }
}

TEST(AnimationCurve, UnevenKeysAndTangentsMatchFrozenBits) {
    const AnimationCurve curve({Keyframe(0.1f, 0.2f, 0.0f, 1.7f), Keyframe(0.4f, -0.35f, -2.3f, 0.6f),
                                Keyframe(1.3f, 0.9f, 0.25f, 0.0f)});
    // The first three times fall between the first two keys and the rest in the longer second
    // segment, so both lengths, 0.3 and 0.9, are exercised.
    const Sample samples[] = {{0.15f, 0x3E6FE1A9u}, {0.3f, 0xBD8A0CEAu}, {0.39f, 0xBEA6FF68u},
                              {0.5f, 0xBE863E66u},  {1.0f, 0x3F1524CCu}, {1.29f, 0x3F65AC65u}};
    for (const Sample& s : samples) {
        ExpectBits(curve, s);
    }
}

TEST(AnimationCurve, TangentsScaleWithTheSegmentLength) {
    // Hand-computed with dt = 2: m0 = 2 * 2, m1 = -1 * 2; then (0, 3) to (4, 0) with m0 = 0, m1 = 0.5 * 2.
    const AnimationCurve curve({Keyframe(0.0f, 1.0f, 0.0f, 2.0f), Keyframe(2.0f, 3.0f, -1.0f, 0.0f),
                                Keyframe(4.0f, 0.0f, 0.5f, 0.0f)});
    struct Case {
        float t, value;
    };
    // At t = 0.5 the position within the segment is 0.25, and the weights are 0.84375, 0.140625,
    // 0.15625 and -0.046875. So the value is 1 * 0.84375 + 4 * 0.140625 + 3 * 0.15625 + 2 *
    // 0.046875 = 1.96875.
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.96875f}, {1.0f, 2.75f}, {1.5f, 3.15625f},
                          {2.0f, 3.0f}, {3.0f, 1.375f},   {4.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(curve.Evaluate(c.t), c.value) << c.t;
    }
}

TEST(AnimationCurve, ClampsOutsideTheKeys) {
    // Both keys have slope 3, so carrying the tangents on past the ends would give values other
    // than the 5 and 7 expected here.
    const AnimationCurve curve({Keyframe(1.0f, 5.0f, 3.0f, 3.0f), Keyframe(2.0f, 7.0f, 3.0f, 3.0f)});
    EXPECT_EQ(curve.Evaluate(-10.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 7.0f);
    EXPECT_EQ(curve.Evaluate(100.0f), 7.0f);
    // A NaN time gives the first key's value, and a curve without keys gives 0.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 5.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    const AnimationCurve single({Keyframe(3.0f, -4.0f, 1.0f, 1.0f)});
    for (const float t : {-1.0f, 3.0f, 10.0f}) {
        EXPECT_EQ(single.Evaluate(t), -4.0f) << t;
    }
}

TEST(AnimationCurve, InfiniteTangentHoldsTheFirstValue) {
    struct Case {
        float out0, in1;
    };
    // An infinite tangent of either sign, on either end of the segment, is enough to make it a
    // step. The value jumps to 9 exactly at the second key's time.
    const Case steps[] = {{kInf, 0.0f}, {0.0f, kInf}, {-kInf, 0.0f}, {0.0f, -kInf}};
    for (const Case& c : steps) {
        const AnimationCurve curve({Keyframe(0.0f, 5.0f, 0.0f, c.out0), Keyframe(1.0f, 9.0f, c.in1, 0.0f),
                                    Keyframe(2.0f, 3.0f, 0.0f, 0.0f)});
        EXPECT_EQ(curve.Evaluate(0.5f), 5.0f) << c.out0 << " " << c.in1;
        EXPECT_EQ(curve.Evaluate(0.999f), 5.0f) << c.out0 << " " << c.in1;
        EXPECT_EQ(curve.Evaluate(1.0f), 9.0f) << c.out0 << " " << c.in1;
        // Both tangents of this segment are 0, so its middle is the mean of 9 and 3.
        EXPECT_EQ(curve.Evaluate(1.5f), 6.0f) << "the next segment is smooth";
    }
}

TEST(AnimationCurve, LinearAndDegenerateConstructors) {
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    for (const float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
        EXPECT_EQ(line.Evaluate(t), 2.0f * t) << t;
    }
    // Equal start and end times collapse to one key that keeps the first value, 3, which avoids a
    // segment of zero length.
    EXPECT_EQ(AnimationCurve::Linear(1.0f, 3.0f, 1.0f, 8.0f).get_length(), 1);
    EXPECT_EQ(AnimationCurve::EaseInOut(1.0f, 3.0f, 1.0f, 8.0f).get_length(), 1);
    EXPECT_EQ(AnimationCurve::EaseInOut(1.0f, 3.0f, 1.0f, 8.0f).Evaluate(5.0f), 3.0f);
    // Reversed times are sorted into order.
    const AnimationCurve reversed = AnimationCurve::EaseInOut(1.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(reversed.get_keys()[0].time, 0.0f);
    EXPECT_EQ(reversed.Evaluate(0.5f), 5.0f);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesExistingTimes) {
    AnimationCurve curve;
    struct Step {
        float time;
        int32_t index;
    };
    // The index is the place the key takes in time order: 2 goes between 1 and 3 at index 1. A
    // time already present returns -1, and -0 counts as present because it equals 0.
    const Step steps[] = {{1.0f, 0}, {3.0f, 1}, {2.0f, 1}, {0.0f, 0}, {2.0f, -1}, {4.0f, 4}, {-0.0f, -1}};
    for (const Step& s : steps) {
        EXPECT_EQ(curve.AddKey(Keyframe(s.time, s.time * 10.0f)), s.index) << s.time;
    }
    ASSERT_EQ(curve.get_length(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(curve.get_keys()[i].time, static_cast<float>(i));
        EXPECT_EQ(curve.get_keys()[i].value, static_cast<float>(i) * 10.0f)
            << "a refused key changed nothing";
    }
}

TEST(AnimationCurve, AddKeyByValueGetsASmoothTangent) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.AddKey(2.0f, 4.0f), 1);
    EXPECT_EQ(curve.AddKey(1.0f, 1.0f), 1);  // slopes 1 before and 3 after
    // The tangent is the mean of the two neighbouring slopes, (1 + 3) / 2 = 2, on both sides.
    EXPECT_EQ(curve.get_keys()[1].inTangent, 2.0f);
    EXPECT_EQ(curve.get_keys()[1].outTangent, 2.0f);
    EXPECT_EQ(curve.AddKey(3.0f, 0.0f), 3);  // an end key stays flat
    EXPECT_EQ(curve.get_keys()[3].inTangent, 0.0f);
    // Adding a key leaves its neighbours' tangents as they were, so the first key is still flat.
    EXPECT_EQ(curve.get_keys()[0].outTangent, 0.0f);
    EXPECT_EQ(curve.AddKey(1.0f, 7.0f), -1);
    EXPECT_EQ(curve.get_keys()[1].value, 1.0f);
}

TEST(AnimationCurve, KeysAreSortedStablyAndNaNTimesGoLast) {
    AnimationCurve curve;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN compares false with everything, so sorting needs a rule of its own for it. Placing it
    // last keeps the ordinary keys in front, and times before them still clamp to a real key.
    curve.set_keys({Keyframe(2.0f, 1.0f), Keyframe(nan, 9.0f), Keyframe(0.0f, 2.0f), Keyframe(2.0f, 3.0f)});
    const auto& keys = curve.get_keys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].value, 2.0f);
    EXPECT_EQ(keys[1].value, 1.0f);
    EXPECT_EQ(keys[2].value, 3.0f);  // equal times keep their order
    EXPECT_TRUE(std::isnan(keys[3].time));
    EXPECT_EQ(curve.Evaluate(-1.0f), 2.0f);
    Keyframe withMode(5.0f, 1.0f, 0.5f, -0.5f);
    // set_keys must carry over the mode and the tangents given with a key, not recompute them.
    withMode.tangentMode = 3;
    curve.set_keys({withMode});
    EXPECT_EQ(curve.get_keys()[0].tangentMode, 3);
    EXPECT_EQ(curve.get_keys()[0].outTangent, -0.5f);
}

}  // namespace
}  // namespace engine
