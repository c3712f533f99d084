// What the seeded random tests share: their settings from the environment, their random source,
// and a collector of mismatches that reports the first few in full and then only counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace vomb {

inline std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits() { return random_(); }
    // Uniform in [0, n).
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }
    bool OneIn(std::uint64_t n) { return Below(n) == 0; }

  private:
    std::mt19937_64 random_;
};

class Mismatches {
  public:
    explicit Mismatches(std::uint64_t seed) : seed_(seed) {}
    Mismatches(const Mismatches&) = delete;
    Mismatches& operator=(const Mismatches&) = delete;
    void Add(const std::string& report) {
        if (++count_ <= 10) ADD_FAILURE() << report;
    }
    ~Mismatches() { EXPECT_EQ(count_, 0) << "mismatches in all (seed " << seed_ << ")"; }

  private:
    std::uint64_t seed_;
    std::int64_t count_ = 0;
};

}  // namespace vomb
