#pragma once

#include <cstdint>

#include "core/Singleton.h"

namespace Vantorin {
namespace PRNG {

// A source of random integers in 0..Max().
class BasePRNG {
public:
    virtual ~BasePRNG() = default;
    virtual void Seed(const unsigned& seed) = 0;
    // A number from 0 to Max(), both included.
    virtual int Rand() = 0;
    virtual int Max() = 0;
    // Max() as a float, for scaling Rand() into a fraction.
    virtual float MaxFloat() = 0;
};

// The engine's shared sequence (Random() in core/Random.h) behind the common
// interface, for code that is handed a generator. It keeps no state of its own:
// seeding it reseeds Random().
class GlobalPRNG : public Singleton<GlobalPRNG>, public BasePRNG {
public:
    void Seed(const unsigned& seed) override;
    int Rand() override;
    int Max() override;
    float MaxFloat() override;
};

// A linear congruential generator modulo 2^32: state = state * multiplier +
// increment, keeping the low 32 bits; Rand returns the low 31 bits. Two
// instances with the same constants and seed give the same numbers on every
// machine, which keeps peers in step. The owner chooses the constants; until
// then both are 0.
class LCG : public BasePRNG {
public:
    LCG() = default;
    LCG(uint64_t multiplier, uint64_t increment) : multiplier_(multiplier), increment_(increment) {}

    void SetMultiplier(uint64_t multiplier) { multiplier_ = multiplier; }
    void SetIncrement(uint64_t increment) { increment_ = increment; }
    uint64_t GetState() const { return state_; }

    void Seed(const unsigned& seed) override;
    int Rand() override;
    int Max() override;
    float MaxFloat() override;

private:
    uint64_t state_ = 0;
    uint64_t multiplier_ = 0;
    uint64_t increment_ = 0;
};

}  // namespace PRNG
}  // namespace Vantorin
