/*
 * Generates UUIDs and uniform random numbers from one shared 64-bit Mersenne Twister, which is
 * built and seeded on first use and locked for each draw. UUID::random fills 16 bytes from two
 * draws, then sets the version and variant bits. parse and uuidString convert to and from the
 * 36-character hyphenated form. random32, randomBelow and randomUnit all derive from random64, so
 * every caller draws from the same sequence.
 */
#include "platform/foundation/Identifiers.h"

#include <array>
#include <mutex>
#include <random>

namespace fnd {

namespace {

// One process-wide generator, seeded from the system's entropy source, guarded for threads.
struct Source {
    std::mutex mutex;
    std::mt19937_64 engine;
    Source() {
        std::random_device rd;
        // Sixteen 32-bit words from random_device feed seed_seq, which gives the 64-bit engine
        // more seed material than one call would.
        std::array<std::uint32_t, 16> seed{};
        for (auto& s : seed) s = rd();
        std::seed_seq seq(seed.begin(), seed.end());
        engine.seed(seq);
    }
};

Source& source() {
    // A function-local static is constructed once, safely across threads, on first use.
    static Source s;
    return s;
}

std::uint64_t random64() {
    auto& s = source();
    std::lock_guard lock(s.mutex);
    return s.engine();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

UUID UUID::random() {
    UUID u;
    std::uint64_t hi = random64(), lo = random64();
    // Big-endian order: the top byte of hi goes to bytes[0], and the top byte of lo goes to
    // bytes[8].
    for (int i = 0; i < 8; ++i) {
        u.bytes[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        u.bytes[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0F) | 0x40);  // version 4
    u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return u;
}

UUID UUID::zero() { return UUID{}; }

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    UUID u;
    std::size_t b = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Each non-hyphen step consumes two hex digits and writes one byte, so the 32 digits of a
        // 36-character text fill all 16 bytes; any other character fails the parse.
        int h = hexValue(text[i]), l = hexValue(text[i + 1]);
        if (h < 0 || l < 0 || isHyphenPosition(i + 1)) return std::nullopt;
        u.bytes[b++] = static_cast<std::uint8_t>(h << 4 | l);
        i += 2;
    }
    return u;
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// Keeps the top 32 bits of the 64-bit draw.
std::uint32_t random32() { return static_cast<std::uint32_t>(random64() >> 32); }

std::uint32_t randomBelow(std::uint32_t bound) {
    if (bound <= 1) return 0;
    // Rejection of the short last run of 2^32 values keeps every result equally likely.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;  // 2^32 mod bound
    for (;;) {
        std::uint32_t r = random32();
        if (r >= threshold) return r % bound;
    }
}

// Keeps the top 53 bits and scales them by 2^-53, so results are multiples of 2^-53 from 0 up to 1
// - 2^-53.
double randomUnit() { return static_cast<double>(random64() >> 11) * 0x1.0p-53; }

}  // namespace fnd
