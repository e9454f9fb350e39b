#pragma once
// The guided first level: dims the screen, locks every ingredient button but the
// one to tap next, points at it with a finger, and after the last guided tap
// restores the screen and says it is over (the level's timer starts then). Finishing
// is remembered. It follows the order through what each tap did; nothing else calls it.

#include <functional>
#include <string>
#include <vector>

#include "game/IngredientTaps.h"
#include "game/LevelPanels.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"

namespace game {

class Tutorial final : public engine::ComponentOf<Tutorial> {
  public:
    // One step of the guide: the button to tap and its row in the instruction list.
    struct Step {
        IngredientButton button;
        InstructionRow row;
    };
    std::vector<Step> steps;  // the main item's parts, bottom to top; none off the first level
    TopBar top;
    OrderTicket ticket;
    IngredientPanel ingredients;
    engine::Ref<engine::Node> darkPanel;
    WayOut wayOut;  // waits for the guide, as the ingredients do
    // Once the last guided tap is in: the level's own clock may run.
    std::function<void()> onFinished;

    bool tutorialOver = false;
    bool over = false;
    int tutorialDone = 0;
    int nextButtonIndex = 1;

    engine::Color32 colorMenuPanel;
    engine::Color32 buttonColor;
    engine::Color32 buttonColorAlways;
    engine::Color32 menuPanelColorAlways;
    engine::Color32 darkPanelEndColor;
    engine::Color32 darkPanelStartColor;
    engine::Color32 menuPanelColorNew;

    // Whether this install has been through the guide (the stored flag).
    static bool Finished();

    // What a tap did to the order: the next guided step, or the guide over again.
    void Follow(const IngredientTaps::Outcome& tap);
    void ResetFingerPosition();
    void ShowFinger();
    // Lifts the dim at once (a short fade) when the level is won while it is on.
    void ClearDim();

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    // The first two seconds nothing responds; then the guide begins.
    engine::Routine Begin();
    int Steps() const { return static_cast<int>(steps.size()); }
    void HideFinger(int step);
    void StopStepElement(int step);
    static void StopFades(const IngredientButton& button);
    void LockEveryButton();
};

}  // namespace game
