// assets/content.json as any bytes can make it: the loader either accepts a content
// that every scene builder can use, or refuses it naming the file.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "scenes/Content.h"

// Parses the bytes once and follows one of two paths: a refusal is checked for its message and an
// untouched output, an accepted content is used the way the scene builders would. Expect aborts on
// a broken promise, so later lines can rely on earlier checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    scenes::Content content;
    std::string error;
    if (!scenes::ParseContent(text, "content.json", content, error)) {
        fuzz::Expect(error.starts_with("content.json: "), "a refused content names the file",
                     error);
        // content was empty before the call, so empty maps show that nothing was half filled in.
        fuzz::Expect(content.levels.empty() && content.ingredients.empty(),
                     "a refused content leaves the output as it was");
        return 0;
    }
    // What the scene builders rely on without checking again.
    for (int scene = 1; scene <= 8; ++scene) {
        // This check comes first because at() below would throw for a missing screen.
        fuzz::Expect(content.levels.count(scene) == 1, "every level screen has its entry");
        const scenes::LevelContent& level = content.levels.at(scene);
        fuzz::Expect(level.scene == scene, "an entry sits under its own screen");
        fuzz::Expect(!level.main.empty() && level.buttons.size() <= 8,
                     "an order has parts and its buttons fit the panel");
        // The results are dropped on purpose; the lookup itself is the test that a listed part can
        // be found.
        for (const auto& part : level.main) content.IngredientNamed(part);
        for (const auto& part : level.sides) content.IngredientNamed(part);
        for (const auto& button : level.buttons) {
            const scenes::Ingredient& ingredient = content.IngredientNamed(button);
            // NaN already fails the comparison with 0, but infinity passes it, hence isfinite as
            // well.
            fuzz::Expect(ingredient.size.x > 0 && ingredient.size.y > 0 &&
                             std::isfinite(ingredient.size.x) && std::isfinite(ingredient.size.y),
                         "an ingredient's art has a finite size");
        }
    }
    for (const char* color : {"timerStart", "timerBeforeMiddle", "timerAtMiddle", "timerAtEnd",
                              "buttonLocked", "iconLocked", "buttonActive", "panelActive",
                              "darkPanelDim", "darkPanelClear", "cardAfterTutorial"})
        content.ColorNamed(color);
    // A customer's name becomes a path under sprites/Customers/.
    fuzz::Expect(!content.customers.empty(), "the diner has a customer");
    // The empty test is needed because an empty name has no forbidden letter either. A name such
    // as "../x" fails at its first dot.
    for (const std::string& name : content.customers)
        fuzz::Expect(!name.empty() &&
                         name.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
                     "a customer's name stays inside their folder", name);
    return 0;
}
