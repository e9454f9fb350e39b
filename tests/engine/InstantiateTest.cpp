// Instantiate deep-copies a subtree; references into the copied subtree follow the
// copies, references out of it stay, and a copied button reports the copy.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Button;
using engine::Component;
using engine::Engine;
using engine::Image;
using engine::Node;
using engine::Ref;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

// A card template is cloned and the clone compared with its source, field by field and callback by
// callback. Holder carries references of each kind and hands them to the engine's remapper, so its
// copy shows which ones moved. The fixture builds the template in a live scene, runs one frame and
// clears the journal, so the tests read only the callbacks caused by their own steps. Clicks are
// gathered in a list shared by the template's button and its copies. Two tests outside the fixture
// build their own trees for canvases and for large lists.
class Holder : public engine::ComponentOf<Holder> {
  public:
    Ref<Node> inside;
    Ref<Component> insideComponent;
    Ref<Node> outside;
    Ref<Component> outsideComponent;
    std::vector<Ref<Node>> list;
    // Refers to the node that owns the Holder, which checks that the root of the copied subtree is
    // remapped like its descendants.
    Ref<Node> self;

    // Each reference has to be handed over here, those pointing outside included, because the
    // remapper decides which ones change. A field left out would keep the value it was copied with
    // and still point into the source tree.
    void RemapReferences(const engine::Remapper& remap) override {
        remap(inside);
        remap(insideComponent);
        remap(outside);
        remap(outsideComponent);
        remap(list);
        remap(self);
    }
};

struct EngineInstantiateTemplate : ::testing::Test {
    Journal journal;  // outlives the engine, whose tear-down still reports
    // Members are destroyed in reverse order of declaration, so the engine has to stay below the
    // journal.
    Engine engine;
    Node* shop = nullptr;
    Probe* shopProbe = nullptr;
    Node* card = nullptr;
    Node* icon = nullptr;
    Image* iconImage = nullptr;
    Node* buy = nullptr;
    Node* hidden = nullptr;
    Node* parent = nullptr;
    // Buttons reported by the listener, in click order.
    std::vector<Button*> clicked;

    void SetUp() override {
        shop = &engine.CreateNode("Shop");
        shopProbe = &shop->AddComponent<Probe>(journal, "shop");
        parent = &engine.CreateNode("Parent");

        card = &shop->AddChild("Card");
        card->tag = "Card";
        // Scale, angles, rectangle and colour all get unusual values, so a copy made of defaults
        // would fail the comparison.
        card->SetLocalScale({2, 2, 1});
        card->SetLocalEulerAngles({0, 0, 15});
        auto& cardRect = card->AddComponent<engine::RectTransform>();
        cardRect.Place({0, 1}, {30, -40}, {200, 120});
        Holder& holder = card->AddComponent<Holder>();
        icon = &card->AddChild("Icon");
        iconImage = &icon->AddComponent<Image>();
        iconImage->color = {1, 0, 0, 1};
        buy = &card->AddChild("Buy");
        buy->AddComponent<Image>();
        Button& button = buy->AddComponent<Button>();
        // The copy of the button runs this same closure with the same captured fixture, so only
        // the argument can tell which button was clicked.
        button.AddListener([this](Button& b) { clicked.push_back(&b); });
        hidden = &card->AddChild("Hidden");
        // Switched off before the probe is added: on an active node of a running engine
        // AddComponent wakes the component at once, and the tests need this one still asleep.
        hidden->SetActive(false);
        hidden->AddComponent<Probe>(journal, "hidden");

        holder.inside = Ref<Node>(icon);
        holder.insideComponent = Ref<Component>(iconImage);
        holder.outside = Ref<Node>(shop);
        holder.outsideComponent = Ref<Component>(shopProbe);
        // One entry inside the card and one outside, so a list has to be remapped entry by entry
        // and not as a whole.
        holder.list = {Ref<Node>(buy), Ref<Node>(shop)};
        holder.self = Ref<Node>(card);
        card->AddComponent<Probe>(journal, "card");
        // This frame uses up the template's own Start, so a later "Start card" can only come from
        // a copy.
        engine.Frame(kFrame);
        journal.Clear();
    }
};

TEST_F(EngineInstantiateTemplate, CopiesTheTreeAndRemapsOnlyReferencesIntoIt) {
    Node& copy = engine.Instantiate(*card, parent);
    EXPECT_EQ(copy.Parent(), parent);
    EXPECT_EQ(parent->Child(0), &copy);
    // The children are Icon, Buy and Hidden. This is an assertion because a copy without them
    // makes the later checks pointless.
    ASSERT_EQ(copy.ChildCount(), 3);
    EXPECT_EQ(copy.name, "Card");
    EXPECT_EQ(copy.tag, "Card");
    EXPECT_EQ(copy.LocalScale(), (engine::Vec3{2, 2, 1}));
    EXPECT_EQ(copy.LocalEulerAngles(), (engine::Vec3{0, 0, 15}));
    ASSERT_NE(copy.rectTransform(), nullptr);
    // The node's shortcut to its rectangle must lead to the copied component, not to the one of
    // the source.
    EXPECT_NE(copy.rectTransform(), card->rectTransform());
    EXPECT_EQ(copy.rectTransform()->AnchoredPosition(), (engine::Vec2{30, -40}));
    EXPECT_EQ(copy.rectTransform()->sizeDelta, (engine::Vec2{200, 120}));

    Node* copyIcon = copy.Find("Icon");
    Node* copyBuy = copy.Find("Buy");
    ASSERT_NE(copyIcon, nullptr);
    ASSERT_NE(copyBuy, nullptr);
    EXPECT_NE(copyIcon, icon);
    EXPECT_EQ(copyIcon->GetComponent<Image>()->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(copy.Find("Hidden")->ActiveSelf());

    Holder* h = copy.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->inside.Get(), copyIcon);
    EXPECT_EQ(h->insideComponent.Get(), copyIcon->GetComponent<Image>());
    EXPECT_EQ(h->outside.Get(), shop);
    EXPECT_EQ(h->outsideComponent.Get(), shopProbe);
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[0].Get(), copyBuy);
    EXPECT_EQ(h->list[1].Get(), shop);
    EXPECT_EQ(h->self.Get(), &copy);
    // The original still points at its own tree.
    Holder* original = card->GetComponent<Holder>();
    // Remapping writes to the copy only; the source Holder must come through unchanged.
    EXPECT_EQ(original->inside.Get(), icon);
    EXPECT_EQ(original->self.Get(), card);
}

TEST(EngineInstantiate, CopiedCanvasLaysOutLikeTheOriginal) {
    Engine engine;
    Node& canvas = engine.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = 3;
    canvas.AddComponent<engine::RectTransform>();
    // The second margin is the bottom one: 1800 of the 1920 height are left free, which gives a
    // bar 120 high at the top.
    canvas.AddChild("Bar").AddComponent<engine::RectTransform>().Stretch(0, 1800, 0, 0);
    Node& copy = engine.Instantiate(canvas, nullptr);
    ASSERT_NE(copy.canvas(), nullptr);
    // The bar is laid out against the canvas above it, so the copied root needs a canvas of its
    // own.
    EXPECT_NE(copy.canvas(), canvas.canvas());
    EXPECT_EQ(copy.canvas()->sortingOrder, 3);
    EXPECT_EQ(copy.Find("Bar")->rectTransform()->WorldRect(), (engine::Rect{0, 1800, 1080, 120}));
}

TEST_F(EngineInstantiateTemplate, CopiedButtonPassesTheCopyToItsListener) {
    Node& copy = engine.Instantiate(*card, parent);
    Button* copyButton = copy.Find("Buy")->GetComponent<Button>();
    Button* originalButton = buy->GetComponent<Button>();
    ASSERT_NE(copyButton, originalButton);
    copyButton->Click();
    originalButton->Click();
    // Both clicks land in the same list, each with its own button, in the order they were made.
    EXPECT_EQ(clicked, (std::vector<Button*>{copyButton, originalButton}));
}

TEST_F(EngineInstantiateTemplate, CopyWakesAtOnceStartsNextFrameAndInactivePartsWaitForActivation) {
    Node& copy = engine.Instantiate(*card, parent);
    // No frame has run yet, so Awake and OnEnable come from Instantiate itself. The hidden child
    // adds no lines.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Awake card", "OnEnable card"}));
    engine.Frame(kFrame);
    // The template started during SetUp, so this one Start belongs to the copy.
    EXPECT_EQ(journal.Count("Start card"), 1);
    EXPECT_EQ(journal.Count("Update card"), 2);  // the original and the copy
    EXPECT_EQ(journal.Count("Awake hidden"), 0);
    // The parent is already active, so switching on the child's own flag is enough to wake its
    // probe at once.
    copy.Find("Hidden")->SetActive(true);
    EXPECT_EQ(journal.Count("Awake hidden"), 1);

    // Copies are independent objects: destroying the copy leaves the original alone.
    Ref<Node> copyRef(&copy);
    engine::Destroy(copy);
    engine.Frame(kFrame);
    // Checked after a frame, so the test does not depend on whether Destroy acts at once or later.
    // The reference turns false by itself; the plain copy reference must not be used from here on.
    EXPECT_FALSE(copyRef);
    EXPECT_NE(shop->Find("Card/Icon"), nullptr);
    EXPECT_EQ(card->GetComponent<Holder>()->inside.Get(), icon);
}

TEST_F(EngineInstantiateTemplate, CopyOfAnInactiveTemplateAsARootStaysAsleepUntilActivated) {
    card->SetActive(false);
    // Switching the card off has just written its OnDisable, which must not count against the
    // copy.
    journal.Clear();
    Node& copy = engine.Instantiate(*card, nullptr);
    EXPECT_EQ(copy.Parent(), nullptr);
    // With no parent given, the copy becomes the last scene root.
    EXPECT_EQ(engine.SceneRoots().back().get(), &copy);
    EXPECT_TRUE(journal.lines.empty());
    copy.SetActive(true);
    // The hidden child keeps its own inactive flag, so activating the root wakes only the card's
    // probe.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Awake card", "OnEnable card"}));
}

TEST(EngineInstantiate, LargeSubtreesAndRepeatedCopiesRemapIntoTheirOwnCopy) {
    Engine engine;
    Node& outside = engine.CreateNode("Outside");
    Node& list = engine.CreateNode("List");
    const int kItems = 300;
    for (int i = 0; i < kItems; ++i)
        list.AddChild("Item" + std::to_string(i)).AddComponent<Holder>();
    for (int i = 0; i < kItems; ++i) {
        Holder* h = list.Child(i)->GetComponent<Holder>();
        // The references form a ring: item 0 points to a node later in the tree, and item 299
        // wraps to (299 + 1) % 300 = 0. Forward references can be resolved only once the later
        // nodes have been copied.
        h->inside = Ref<Node>(list.Child((i + 1) % kItems));
        // The step of 7 makes component references lead to other items than the node references
        // do; item 295 points to 302 % 300 = 2.
        h->insideComponent = Ref<Component>(list.Child((i + 7) % kItems)->GetComponent<Holder>());
        h->outside = Ref<Node>(&outside);
    }
    Node& first = engine.Instantiate(list, nullptr);
    // Made from the same source as the first copy, so a mapping left over from that one would show
    // up as references into the first tree.
    Node& second = engine.Instantiate(list, nullptr);
    for (Node* copy : {&first, &second}) {
        ASSERT_EQ(copy->ChildCount(), kItems);
        for (int i = 0; i < kItems; ++i) {
            Holder* h = copy->Child(i)->GetComponent<Holder>();
            ASSERT_EQ(h->inside.Get(), copy->Child((i + 1) % kItems)) << i;
            ASSERT_EQ(h->insideComponent.Get(),
                      copy->Child((i + 7) % kItems)->GetComponent<Holder>())
                << i;
            ASSERT_EQ(h->outside.Get(), &outside) << i;
        }
    }
    // A copy of a copy maps onto the newest tree, and the first copy keeps its own.
    Node& third = engine.Instantiate(*first.Child(0), &second);
    // Only item 0 was copied, and its neighbour was not. The reference therefore stays in the
    // first copy, although the new node hangs under the second.
    EXPECT_EQ(third.GetComponent<Holder>()->inside.Get(),
              first.Child(1));  // outside the copied node
    EXPECT_EQ(first.Child(0)->GetComponent<Holder>()->inside.Get(), first.Child(1));
}

}  // namespace
