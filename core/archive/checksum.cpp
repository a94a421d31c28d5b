#include "core/archive/checksum.h"

#include <cstring>
#include <immintrin.h>

namespace tarvik {

namespace {

constexpr uint32_t kBase = 65521;
// The most bytes after which the sums, reduced before, still fit 32 bits.
constexpr std::size_t kRun = 5552;

uint32_t HorizontalSum(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Thirty-two bytes at a time where the processor has AVX2: multiply-adds of
// bytes by their weights take the place of the unpacking.
__attribute__((target("avx2"))) uint32_t Adler32Wide(uint32_t adler, const uint8_t* data, std::size_t n)
{
    uint64_t a = adler & 0xffff;
    uint64_t b = adler >> 16;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    // Byte k of a 32-byte chunk adds (32 - k) times itself to b.
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                             15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Lane sums, once a run: stored and added, which costs nothing beside the run.
    auto sum = [](const __m256i* v) {
        uint32_t lanes[8];
        std::memcpy(lanes, v, sizeof lanes);
        uint64_t total = 0;
        for (uint32_t lane : lanes)
            total += lane;
        return total;
    };
    while (n >= 32) {
        const std::size_t chunks = (n < kRun ? n : kRun) / 32;
        __m256i sums = zero;
        __m256i earlier = zero;
        __m256i weighted = zero;
        for (std::size_t c = 0; c < chunks; ++c) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            earlier = _mm256_add_epi32(earlier, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
            data += 32;
        }
        const uint64_t runBytes = chunks * 32;
        b += runBytes * a + 32 * sum(&earlier) + sum(&weighted);
        a += sum(&sums);
        a %= kBase;
        b %= kBase;
        n -= runBytes;
    }
    while (n-- > 0) {
        a += *data++;
        b += a;
    }
    return static_cast<uint32_t>((b % kBase) << 16 | (a % kBase));
}

uint32_t Adler32Narrow(uint32_t adler, const uint8_t* data, std::size_t n)
{
    uint64_t a = adler & 0xffff;
    uint64_t b = adler >> 16;
    const __m128i zero = _mm_setzero_si128();
    // Byte k of a 16-byte chunk adds (16 - k) times itself to b.
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const std::size_t chunks = (n < kRun ? n : kRun) / 16;
        // Over the run: the byte sum, the sum of the byte sums before each
        // chunk, and the weighted sums within each chunk.
        __m128i sums = zero;
        __m128i earlier = zero;
        __m128i weighted = zero;
        for (std::size_t c = 0; c < chunks; ++c) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
            data += 16;
        }
        const uint64_t runBytes = chunks * 16;
        b += runBytes * a + 16 * static_cast<uint64_t>(HorizontalSum(earlier)) + HorizontalSum(weighted);
        a += HorizontalSum(sums);
        a %= kBase;
        b %= kBase;
        n -= runBytes;
    }
    while (n-- > 0) {
        a += *data++;
        b += a;
    }
    return static_cast<uint32_t>((b % kBase) << 16 | (a % kBase));
}

} // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, std::size_t n)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? Adler32Wide(adler, data, n) : Adler32Narrow(adler, data, n);
}

} // namespace tarvik
