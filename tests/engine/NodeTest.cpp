// The node tree: lookups by name, path and tag, sibling order and re-parenting.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Vec3;

// Canvas
//   Panel
//     Title
//     Buttons
//       Play
//       Title      (a second "Title", deeper)
//   Hidden (inactive)
//     Secret
struct EngineTree : ::testing::Test {
    Engine engine;
    Node* canvas = nullptr;
    Node* panel = nullptr;
    Node* buttons = nullptr;
    Node* hidden = nullptr;
    void SetUp() override {
        canvas = &engine.CreateNode("Canvas");
        panel = &canvas->AddChild("Panel");
        panel->AddChild("Title");
        buttons = &panel->AddChild("Buttons");
        // The tag differs from the name, so a lookup that mixed the two up would fail.
        buttons->AddChild("Play").tag = "Player";
        buttons->AddChild("Title");
        hidden = &canvas->AddChild("Hidden");
        hidden->AddChild("Secret").tag = "Secret";
        // Secret keeps its own active flag; the searches from the engine must skip it because of
        // its parent.
        hidden->SetActive(false);
    }
};

TEST_F(EngineTree, LookupsByPathNameAndTag) {
    struct Case {
        const char* what;
        Node* found;
        Node* expected;
    };
    // The lookups run while this table is being built; the loop below only compares the pointers.
    const std::vector<Case> cases = {
        {"direct child", canvas->Find("Panel"), panel},
        {"path", canvas->Find("Panel/Buttons/Play"), buttons->Child(0)},
        {"missing part of a path", canvas->Find("Panel/Nope/Play"), nullptr},
        {"empty path", canvas->Find(""), nullptr},
        {"deep search is depth first in child order", canvas->FindDeep("Title"), panel->Child(0)},
        {"engine find skips inactive branches", engine.Find("Secret"), nullptr},
        {"engine find sees active nodes", engine.Find("Play"), buttons->Child(0)},
        {"tag", engine.FindWithTag("Player"), buttons->Child(0)},
        {"tag under an inactive node", engine.FindWithTag("Secret"), nullptr},
        {"child out of range", canvas->Child(5), nullptr},
        {"negative child index", canvas->Child(-1), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST_F(EngineTree, SiblingOrderCanBeChanged) {
    // Title is child 0 and Buttons child 1, so moving Title to the end shifts Buttons to 0.
    Node& a = *panel->Child(0);
    EXPECT_EQ(a.SiblingIndex(), 0);
    a.SetAsLastSibling();
    EXPECT_EQ(panel->Child(1), &a);
    EXPECT_EQ(buttons->SiblingIndex(), 0);
    // A negative index is clamped to the first place.
    a.SetSiblingIndex(-3);
    EXPECT_EQ(panel->Child(0), &a);
    // Roots too.
    Node& other = engine.CreateNode("Other");
    // Canvas is the only earlier root, at index 0.
    EXPECT_EQ(other.SiblingIndex(), 1);
    other.SetSiblingIndex(0);
    EXPECT_EQ(engine.SceneRoots()[0].get(), &other);
}

TEST_F(EngineTree, ReparentingKeepsTheWorldPositionWhenAskedAndRefusesCycles) {
    panel->SetLocalPosition({100, 0, 0});
    panel->SetLocalScale({2, 2, 1});
    Node& play = *buttons->Child(0);
    play.SetLocalPosition({10, 10, 0});
    Vec3 world = play.Position();
    // Buttons adds no offset or scale, so the panel alone counts: 100 + 2 * 10 = 120 and 0 + 2 *
    // 10 = 20.
    EXPECT_EQ(world, (Vec3{120, 20, 0}));

    // With true the world position is kept and the local one recomputed. The canvas has no offset
    // or scale, so both are now (120, 20, 0).
    play.SetParent(canvas, true);
    EXPECT_EQ(play.Parent(), canvas);
    EXPECT_EQ(play.Position(), world);
    play.SetParent(panel, false);
    EXPECT_EQ(play.LocalPosition(), world);  // kept its local numbers instead

    // A null parent turns the node into a root, placed after the existing ones.
    play.SetParent(nullptr, true);
    EXPECT_EQ(play.Parent(), nullptr);
    EXPECT_EQ(engine.SceneRoots().back().get(), &play);

    // The capture has to exist before the refused call in order to see its message.
    core::LogCapture log;
    // Buttons is a child of the panel, so this would close a loop. The call logs an error with the
    // node's name and leaves the tree as it was.
    panel->SetParent(buttons);
    EXPECT_EQ(panel->Parent(), canvas);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Error, "Panel"));
    EXPECT_EQ(canvas->Find("Panel/Buttons"), buttons);
}

}  // namespace
