// How long a load or a save waits for another program (a backup, a sync client, a virus scanner)
// to let go of the data file: a growing sleep between attempts, bounded in count and in time, so
// that a save at the end of a session stays well inside what the system gives a program then.
#pragma once

#include <algorithm>
#include <chrono>

namespace vomb {

using std::chrono::milliseconds;

// The waits of one load or one save. Each wait is twice the one before, from kFirst up to kLongest,
// and the last is cut so that all of them together come to the budget.
class Patience {
  public:
    static constexpr milliseconds kFirst{10};
    static constexpr milliseconds kLongest{250};
    static constexpr milliseconds kLoad{2000};  // before a start-up gives up the saved inputs
    static constexpr milliseconds kSave{1000};  // for the whole save, over all of its steps

    explicit constexpr Patience(milliseconds budget) noexcept : left_(budget) {}

    // The next wait before one more attempt, or zero once the budget is spent.
    constexpr milliseconds Next() noexcept {
        const milliseconds wait = std::min(next_, left_);
        left_ -= wait;
        next_ = std::min(next_ * 2, kLongest);
        return wait;
    }

  private:
    milliseconds left_;
    milliseconds next_ = kFirst;
};

// Makes `attempt` until `busy` says its answer is no passing conflict, or the patience is spent;
// `sleep` waits between attempts. Gives the last answer.
template <class Attempt, class Busy, class Sleep>
auto Patiently(Patience& patience, Attempt attempt, Busy busy, Sleep sleep) {
    for (;;) {
        auto answer = attempt();
        if (!busy(answer)) return answer;
        const milliseconds wait = patience.Next();
        if (wait == milliseconds::zero()) return answer;
        sleep(wait);
    }
}

}  // namespace vomb
