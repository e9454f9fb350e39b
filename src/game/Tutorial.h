#pragma once
// The guided first level: dims the screen, locks every ingredient button but the
// one to tap next, points at it with a finger, and after the last guided tap
// restores the screen and starts the level timer. Finishing is remembered.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"

namespace game {

class UIManager;

class Tutorial final : public engine::ComponentOf<Tutorial> {
  public:
    engine::Ref<UIManager> ui;
    std::vector<engine::Ref<engine::Node>> tutorialButtons;  // last child of each: the finger
    std::vector<engine::Ref<engine::Node>> tutorialButtonsRealSequence;
    std::vector<engine::Ref<engine::Node>> tutorialMenu;
    engine::Ref<engine::Node> menuPanel;
    engine::Ref<engine::Node> selectionPanel;
    engine::Ref<engine::Node> darkPanel;
    engine::Ref<engine::Node> restartButton;
    engine::Ref<engine::Node> timer;
    engine::Ref<engine::Node> coinPanel;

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

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    int Steps() const { return static_cast<int>(tutorialButtons.size()); }
    void HideFinger(int step);
    void StopStepElement(int step);
    void StopFades(engine::Node& button);
    void LockEveryButton();
};

}  // namespace game
