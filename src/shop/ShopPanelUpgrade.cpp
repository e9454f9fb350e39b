#include "shop/ShopPanelUpgrade.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"
#include "progress/CoinLabels.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/Purchase.h"
#include "progress/SaveLevel.h"
#include "services/Sounds.h"
#include "shop/ScrollSnapRect.h"

namespace shop {

using engine::Node;
using engine::Vec2;
using engine::Vec3;
using progress::PlayerPrefs;
using progress::SaveLevel;

engine::Ref<ShopPanelUpgrade> ShopPanelUpgrade::Instance;

namespace {

constexpr float kFlashWait = 0.15f;  // seconds between two flashes of the roulette
constexpr float kGlowTime = 0.1f;    // seconds a flash stays lit

float Coins() {
    return SaveLevel::Instance->coinNumber;
}

void SetChildActive(Node& node, const char* child, bool active) {
    node.Find(child)->SetActive(active);
}

}  // namespace

std::string ShopPanelUpgrade::ItemSpritePath(int no) {
    return "ShopItems/" + shopItemName + std::to_string(no);
}

// Every step asks the same question of a key (UpgradeRules::OwnedFlag).
bool ShopPanelUpgrade::IsOwned(int no) {
    return UpgradeRules::OwnedFlag(PlayerPrefs::GetInt(progress::PrefKeys::UpgradeItemKey(no)));
}

bool ShopPanelUpgrade::IsSelectable(int no) {
    return Rules().Selectable(no);
}

UpgradeRules ShopPanelUpgrade::Rules() {
    return UpgradeRules(
        [](int no) { return PlayerPrefs::GetInt(progress::PrefKeys::UpgradeItemKey(no)); });
}

void ShopPanelUpgrade::RemapReferences(const engine::Remapper& remap) {
    remap(coinLabels);
    remap(ItemPreview);
    remap(coinLabel);
    remap(menuBallPrice);
    remap(ballButton);
    remap(PanelHolder);
    remap(OnlyPanel);
    remap(ScrollSnap);
    remap(RandomButton);
    remap(allBallItem);
    remap(tempAllBallItem);
}

// ---- lifecycle ------------------------------------------------------------------------

void ShopPanelUpgrade::Awake() {
    if (!Instance) Instance = this;
}

void ShopPanelUpgrade::OnEnable() {
    updateCoin();
    // The wallet may have changed while the shop was closed: the button's colour is worked
    // out again at every opening (the first one, before the grid exists, leaves it to Start).
    if (!allBallItem.empty()) checkPurchaseButtonHighlight();
}

void ShopPanelUpgrade::Start() {
    initializePanelInfo();
}

void ShopPanelUpgrade::Update() {
    CheckCurrentPanel();
}

void ShopPanelUpgrade::OnDisable() {
    // Closing the shop stops the roulette's routine where it is, before its purchase; the
    // lock would otherwise keep the unlock button deaf until the screen is left.
    isRandomLocked = false;
}

// ---- keys, price and layout ---------------------------------------------------------------

std::string ShopPanelUpgrade::getKeyName(int no) const {
    return progress::PrefKeys::UpgradeItemKey(no, perCellBallNo);
}

int ShopPanelUpgrade::ItemNumber(const Node& button) {
    int no = -1;
    const std::string& name = button.name;
    std::from_chars(name.data(), name.data() + name.size(), no);
    return no;
}

Node* ShopPanelUpgrade::getButton(const std::string& name) const {
    for (const auto& item : allBallItem)
        if (item && getKeyName(ItemNumber(*item)) == name) return item.Get();
    return nullptr;
}

int ShopPanelUpgrade::getPurchasePrice() {
    basePrice = PlayerPrefs::GetInt(basePriceKey);
    return basePrice;
}

int ShopPanelUpgrade::RaisedPrice() {
    return UpgradeRules::RaisedPrice(PlayerPrefs::GetInt(basePriceKey));
}

void ShopPanelUpgrade::setPurchasePrice() {
    basePrice = RaisedPrice();
    PlayerPrefs::SetInt(basePriceKey, basePrice);
    menuBallPrice->text = std::to_string(basePrice);
    // A new price may be more than the wallet holds: the button says so at once.
    checkPurchaseButtonHighlight();
}

void ShopPanelUpgrade::checkPurchaseButtonHighlight() {
    menuBallPrice->text = std::to_string(getPurchasePrice());
    const int price = getPurchasePrice();
    // The page shown, as far as its buttons are built.
    const int first = selectedIndex * perCellBallNo;
    const int end = std::min(selectedIndex == totalCellNo - 1 ? totalBallNo : first + perCellBallNo,
                             static_cast<int>(allBallItem.size()));
    const bool green = Rules().UnlockLooksOpen(Coins(), price, first, end);
    SetChildActive(*RandomButton, "ImageGreen", green);
    SetChildActive(*RandomButton, "ImageRed", !green);
}

void ShopPanelUpgrade::highLightSelectedButton() {
    Node& item = *allBallItem[static_cast<size_t>(selectedBallNo)];
    SetChildActive(item, "imgUnlocked", false);
    SetChildActive(item, "imgSelected", true);
    SetChildActive(item, "ballImage", true);
}

void ShopPanelUpgrade::unhighLightSelectedButton() {
    Node& item = *allBallItem[static_cast<size_t>(selectedBallNo)];
    SetChildActive(item, "imgUnlocked", false);
    SetChildActive(item, "imgSelected", false);
    SetChildActive(item, "ballImage", true);
}

void ShopPanelUpgrade::updateCoin() {
    coinLabel->text = progress::FloatText(SaveLevel::Instance->coinNumber);
}

Vec2 ShopPanelUpgrade::getPanelPosition(int index) const {
    const float w = OnlyPanel->rectTransform()->Width();
    return {w * static_cast<float>(index) - 0.5f * w, 0};
}

Vec2 ShopPanelUpgrade::getItemPosition(int index) const {
    // The button's height spaces both ways: the grid is square.
    const float h = ballButton->rectTransform()->Height();
    const int column = index % 3, row = index / 3;
    return {(h + 20) * static_cast<float>(column - 1), (h + 15) * static_cast<float>(1 - row)};
}

// ---- start-up and page tracking ----------------------------------------------------------

void ShopPanelUpgrade::initializePanelInfo() {
    selectedBallNo = PlayerPrefs::GetInt(selectedBallNoKey, 0);
    if (!IsSelectable(selectedBallNo)) {
        // Only an owned item's button stores a selection; any other number comes from
        // outside the game and would name a button that does not exist, or show an item
        // never bought as the player's while the free item 0 went ungiven.
        core::Log::Warning("ShopPanelUpgrade -> the stored selection " +
                           std::to_string(selectedBallNo) +
                           " names no item the player owns; item 0 is shown");
        selectedBallNo = 0;
    }
    loadPanel();
    const int stored = PlayerPrefs::GetInt(basePriceKey, basePrice);
    if (stored < 0) {
        // The shop only ever stores 10 and more; a price below zero would pay the player
        // for the unlock. It starts again from the first price.
        core::Log::Warning("ShopPanelUpgrade -> \"" + basePriceKey + "\" holds " +
                           std::to_string(stored) + ", a price the shop never sets; the price is " +
                           std::to_string(UpgradeRules::kFirstPrice) + " again");
    }
    if (UpgradeRules::NeedsFirstPrice(stored)) {
        basePrice = UpgradeRules::kFirstPrice;
        PlayerPrefs::SetInt(basePriceKey, basePrice);
    }
    checkPurchaseButtonHighlight();
    updateCoin();
    setCharacter();
}

void ShopPanelUpgrade::CheckCurrentPanel() {
    if (selectedIndex == ScrollSnapRect::_currentPage) return;
    selectedIndex = ScrollSnapRect::_currentPage;
    checkPurchaseButtonHighlight();
}

void ShopPanelUpgrade::loadPanel() {
    for (int p = 0; p < totalCellNo; ++p) {
        Node& page = engine::Instantiate(*OnlyPanel, PanelHolder.Get());
        page.SetActive(true);
        page.name = std::to_string(p);
        const Vec2 at = getPanelPosition(p);
        page.SetLocalPosition({at.x, at.y, 0});
        loadBalls(page, p);
    }
    ScrollSnap->GetComponent<ScrollSnapRect>()->loadScroll();
}

void ShopPanelUpgrade::loadBalls(Node& panel, int panelNo) {
    for (int k = 0; k < perCellBallNo; ++k) {
        const int no = k + perCellBallNo * panelNo;
        Node& button = engine::Instantiate(*ballButton, &panel);
        button.SetActive(true);
        button.name = std::to_string(no);
        const Vec2 at = getItemPosition(k);
        button.SetLocalPosition({at.x, at.y, 0});
        allBallItem.emplace_back(&button);

        Node& picture = *button.Find("ballImage");
        picture.GetComponent<engine::Image>()->sprite = engine::LoadSprite(ItemSpritePath(no));
        const int32_t flag = PlayerPrefs::GetInt(getKeyName(no));
        if (flag != 0 && flag != 1)
            core::Log::Warning("ShopPanelUpgrade -> \"" + getKeyName(no) + "\" holds " +
                               std::to_string(flag) +
                               ", which the shop never sets; the item counts as locked");
        if (IsOwned(no)) {
            picture.SetActive(true);
            core::Log::Info(std::string(20, '.') + picture.name);
        } else {
            SetChildActive(button, "imgUnlocked", true);
        }
    }
}

// ---- purchase, the roulette and selection -------------------------------------------------

void ShopPanelUpgrade::purchaseItemCallBack(engine::Button*) {
    if (isRandomLocked) return;
    core::Log::Info("InPurchase");
    const float balance = Coins();
    const std::vector<int> candidates = Rules().Locked(itemName);
    tempAllBallItem = {};
    for (int n : candidates) tempAllBallItem.emplace_back(getButton(getKeyName(n)));
    core::Log::Info("tempAllBallItem --> " + std::to_string(tempAllBallItem.size()));
    if (!UpgradeRules::RouletteStarts(candidates, balance, getPurchasePrice())) return;
    randomCountUnlocktoOpen = UpgradeRules::Flashes(candidates.size());
    StartCoroutine(coinUpdater());
}

engine::Routine ShopPanelUpgrade::coinUpdater() {
    isRandomLocked = true;
    for (int i = 0; i < randomCountUnlocktoOpen; ++i) {
        co_await engine::Wait(kFlashWait);
        const int pick = engine::World().Rng().Next(static_cast<int>(tempAllBallItem.size()));
        engine::Ref<Node> glow(tempAllBallItem[static_cast<size_t>(pick)]->Find("imgGlow"));
        glow->SetActive(true);
        services::Sounds::Play(services::Sounds::kRouletteTick);
        engine::Sequence& flash = engine::Tweens().NewSequence(*this);
        flash.AppendInterval(kGlowTime);
        flash.OnComplete([glow] {
            if (glow) glow->SetActive(false);
        });
    }
    isRandomLocked = false;
    std::vector<int> candidates;
    for (const engine::Ref<Node>& item : tempAllBallItem) candidates.push_back(ItemNumber(*item));
    itemPurchase(UpgradeRules::Pick(candidates));
}

void ShopPanelUpgrade::itemPurchase(int tag) {
    if (IsOwned(tag)) return;
    const int price = getPurchasePrice();
    // The balance may have dropped while the roulette ran.
    if (!UpgradeRules::CanPay(Coins(), price)) return;
    // The item, the selection, the raised price and the coins go to the disk as one
    // purchase: none of them without the others, after a kill or a refused write alike.
    const int raised = RaisedPrice();
    const bool bought = progress::Purchase("upgrade item " + std::to_string(tag))
                            .CoinsAfter(SaveLevel::Instance->coinNumber - static_cast<float>(price))
                            .Store(getKeyName(tag), 1)
                            .Store(selectedBallNoKey, tag)
                            .Store(basePriceKey, raised)
                            .Make();
    if (!bought) {
        // Nothing changed: the shop goes on showing what is stored.
        checkPurchaseButtonHighlight();
        updateCoin();
        return;
    }
    unhighLightSelectedButton();
    selectedBallNo = tag;
    if (auto* labels = coinLabels ? coinLabels->GetComponent<progress::CoinLabels>() : nullptr)
        labels->ShowCoin();
    services::Sounds::Play(services::Sounds::kUnlock);
    unlockAniamtion(tag);
    setCharacter();
    basePrice = raised;
    menuBallPrice->text = std::to_string(basePrice);
    updateCoin();
}

void ShopPanelUpgrade::unlockAniamtion(int tag) {
    Node& item = *allBallItem[static_cast<size_t>(tag)];
    SetChildActive(item, "imgUnlocked", false);
    Node& picture = *item.Find("ballImage");
    core::Log::Info(std::string(21, '.') + picture.name);
    picture.SetActive(true);
    picture.SetLocalScale({0.5f, 0.5f, 0.5f});
    // The hop is the picture's own, in its button's coordinates: the grid may be dragged,
    // glide or be laid out anew while it plays, and the picture must land on its button.
    const Vec3 home = picture.LocalPosition();
    const Vec3 up = home + Vec3{0, 20, 0};

    engine::TweenManager& tweens = engine::Tweens();
    tweens.NewSequence(*this).Append(tweens.Scale(picture, Vec3::One(), 0.4f));
    engine::Sequence& hop = tweens.NewSequence(*this);
    hop.Append(tweens.LocalMove(picture, up, 0.2f));
    hop.Append(tweens.LocalMove(picture, home, 0.2f));
    hop.SetEase(engine::Ease::Linear);

    checkPurchaseButtonHighlight();
}

void ShopPanelUpgrade::ButtonBallCallBack(engine::Button& btn) {
    const int no = ItemNumber(btn.node());
    if (!IsOwned(no)) return;  // locked: nothing to select
    unhighLightSelectedButton();
    selectedBallNo = no;
    setCharacter();
    services::Sounds::Play(services::Sounds::kButton);
}

void ShopPanelUpgrade::setCharacter() {
    if (selectedBallNo == 0) giveFreeFirstBall();
    ItemPreview->GetComponent<engine::Image>()->sprite =
        engine::LoadSprite(ItemSpritePath(selectedBallNo));
    highLightSelectedButton();
    PlayerPrefs::SetInt(selectedBallNoKey, selectedBallNo);
    core::Log::Info("===============> " + selectedBallNoKey);
}

void ShopPanelUpgrade::giveFreeFirstBall() {
    if (!IsOwned(0)) PlayerPrefs::SetInt(getKeyName(0), 1);
}

void ShopPanelUpgrade::give10BucksForFirstTime() {
    if (!PlayerPrefs::HasKey(progress::PrefKeys::kTotalCoinsCount))
        PlayerPrefs::SetInt(progress::PrefKeys::kTotalCoinsCount, 10000);
}

void ShopPanelUpgrade::itempurchase(engine::Button*) {}

void ShopPanelUpgrade::loadRandomRewardPanel() {}

}  // namespace shop
