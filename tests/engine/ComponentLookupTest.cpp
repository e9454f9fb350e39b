// GetComponent answers from the component's class id where it can and casts where it
// must: whatever the route, it finds the first component in attach order that is of
// the asked class or derives from it, on originals and on instantiated copies alike.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::Node;

// A base that is a component class of its own, and a subclass made through ComponentOf.
class Base : public engine::ComponentOf<Base> {};
class Made final : public engine::ComponentOf<Made, Base> {};
// A subclass without a ComponentOf of its own: it carries its base's id.
class Plain final : public Base {
  public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Plain>(*this); }
};
// An interface next to the component base, as the screen controller has.
class Labelled {
  public:
    virtual ~Labelled() = default;
    virtual std::string Label() const = 0;
};
class Shows final : public engine::ComponentOf<Shows>, public Labelled {
  public:
    std::string Label() const override { return "shows"; }
};
// A component class written by hand, with no id at all.
class Unmade final : public Component {
  public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Unmade>(*this); }
};

// Components in attach order: 0 rect, 1 plain, 2 image, 3 made, 4 text, 5 shows, 6 unmade.
struct ComponentLookup : ::testing::Test {
    Engine engine;
    Node* node = nullptr;
    void SetUp() override {
        node = &engine.CreateNode("Mixed");
        node->AddComponent<engine::RectTransform>();
        node->AddComponent<Plain>();
        node->AddComponent<engine::Image>();
        node->AddComponent<Made>();
        node->AddComponent<engine::Text>();
        node->AddComponent<Shows>();
        node->AddComponent<Unmade>();
    }

    // What a lookup found, as its index among the node's components; -1 for nothing.
    template <class T>
    static int IndexOf(const Node& n, T* found) {
        if (!found) return -1;
        const auto& all = n.Components();
        for (size_t i = 0; i < all.size(); ++i)
            if (dynamic_cast<const T*>(all[i].get()) == found) return static_cast<int>(i);
        return -2;  // something that is not one of the node's components
    }

    static void ExpectLookups(const Node& n, const std::string& which) {
        struct Case {
            const char* asked;
            int found;
            int expected;
        };
        const Case cases[] = {
            {"Image", IndexOf(n, n.GetComponent<engine::Image>()), 2},
            {"Text", IndexOf(n, n.GetComponent<engine::Text>()), 4},
            {"const Text", IndexOf(n, n.GetComponent<const engine::Text>()), 4},
            {"Graphic: the first drawn one", IndexOf(n, n.GetComponent<engine::Graphic>()), 2},
            {"Base: a subclass without an id of its own", IndexOf(n, n.GetComponent<Base>()), 1},
            {"Made", IndexOf(n, n.GetComponent<Made>()), 3},
            {"Plain", IndexOf(n, n.GetComponent<Plain>()), 1},
            {"an interface", IndexOf(n, n.GetComponent<Labelled>()), 5},
            {"a class with no id", IndexOf(n, n.GetComponent<Unmade>()), 6},
            {"Component: the first", IndexOf(n, n.GetComponent<Component>()), 0},
            {"a class not on the node", IndexOf(n, n.GetComponent<engine::Button>()), -1},
            {"Canvas, also not there", IndexOf(n, n.GetComponent<engine::Canvas>()), -1},
        };
        for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << which << ": " << c.asked;
    }
};

TEST_F(ComponentLookup, FindsTheFirstComponentOfTheClassOrASubclass) {
    ExpectLookups(*node, "original");
    // A subclass attached before a plain instance of its base is the one found.
    Node& other = engine.CreateNode("Other");
    Made& made = other.AddComponent<Made>();
    other.AddComponent<Base>();
    EXPECT_EQ(other.GetComponent<Base>(), &made);
    EXPECT_EQ(made.GetComponent<Made>(), &made) << "through the component";
}

TEST_F(ComponentLookup, InstantiatedCopiesAreFoundLikeTheirOriginals) {
    Node& copy = engine.Instantiate(*node, nullptr);
    ExpectLookups(copy, "copy");
    EXPECT_NE(copy.GetComponent<engine::Image>(), node->GetComponent<engine::Image>());
}

TEST_F(ComponentLookup, ADestroyedNodesComponentsAreFoundUntilTheFrameEnds) {
    engine.Frame(enginetest::kFrame);
    engine::Destroy(*node);
    ExpectLookups(*node, "destroyed this frame");
}

}  // namespace
