#pragma once
// Asks for a store rating after a won level, on the second and the fourth launch while
// the stored reminder threshold allows it. The window (built by the scene) has a row
// of stars, an accept button, Later and Never; four or five stars open the game's
// page in the store. Rating or Never ends the asking for good; Later pushes it out.
//
// A scene-independent singleton of the first scene; its node is the window, shown over
// whichever screen the level was won on.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Widgets.h"

namespace services {

class RateGame final : public engine::ComponentOf<RateGame> {
  public:
    static engine::Ref<RateGame> Instance;

    // Set in the scene.
    int remindRating = 0;  // the first threshold, and the step it is raised by
    float popUpDelay = 0;  // read by nothing
    std::vector<engine::Ref<engine::Button>>
        starButton;  // first star first; children show it filled
    engine::Ref<engine::Node> ratePanel;
    engine::Ref<engine::Button> acceptButton;
    engine::Ref<engine::Node> thanksPanel;

    int ratedApp = 0;         // stars chosen in the open window
    int GameOpenCounter = 0;  // this launch's number, read at start

    // Called at every level completion; true when the window opened.
    bool RateGameIfEligible();
    void RateApplication(int rate);
    void AcceptRating();
    void RateLater();
    void RateNever();
    void CloseWindow(bool isRated);
    // The window (its rating panel or its thanks) is on the screen: what opens beneath
    // it waits for it to close.
    bool WindowOpen() const;
    void RateAndroid();
    void RateIOS();
    bool Rate();
    void DontAskAgain();
    void ShowThanksPanel();

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace services
