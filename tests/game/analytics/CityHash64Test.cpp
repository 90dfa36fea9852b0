// CityHash64 over the reference test data, one case per length class of the algorithm.
#include "game/analytics/CityHash64.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// The pseudo-random bytes of the algorithm's reference test.
std::vector<unsigned char> ReferenceData() {
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    std::vector<unsigned char> data(size_t{1} << 20);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < data.size(); ++i) {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = static_cast<unsigned char>(b >> 37);
    }
    return data;
}

TEST(CityHash64, MatchesTheReferenceVectorsOfEveryLengthClass) {
    struct Case {
        size_t offset, length;
        uint64_t hash;
    };
    // Offset i * i and length i, as the reference test walks the data.
    const Case cases[] = {
        {0, 0, 0x9ae16a3b2f90404fULL},        // empty
        {1, 1, 0x541150e87f415e96ULL},        // 1 to 3 bytes
        {9, 3, 0xef923a7a1af78eabULL},        //
        {16, 4, 0x11df592596f41d88ULL},       // 4 to 7 bytes
        {49, 7, 0x1b5a063fb4c7f9f1ULL},       //
        {64, 8, 0xa0f10149a0e538d6ULL},       // 8 to 16 bytes
        {256, 16, 0x03ead5f21d344056ULL},     //
        {289, 17, 0x6abbfde37ee03b5bULL},     // 17 to 32 bytes
        {1024, 32, 0x0782fa1b08b475e7ULL},    //
        {1089, 33, 0xc5dc19b876d37a80ULL},    // 33 to 64 bytes
        {4096, 64, 0xe88419922b87176fULL},    //
        {4225, 65, 0x105191e0ec8f7f60ULL},    // 64-byte blocks
        {10000, 100, 0x6369163565814de6ULL},  //
        {16384, 128, 0xb2e23e8116c2ba9fULL},  //
        {89401, 299, 0x76a01ca05ae918b5ULL},  //
    };
    const std::vector<unsigned char> data = ReferenceData();
    for (const Case& c : cases) {
        EXPECT_EQ(CityHash64(data.data() + c.offset, c.length), c.hash) << c.length;
    }
    EXPECT_EQ(CityHash64(data.data(), data.size()), 0x5fb5e48ac7b7fa4fULL);
}

TEST(CityHash64, DependsOnEveryByteAndNotOnAlignment) {
    const std::string key = "App(arm64)=0A1B:0x10,0x20,0x30";
    std::string moved = " " + key;
    EXPECT_EQ(CityHash64(key), CityHash64(moved.data() + 1, key.size()));
    std::string changed = key;
    changed.back() = '1';
    EXPECT_NE(CityHash64(key), CityHash64(changed));
}

}  // namespace
}  // namespace game
