/*
 * Judges each tapped button name against the order and keeps the progress that results. Accept
 * tries the name as a side item first, then as the next main part, and sends wrong taps through
 * Mistake. A mistake clears only the main item's progress, so sides added earlier still count
 * towards Complete.
 */
#include "game/Order.h"

#include <algorithm>

namespace game {

const std::vector<Order::SideRule>& Order::SideRules() {
    static const std::vector<SideRule> rules = {
        {"drink yellow", 0, false},
        {"fries", 1, false},
        {"donut pink", 0, false},
        {"donut dark", 1, true},
    };
    return rules;
}

const Order::SideRule* Order::SideFor(const std::string& buttonName) {
    for (const SideRule& rule : SideRules()) {
        // A button named "big donut dark" gets the "donut dark" rule, while "big fries" matches
        // none and is judged as a main part.
        const bool matches = rule.nameContains ? buttonName.find(rule.name) != std::string::npos
                                               : buttonName == rule.name;
        if (matches) return &rule;
    }
    return nullptr;
}

Order::Order(std::vector<std::string> parts, std::vector<std::string> sides)
    : parts_(std::move(parts)), sides_(std::move(sides)) {}

bool Order::HasSide(const std::string& side) const {
    return std::find(sides_.begin(), sides_.end(), side) != sides_.end();
}

bool Order::SideAdded(const std::string& side) const {
    return std::find(added_.begin(), added_.end(), side) != added_.end();
}

bool Order::Mistake() {
    // mainDone_ is never set back, so a later wrong tap cannot take a finished main item apart.
    if (mainDone_) return false;
    ++mistakes_;
    placed_ = 0;
    return true;
}

Order::Outcome Order::Accept(const std::string& buttonName) {
    auto mistake = [this] {
        return Outcome{Mistake() ? Answer::Mistake : Answer::Ignored, -1, {}};
    };
    if (const SideRule* side = SideFor(buttonName)) {
        if (sides_.empty() || !HasSide(side->name)) return mistake();
        if (SideAdded(side->name)) return {};
        added_.emplace_back(side->name);
        ++sidesAdded_;
        return {Answer::SidePlaced, side->place, side->name};
    }
    const int parts = static_cast<int>(parts_.size());
    if (parts == 0) return mistake();
    if (placed_ == parts) return {};
    if (parts_[static_cast<size_t>(placed_)] != buttonName) return mistake();
    // With three parts and placed_ at 2, the right tap returns index 2, leaves placed_ at 3 and
    // sets mainDone_.
    const int index = placed_++;
    if (placed_ >= parts) mainDone_ = true;
    return {Answer::Placed, index, {}};
}

bool Order::Complete() const {
    return placed_ >= static_cast<int>(parts_.size()) &&
           sidesAdded_ >= static_cast<int>(sides_.size());
}

std::vector<std::string> Order::Accepted() const {
    std::vector<std::string> names;
    if (placed_ < static_cast<int>(parts_.size()))
        names.push_back(parts_[static_cast<size_t>(placed_)]);
    // Sides come out in the table's order, not in that of sides_.
    for (const SideRule& rule : SideRules())
        if (!SideAdded(rule.name) && HasSide(rule.name)) names.emplace_back(rule.name);
    return names;
}

}  // namespace game
