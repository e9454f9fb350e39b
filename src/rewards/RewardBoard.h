#pragma once
// One board of the key reward panel, apart from its nodes: nine rewards in a shuffled
// hand-out order and nine slots. A slot pays the next reward still to go when it is
// opened, whichever slot it is (the first slot opened gets the first reward of the
// shuffle), so where a reward sits is decided by the order of the openings. Also the key
// bank's rule for adding keys. A board is never stored; the panel deals a new one at
// every opening of the panel.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/core/Random.h"

namespace rewards {

class RewardBoard {
  public:
    static constexpr int kSlots = 9;
    static constexpr int kMostKeys = 3;  // the key bank's cap

    struct Reward {
        // A resource code (1 coins, 2 foods, 3 bucks). Every reward of the table is bucks,
        // yet every slot pays its amount in coins: nothing branches on the type.
        int32_t type = 0;
        int32_t amount = 0;  // coins
        friend bool operator==(const Reward&, const Reward&) = default;
    };
    // The rewards of every board; the amounts make 50 coins a board.
    static constexpr std::array<Reward, kSlots> kTable = {
        {{3, 1}, {3, 2}, {3, 4}, {3, 5}, {3, 18}, {3, 5}, {3, 6}, {3, 2}, {3, 7}}};
    // The table's largest amount, as the panel's caption shows it.
    static int32_t LargestAmount();

    // The table in its own order, every slot locked: a board before its shuffle.
    RewardBoard();
    // A fresh board: the table, shuffled by `rnd`. One generator state always deals the
    // same board.
    static RewardBoard Deal(core::Random& rnd);

    // Nine random transpositions of the amounts (not a uniform shuffle), a before b,
    // pair by pair; the types stay where they are.
    void Shuffle(core::Random& rnd);
    // Swaps the amounts of two rewards still to go (a step of the shuffle); refused, with
    // false, when either is handed out already or out of range.
    bool Swap(int a, int b);

    // The rewards in hand-out order.
    const std::array<Reward, kSlots>& Dealt() const { return rewards_; }
    bool HandedOut(int row) const;
    // The first reward still to go; 0 both on a fresh board and on a complete one.
    int NextRow() const;
    // What the next opening pays.
    const Reward& Next() const { return rewards_[static_cast<size_t>(NextRow())]; }
    // Every reward handed out.
    bool Complete() const;

    bool IsOpen(int slot) const;
    // What an open slot paid; nothing while it is locked.
    std::optional<Reward> Paid(int slot) const;
    // Opens a locked slot: it gets the next reward, which it returns. Nothing for a slot
    // open already, out of range, or a complete board.
    std::optional<Reward> Open(int slot);

    // The key bank after adding `keys` to `stored`: capped at kMostKeys, and from no fewer
    // than none (only an edited store holds fewer). Summed wide, so nothing overflows.
    static int32_t KeysAfterAdding(int32_t stored, int32_t keys);

  private:
    static bool InRange(int i) { return i >= 0 && i < kSlots; }

    std::array<Reward, kSlots> rewards_ = kTable;
    std::array<bool, kSlots> handedOut_{};
    static constexpr int8_t kLocked = -1;
    std::array<int8_t, kSlots> rowOfSlot_{};  // the reward each slot got, kLocked while locked
};

}  // namespace rewards
