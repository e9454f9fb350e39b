#pragma once
// The customer's order as the rules see it: the main item's parts in the order they are
// stacked and the side items beside it, and what each tap does to it. No node, no
// picture: the order screen shows what this decides.

#include <string>
#include <vector>

namespace game {

class Order {
  public:
    // What a tap on the button named so does to the order.
    enum class Answer {
        Placed,      // the main item's next part
        SidePlaced,  // a side item of the order, added now
        Mistake,     // a wrong tap: the main item, unless done, comes apart
        Ignored,     // nothing to do: a side added already, or the main item is done
    };
    struct Outcome {
        Answer answer = Answer::Ignored;
        // Placed: the part's index in the main item. SidePlaced: the side's fixed place
        // in the side container.
        int index = -1;
        std::string side;  // SidePlaced: the side item's name
    };

    // The four side items in the order their button names are tested, and their fixed
    // places beside the main item.
    struct SideRule {
        const char* name;
        int place;
        bool nameContains;  // the button's name need only contain the side item's
    };
    static const std::vector<SideRule>& SideRules();
    // The side item a button of this name adds, if it is a side item's button at all.
    static const SideRule* SideFor(const std::string& buttonName);

    Order() = default;
    Order(std::vector<std::string> parts, std::vector<std::string> sides);

    Outcome Accept(const std::string& buttonName);
    // A wrong tap: once the main item is done it has no effect (false); otherwise it
    // counts, and the main item starts again from its first part.
    bool Mistake();

    const std::vector<std::string>& Parts() const { return parts_; }
    const std::vector<std::string>& Sides() const { return sides_; }
    // Parts placed so far, which is the index of the one expected next.
    int PartsPlaced() const { return placed_; }
    bool MainDone() const { return mainDone_; }
    int SidesAdded() const { return sidesAdded_; }
    bool SideAdded(const std::string& side) const;
    bool Complete() const;
    // Wrong taps that counted (those after the main item was done did not).
    int Mistakes() const { return mistakes_; }
    // The buttons a correct tap may use now: the next part first, then the sides not yet
    // added.
    std::vector<std::string> Accepted() const;

  private:
    bool HasSide(const std::string& side) const;

    std::vector<std::string> parts_;
    std::vector<std::string> sides_;
    std::vector<std::string> added_;
    int placed_ = 0;
    int sidesAdded_ = 0;
    bool mainDone_ = false;
    int mistakes_ = 0;
};

}  // namespace game
