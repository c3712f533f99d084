// Writes seeded cases for vomb-calc --batch, one per line, to standard output: everyday money and
// rates, any count, long digit strings, exponents and ties that make the working format round,
// results out of range, a VAT rate of -100 % and texts that are no amounts. The same seed gives
// the same lines on every processor, so two builds' answers can be compared byte for byte.
//
//   batch_cases COUNT [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

class Cases {
  public:
    explicit Cases(std::uint64_t seed) : random_(seed) {}

    std::string Line() {
        std::string line;
        for (int field = 0; field < 11; ++field) {
            if (field > 0) line += '\t';
            line += Input(field == 1 || field == 2 || field == 3 || field >= 8);
        }
        return line;
    }

  private:
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }
    bool OneIn(std::uint64_t n) { return Below(n) == 0; }

    std::string Digits(std::uint64_t count) {
        std::string digits;
        for (std::uint64_t i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
        return digits;
    }

    std::string Number(std::uint64_t whole, std::uint64_t fraction_digits) {
        std::string text = OneIn(20) ? "-" : "";
        text.append(std::to_string(whole)).append(",").append(Digits(fraction_digits));
        return text;
    }

    // Mostly money with kopecks and rates with two decimals; one text in about six is one of the
    // harder kinds, one in two hundred no amount at all.
    std::string Input(bool rate) {
        std::string text;
        switch (Below(200)) {
            case 0:
                return "abc";
            case 1:
                return rate ? "-100,00" : "0,00";
            case 2:
            case 3:
            case 4:
            case 5:  // any count of ten-thousandths
                return Number((random_() >> 1 >> Below(63)) / 10000, 4);
            case 6:
            case 7:
            case 8:
            case 9:  // many digits: the accumulation rounds
                text = Digits(1 + Below(30));
                text.append(",").append(Digits(Below(20)));
                return text;
            case 10:
            case 11:
            case 12:
            case 13: {  // an exponent, near the range of counts or anywhere
                text = Digits(1 + Below(6));
                text.append(",").append(Digits(Below(6))).append(OneIn(2) ? "E-" : "E");
                text.append(std::to_string(OneIn(4) ? Below(5000) : Below(20)));
                return text;
            }
            case 14:
            case 15:
            case 16:
            case 17:  // four decimals and a tie or near-tie behind them
                text = Number(Below(100000000), 4);
                text.append(OneIn(2) ? "5" : "4999").append(std::string(Below(5), '0'));
                return text;
            case 18:
            case 19:
            case 20:
            case 21:  // big money: the results may leave the range
                return Number(Below(1000000000000000), 2);
            default:
                if (Below(4) == 0) return "0,00";
                return rate ? Number(Below(200), 2) : Number(Below(100000000), 2);
        }
    }

    std::mt19937_64 random_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: batch_cases COUNT [SEED]\n", stderr);
        return 2;
    }
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    Cases cases(argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string line = cases.Line() + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
