// SHA-256 as FIPS 180-4 describes it (sections 4.1.2, 4.2.2, 5.1.1, 6.2).
// Public domain.
#include "sha256.h"

#include <cstdint>
#include <cstring>

namespace sha256 {
namespace {

// One constant for each round of compress, which picks them by round number, so their order
// matters as much as their values.
constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t initial_hash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::size_t block_size = 64;

// n must stay between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers here
// pass 2 to 25.
std::uint32_t rotate_right(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Built byte by byte, so neither the machine's byte order nor the alignment of `in` matters: 01 02
// 03 04 gives 0x01020304.
std::uint32_t read_big_endian(const unsigned char* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
}

// Mixes one 64-byte block into `hash` in place. The result feeds the next call, so blocks must
// come in message order.
void compress(std::uint32_t hash[8], const unsigned char* block) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = read_big_endian(block + 4 * t);
    for (int t = 16; t < 64; ++t) {
        std::uint32_t s0 =
            rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
        std::uint32_t s1 =
            rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    std::uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int t = 0; t < 64; ++t) {
        std::uint32_t sigma1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        std::uint32_t choose = (e & f) ^ (~e & g);
        std::uint32_t t1 = h + sigma1 + choose + round_constants[t] + w[t];
        std::uint32_t sigma0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t t2 = sigma0 + majority;
        // Shifted from h down to a, so that each value is copied before it is overwritten; t1 and
        // t2 already hold what is needed of the old ones.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the earlier state rather than replacing it; unsigned sums wrap modulo 2^32, as the
    // algorithm requires.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

}  // namespace

Digest of(const unsigned char* data, std::size_t size) {
    std::uint32_t hash[8];
    std::memcpy(hash, initial_hash, sizeof hash);
    std::size_t whole_blocks = size / block_size;
    for (std::size_t i = 0; i < whole_blocks; ++i)
        compress(hash, data + i * block_size);

    // The rest, a 1 bit, zeros, and the message's length in bits as a 64-bit
    // big-endian number, filling one block or two.
    unsigned char tail[2 * block_size] = {};
    std::size_t rest = size % block_size;
    // An empty message may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest > 0) std::memcpy(tail, data + whole_blocks * block_size, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit after the rest: 55 left over makes 64, one
    // block; 56 makes 65, so two.
    std::size_t tail_size = rest + 1 + 8 <= block_size ? block_size : 2 * block_size;
    // Widened before multiplying, so that a 32-bit size_t cannot overflow.
    auto bits = static_cast<std::uint64_t>(size) * 8;
    // Filled from the last byte backwards: a 3-byte message has 24 bits, so tail[63] becomes 0x18
    // and the seven bytes before it 0.
    for (int i = 0; i < 8; ++i)
        tail[tail_size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t offset = 0; offset < tail_size; offset += block_size)
        compress(hash, tail + offset);

    Digest digest;
    // Each word goes out highest byte first, so hash[1] fills digest bytes 4 to 7.
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(hash[i] >> (24 - 8 * j));
    }
    return digest;
}

}  // namespace sha256
