/*
 * Keeps a board's state in two arrays that an opening changes together: a flag for each reward
 * row, and for each slot the row it was paid from. Amounts move only between rows still to go, so
 * what a slot reads back later stays what its opening returned.
 */
#include "rewards/RewardBoard.h"

#include <algorithm>
#include <utility>

namespace rewards {

int32_t RewardBoard::LargestAmount() {
    int32_t largest = 0;
    for (const Reward& reward : kTable) largest = std::max(largest, reward.amount);
    return largest;
}

RewardBoard::RewardBoard() {
    // Zero is a valid row, so without this fill every slot of a new board would count as open.
    rowOfSlot_.fill(kLocked);
}

RewardBoard RewardBoard::Deal(core::Random& rnd) {
    RewardBoard board;
    board.Shuffle(rnd);
    return board;
}

void RewardBoard::Shuffle(core::Random& rnd) {
    for (int i = 0; i < kSlots; ++i) {
        // Both draws may hit the same row; that round then changes nothing.
        const int a = rnd.Next(kSlots);
        const int b = rnd.Next(kSlots);
        Swap(a, b);
    }
}

bool RewardBoard::Swap(int a, int b) {
    if (!InRange(a) || !InRange(b) || HandedOut(a) || HandedOut(b)) return false;
    std::swap(rewards_[static_cast<size_t>(a)].amount, rewards_[static_cast<size_t>(b)].amount);
    return true;
}

bool RewardBoard::HandedOut(int row) const {
    return InRange(row) && handedOut_[static_cast<size_t>(row)];
}

int RewardBoard::NextRow() const {
    for (int i = 0; i < kSlots; ++i)
        if (!handedOut_[static_cast<size_t>(i)]) return i;
    return 0;
}

bool RewardBoard::Complete() const {
    return std::all_of(handedOut_.begin(), handedOut_.end(), [](bool out) { return out; });
}

bool RewardBoard::IsOpen(int slot) const {
    return InRange(slot) && rowOfSlot_[static_cast<size_t>(slot)] != kLocked;
}

std::optional<RewardBoard::Reward> RewardBoard::Paid(int slot) const {
    if (!IsOpen(slot)) return std::nullopt;
    return rewards_[static_cast<size_t>(rowOfSlot_[static_cast<size_t>(slot)])];
}

std::optional<RewardBoard::Reward> RewardBoard::Open(int slot) {
    if (!InRange(slot) || IsOpen(slot) || Complete()) return std::nullopt;
    const int row = NextRow();
    // One row and one slot are marked together, so the ninth successful opening completes the
    // board.
    handedOut_[static_cast<size_t>(row)] = true;
    rowOfSlot_[static_cast<size_t>(slot)] = static_cast<int8_t>(row);
    return rewards_[static_cast<size_t>(row)];
}

int32_t RewardBoard::KeysAfterAdding(int32_t stored, int32_t keys) {
    // A stored 2 plus 2 keys makes 4, cut to 3; a stored -5 plus 2 counts from 0 and makes 2.
    const int64_t sum = static_cast<int64_t>(std::max(stored, 0)) + keys;
    return static_cast<int32_t>(std::min<int64_t>(sum, kMostKeys));
}

}  // namespace rewards
