/*
 * Computes CRC-32 for TCrc32, whose FState carries the running register between Add calls, so a
 * text can be hashed piece by piece. Add sends the largest multiple of 16 bytes from a run of at
 * least 64 bytes through carry-less folding, when the processor reports PCLMUL and SSE4.1, and the
 * rest through the eight-table loop. Both paths take and return the same uninverted register, so
 * they chain freely. AddUnits feeds UTF-16 code units as little-endian bytes.
 */
#include "platform/files/Checksum.h"

#include <QSysInfo>
#include <QtEndian>
#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SCRIVANE_CLMUL_CRC 1
#endif

namespace {

using TCrcTables = std::array<std::array<quint32, 256>, 8>;
// Table 0 holds each byte's register after eight bit steps. Table t is table t-1 moved on by one
// more zero byte, so it gives a byte's share when t bytes still follow it in a block.
constexpr TCrcTables MakeCrcTables()
{
    TCrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (quint32 i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}
// Built at compile time, so there is no start-up cost and no question of initialisation order.
constexpr TCrcTables CrcTables = MakeCrcTables();

// The register is XORed into the block's first four bytes. Each of the eight bytes then looks up
// the table for how many bytes follow it: offset 0 uses table 7 and offset 7 uses table 0. Reading
// little-endian gives the same result on any host. The last 0 to 7 bytes are done one at a time.
quint32 AddByTables(quint32 crc, const uchar *p, qsizetype n)
{
    for (; n >= 8; n -= 8, p += 8) {
        const quint32 low = crc ^ qFromLittleEndian<quint32>(p);
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = CrcTables[7][low & 0xFF] ^ CrcTables[6][(low >> 8) & 0xFF] ^ CrcTables[5][(low >> 16) & 0xFF] ^
              CrcTables[4][low >> 24] ^ CrcTables[3][high & 0xFF] ^ CrcTables[2][(high >> 8) & 0xFF] ^
              CrcTables[1][(high >> 16) & 0xFF] ^ CrcTables[0][high >> 24];
    }
    for (; n > 0; --n, ++p)
        crc = CrcTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef SCRIVANE_CLMUL_CRC

// Folding by carry-less multiplication, in the bit-reflected domain (Gopal
// et al., "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ
// Instruction", Intel 2009): four 128-bit lanes fold 64 bytes a step, then
// into one lane, then a Barrett reduction to 32 bits. The constants are
// x^k mod P for the distances folded over, and P with its quotient.
#define CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

CLMUL_TARGET inline __m128i Load(const uchar *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// The lane moved forward by the distance the constants stand for, added to
// the lane found there.
CLMUL_TARGET inline __m128i Fold(__m128i lane, __m128i constants, __m128i there)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00),
                                       _mm_clmulepi64_si128(lane, constants, 0x11)),
                         there);
}

// n is a multiple of 16, at least 64.
CLMUL_TARGET quint32 AddByFolding(quint32 crc, const uchar *p, qsizetype n)
{
    const __m128i by64 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i by16 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i by4 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

    // XORing the register into the low 32 bits of the first block matches what the table loop does
    // with the first four bytes.
    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    // The four lanes are independent, and each step carries every lane 64 bytes forward onto the
    // next block.
    for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
        x1 = Fold(x1, by64, Load(p));
        x2 = Fold(x2, by64, Load(p + 16));
        x3 = Fold(x3, by64, Load(p + 32));
        x4 = Fold(x4, by64, Load(p + 48));
    }
    // The lanes are 16 bytes apart, so they are folded in address order, x2 then x3 then x4.
    x1 = Fold(Fold(Fold(x1, by16, x2), by16, x3), by16, x4);
    for (; n >= 16; p += 16, n -= 16)
        x1 = Fold(x1, by16, Load(p));

    // The 128-bit lane is reduced to 64 bits, then to 32 bits and a remainder, and a Barrett
    // reduction leaves the CRC in the second 32-bit element.
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, by16, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), by4, 0x00), _mm_srli_si128(x, 4));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
    return quint32(_mm_extract_epi32(_mm_xor_si128(x, q), 1));
}

// This is checked once, at static initialisation. The folding functions carry their own target
// attribute, so the rest of the file needs neither instruction set.
const bool HasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");

#endif

} // namespace

TCrc32 &TCrc32::Add(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype n = bytes.size();
#ifdef SCRIVANE_CLMUL_CRC
    // At least 64 bytes are needed because folding loads four blocks first. For example, n = 100
    // folds 96 bytes and leaves 4 for the tables, while n = 63 goes entirely through the tables.
    if (HasClmul && n >= 64) {
        const qsizetype folded = n & ~qsizetype(15);
        FState = AddByFolding(FState, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    FState = AddByTables(FState, p, n);
    return *this;
}

TCrc32 &TCrc32::AddUnits(QStringView units)
{
    // On a little-endian host the units in memory are already in record order. Elsewhere they are
    // converted 2048 at a time through the buffer, so 5000 units are hashed as 2048, 2048 and 904.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return Add(QByteArrayView(reinterpret_cast<const char *>(units.utf16()), 2 * units.size()));
    std::array<char, 4096> little;
    for (qsizetype at = 0; at < units.size(); at += qsizetype(little.size()) / 2) {
        const qsizetype count = std::min(units.size() - at, qsizetype(little.size()) / 2);
        qToLittleEndian<quint16>(units.utf16() + at, count, little.data());
        Add(QByteArrayView(little.data(), 2 * count));
    }
    return *this;
}
