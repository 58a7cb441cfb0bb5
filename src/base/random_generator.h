#pragma once

#include <QtGlobal>

#include <utility>

// Seedable pseudo-random generator: a 64-bit multiply-with-carry state with uniform bounded
// draws (rejection sampling keeps them exact) and a Fisher–Yates shuffle driven by it.
class RandomGenerator
{
public:
    explicit RandomGenerator(quint64 seed);

    // A whole number from 0 to n - 1; n must be at least 1.
    [[nodiscard]] quint32 nextBelow(quint32 n);

    // Shuffles a random-access container in place.
    template<typename Container>
    void shuffle(Container &values)
    {
        for (auto length = static_cast<quint32>(values.size()); length > 1;) {
            const quint32 pos = nextBelow(length);
            --length;
            using std::swap;
            swap(values[length], values[pos]);
        }
    }

    [[nodiscard]] quint64 state() const { return m_state; }

private:
    void step();

    quint64 m_state;
};
