#pragma once
// The upgrade shop: burger pictures in pages of a three-column grid inside the paged
// scroll view. One random-unlock button buys the next locked item for a price shared by
// all items, which rises by 10 after each unlock, after a short roulette of flashing
// glows; an owned item's button selects it for the preview. Ownership, the price and the
// selection are kept in the preference store, the coins in the wallet; what they mean
// (the price, what is owned, what the roulette buys) is UpgradeRules, which the shop asks.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "progress/PrefKeys.h"
#include "shop/UpgradeRules.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace shop {

class ShopPanelUpgrade final : public engine::ComponentOf<ShopPanelUpgrade> {
  public:
    // The first shop created; nothing reaches the shop through it.
    static engine::Ref<ShopPanelUpgrade> Instance;
    static inline const std::string basePriceKey = progress::PrefKeys::kBasePriceKey;
    static constexpr int priceIncreaseModifier = UpgradeRules::kPriceRise;
    static inline const std::string selectedBallNoKey = progress::PrefKeys::kSelectedBallNo;
    // Item pictures are "ShopItems/" + shopItemName + the item's number.
    static inline const std::string shopItemName = "burger-";

    // The picture of item `no`: "ShopItems/burger-<no>".
    static std::string ItemSpritePath(int no);
    // Item `no` is owned: its key holds 1, the only value the shop writes.
    static bool IsOwned(int no);
    // A stored selection the shop can show: item 0 (given free when it is shown) or an item
    // owned. Anything else comes from a store changed outside the game.
    static bool IsSelectable(int no);

    // Set by the scene. The node whose progress::CoinLabels (the screen controller's)
    // are refreshed after an unlock.
    engine::Ref<engine::Node> coinLabels;
    engine::Ref<engine::Node> ItemPreview;  // its image shows the selected item
    engine::Ref<engine::Text> coinLabel;
    engine::Ref<engine::Text> menuBallPrice;
    // Template of one item button: children "ballImage", "imgUnlocked" (the cover of an
    // item not owned), "imgSelected" (the selection frame) and "imgGlow", all inactive.
    engine::Ref<engine::Node> ballButton;
    engine::Ref<engine::Node> PanelHolder;  // the scroll view's content: the pages go here
    engine::Ref<engine::Node> OnlyPanel;    // template of one page
    engine::Ref<engine::Node> ScrollSnap;   // carries the paged scroll view
    // The random-unlock button, with children "ImageGreen" and "ImageRed".
    engine::Ref<engine::Node> RandomButton;

    // Every item button, in creation order: position i holds item i.
    std::vector<engine::Ref<engine::Node>> allBallItem;
    // Candidates of the roulette running or run last.
    std::vector<engine::Ref<engine::Node>> tempAllBallItem;
    int basePrice = 0;
    // The items the roulette considers, in order.
    std::vector<int> itemName = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    int selectedBallNo = 0;

    // Keys, price and layout
    std::string getKeyName(int no) const;
    engine::Node* getButton(const std::string& name) const;
    int getPurchasePrice();
    void setPurchasePrice();
    void checkPurchaseButtonHighlight();
    void highLightSelectedButton();
    void unhighLightSelectedButton();
    void updateCoin();
    engine::Vec2 getPanelPosition(int index) const;
    engine::Vec2 getItemPosition(int index) const;

    // Start-up and page tracking
    void initializePanelInfo();
    void loadPanel();
    void loadBalls(engine::Node& panel, int panelNo);
    void CheckCurrentPanel();

    // Purchase, the roulette and selection
    void purchaseItemCallBack(engine::Button* btn = nullptr);
    engine::Routine coinUpdater();
    void itemPurchase(int tag);
    void unlockAniamtion(int tag);
    void ButtonBallCallBack(engine::Button& btn);
    void setCharacter();
    void giveFreeFirstBall();
    void give10BucksForFirstTime();
    // Kept for controls that call them; they do nothing.
    void itempurchase(engine::Button* btn = nullptr);
    void loadRandomRewardPanel();

    // Read by tests and the scene.
    bool RouletteRunning() const { return isRandomLocked; }
    int ShownPage() const { return selectedIndex; }

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    // The item number a button's node is named with.
    static int ItemNumber(const engine::Node& button);
    // The rules over what is stored now.
    static UpgradeRules Rules();
    // The stored price plus the rise, held at the largest price.
    int RaisedPrice();

    int totalCellNo = 1;  // pages
    int totalBallNo = 9;  // items in all
    int perCellBallNo = progress::PrefKeys::kPerCellBallNo;
    int selectedIndex = 0;  // the page shown last, as the scroll view reported it
    int randomCountUnlocktoOpen = 0;
    bool isRandomLocked = false;
};

}  // namespace shop
