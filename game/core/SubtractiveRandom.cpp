// The subtractive generator's seeding and draws.
#include "game/core/SubtractiveRandom.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"

namespace game {

namespace {
// Produces a repeatable number sequence from a seed. The constructor fills and mixes the table,
// then sets two cursors; each Sample advances both, subtracts one entry from the other and stores
// the result back, so the order and number of draws decide all later values. Next scales one
// Sample to an integer range.
constexpr int32_t kMBig = 2147483647;
constexpr int32_t kMSeed = 161803398;
}  // namespace

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    int32_t mj = engine::WrapSub(kMSeed, engine::WrapAbs(seed));
    table[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on reach each index from 1 to
        // 54 once. Index 0 stays unused.
        const int32_t ii = (21 * i) % 55;
        table[ii] = mk;
        mk = engine::WrapSub(mj, mk);
        if (mk < 0) {
            mk = engine::WrapAdd(mk, kMBig);
        }
        mj = table[ii];
    }
    for (int32_t pass = 1; pass <= 4; ++pass) {
        for (int32_t i = 1; i < 56; ++i) {
            table[i] = engine::WrapSub(table[i], table[1 + (i + 30) % 55]);
            if (table[i] < 0) {
                table[i] = engine::WrapAdd(table[i], kMBig);
            }
        }
    }
    inext = 0;
    // Both cursors advance before use, so the first draw takes entry 1 minus entry 32.
    inextp = 31;
}

double SubtractiveRandom::Sample() {
    if (++inext >= 56) {
        inext = 1;
    }
    if (++inextp >= 56) {
        inextp = 1;
    }
    int32_t r = engine::WrapSub(table[inext], table[inextp]);
    if (r < 0) {
        r = engine::WrapAdd(r, kMBig);
    }
    table[inext] = r;
    return r * (1.0 / kMBig);
}

int32_t SubtractiveRandom::Next(int32_t min, int32_t max) {
    if (max < min) {
        throw engine::ArgumentOutOfRangeError("SubtractiveRandom::Next: min " +
                                              engine::NumberText::Format(min) + " is above max " +
                                              engine::NumberText::Format(max));
    }
    // Unsigned subtraction gives the true span even where a signed one would overflow.
    const uint32_t diff = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
    if (diff < 2) {
        return min;
    }
    // For min 10, max 14 and a sample of 0.6, 4 * 0.6 = 2.4 is cut to 2 and the result is 12.
    const auto offset = static_cast<uint32_t>(static_cast<double>(diff) * Sample());
    return static_cast<int32_t>(static_cast<uint32_t>(min) + offset);
}

}  // namespace game
