#include "core/archive/checksum.h"

#include <emmintrin.h>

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

} // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, std::size_t n)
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

} // namespace tarvik
