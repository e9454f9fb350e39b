#pragma once
// The guided first level: dims the screen, locks every ingredient button but the
// one to tap next, points at it with a finger, and after the last guided tap
// restores the screen and starts the level timer. Finishing is remembered.

#include <string>
#include <vector>

#include "game/LevelPanels.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace game {

class UIManager;

class Tutorial final : public engine::ComponentOf<Tutorial> {
  public:
    engine::Ref<UIManager> ui;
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

    bool tutorialOver = false;
    bool over = false;
    std::string TUTORIAL = "TUTORIAL";
    int tutorialDone = 0;
    int nextButtonIndex = 1;

    engine::Color32 colorMenuPanel;
    engine::Color32 buttonColor;
    engine::Color32 buttonColorAlways;
    engine::Color32 menuPanelColorAlways;
    engine::Color32 darkPanelEndColor;
    engine::Color32 darkPanelStartColor;
    engine::Color32 menuPanelColorNew;

    void ResetFingerPosition();
    void ShowFinger();
    // Lifts the dim at once (a short fade) when the level is won while it is on.
    void ClearDim();

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    int Steps() const { return static_cast<int>(steps.size()); }
    void HideFinger(int step);
    void StopStepElement(int step);
    static void StopFades(const IngredientButton& button);
    void LockEveryButton();
};

}  // namespace game
