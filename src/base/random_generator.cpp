#include "base/random_generator.h"

namespace {
constexpr quint64 kMultiplier = 0xFFFFDA61ULL;
constexpr quint64 kLow32 = 0xFFFFFFFFULL;

// splitmix64 finaliser: spreads a small seed over all 64 bits of the starting state.
quint64 mix(quint64 z)
{
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
} // namespace

RandomGenerator::RandomGenerator(quint64 seed)
    : m_state(mix(seed))
{
    // A zero state (or one whose low half is 0 and high half is 0) would stay zero forever.
    if ((m_state & kLow32) == 0)
        m_state |= 1;
    step();
    step();
}

void RandomGenerator::step()
{
    // multiply-with-carry: s' = a * (s mod 2^32) + floor(s / 2^32); fits in 64 bits.
    m_state = kMultiplier * (m_state & kLow32) + (m_state >> 32);
}

quint32 RandomGenerator::nextBelow(quint32 n)
{
    Q_ASSERT(n >= 1);
    if ((n & (n - 1)) == 0) {
        step();
        return static_cast<quint32>(m_state & kLow32) & (n - 1);
    }
    for (;;) {
        step();
        const quint64 r = m_state & kLow32;
        const quint64 v = r % n;
        if (r - v + n <= (quint64(1) << 32))
            return static_cast<quint32>(v);
    }
}
