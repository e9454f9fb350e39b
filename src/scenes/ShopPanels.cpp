#include "scenes/ShopPanels.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "game/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "progress/CoinLabel.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "scenes/Content.h"
#include "scenes/SceneKit.h"
#include "shop/ScrollSnapRect.h"
#include "shop/ShopManager.h"
#include "shop/ShopPanelUpgrade.h"

namespace scenes {

using namespace kit;
using engine::Button;
using engine::Image;
using engine::Ref;
using engine::Text;

namespace {

// The ingredient shop's grid: three columns of offers.
constexpr float kCellWidth = 310, kCellHeight = 360, kCellGap = 14;
constexpr float kGridTop = 320;  // below the card's top edge
// The upgrade shop: one page of the scroll view, and the item buttons' size, which also
// spaces the grid (the shop lays the items out from it).
constexpr Vec2 kPageSize{660, 660};
constexpr float kItemButton = 190;

constexpr Color kCell{1.0f, 0.95f, 0.86f, 1};
constexpr Color kVeil{1.0f, 0.97f, 0.92f, 0.72f};
constexpr Color kTray{0.96f, 0.88f, 0.76f, 1};
constexpr Color kCover{0.80f, 0.67f, 0.53f, 1};
constexpr Color kDeepTeal{0.13f, 0.50f, 0.46f, 1};

Image& Decoration(Node& node) {
    Image& image = *node.GetComponent<Image>();
    image.raycastTarget = false;
    return image;
}

// A panel over the whole screen: a dim that takes every tap, a safe area for the card,
// and the card itself, centred `centreFromTop` below the reference canvas's top.
Node& PanelCard(Node& panel, float centreFromTop, Vec2 size, const std::string& title) {
    AddFlat(ScreenCover(panel, "Dim"), kDim);
    Node& safe = InsideSafeArea(panel, "SafeArea");
    Node& card =
        ImageNode(safe, "Card", "UI/panel", kCenter, {0, FromTop(centreFromTop)}, size, kCream);
    Node& header = ImageNode(card, "Header", "UI/panel-header", kTop, {0, -95}, {690, 160});
    Decoration(header);
    Label(header, "Title", title, kCenter, {0, 8}, {540, 96}, 64, kCream, true);
    return card;
}

// A wide button with an icon at its left end and a one-line label.
Button& PanelButton(Node& parent, const std::string& name, const std::string& icon,
                    const std::string& text, Vec2 anchor, Vec2 at, float width, Color tint,
                    std::function<void()> onClick) {
    Button& button =
        ButtonNode(parent, name, "UI/button", anchor, at, {width, 150}, tint, std::move(onClick));
    Decoration(ImageNode(button.node(), "Icon", icon, kLeft, {70, 6}, {80, 80}));
    const float left = 120;
    Label(button.node(), "Label", text, kLeft, {left + (width - left - 24) / 2, 6},
          {width - left - 24, 80}, 54, kWhite, true);
    return button;
}

// The coins as a dark pill: the coin and the count, which follows the wallet in `form`.
Text& CoinPill(Node& parent, const std::string& name, Vec2 anchor, Vec2 at,
               progress::CoinLabel::Form form) {
    Node& pill = ImageNode(parent, name, "UI/coin-panel", anchor, at, {300, 100});
    Decoration(pill);
    Decoration(ImageNode(pill, "Coin", "UI/coin", kLeft, {52, 0}, {72, 72}));
    Text& count = Label(pill, "Amount", "0", kCenter, {36, 0}, {190, 90}, 52, kCream, true);
    count.minFontSize = 28;
    count.node().AddComponent<progress::CoinLabel>().form = form;
    return count;
}

// ---- the ingredient shop --------------------------------------------------------------------

// One offer: the picture (with its owned mark), the two lock icons, the name and the buy
// button with its coin and price. A purchase hides the locks, which uncovers the picture
// and the mark.
shop::ShopManager::Offer BuildOffer(Node& items, const ShopOffer& offer,
                                    const Ingredient& ingredient, Vec2 at) {
    Node& cell = ImageNode(items, offer.ingredient, "UI/panel", kCenter, at,
                           {kCellWidth, kCellHeight}, kCell);
    Decoration(cell);
    Node& picture = ImageNode(cell, "Picture", ingredient.sprite, kCenter, {0, 100}, {190, 140});
    Decoration(picture).preserveAspect = true;
    Decoration(ImageNode(picture, "Owned", "UI/check", kCenter, {100, 28}, {76, 76}));

    shop::ShopManager::Offer nodes;
    nodes.item = &cell;
    Node& veil = Rect(cell, "Veil", kCenter, {0, 100}, {214, 150});
    nodes.veil = &veil;
    AddFlat(veil, kVeil).raycastTarget = false;
    Node& lock =
        ImageNode(cell, "Lock", "UI/button-round", kCenter, {100, 128}, {100, 100}, kBrown);
    Decoration(lock);
    Decoration(ImageNode(lock, "Icon", "UI/lock", kCenter, {0, 4}, {66, 66}));
    nodes.lock = &lock;

    Label(cell, "Name", offer.label, kCenter, {0, -2}, {290, 48}, 38, kBrown, true);

    Button& buy =
        ButtonNode(cell, "BuyItem", "UI/button", kCenter, {0, -98}, {270, 140}, kGreen, nullptr);
    Clicks(buy);
    // The shop the button is in: a copied shop's button passes the copy, whose offers are
    // the copied nodes (the shop it was copied from knows none of them).
    buy.AddListener([](Button& clicked) {
        if (auto* owner = clicked.node().GetComponentInParent<shop::ShopManager>())
            owner->BuyItem();
    });
    nodes.button = &buy.node();
    nodes.coin =
        &Decoration(ImageNode(buy.node(), "Coin", "UI/coin", kLeft, {58, 6}, {70, 70})).node();
    nodes.price = &Label(buy.node(), "Price", progress::FloatText(offer.price), kCenter, {34, 6},
                         {160, 100}, 64, kWhite, true);
    // Shown by the shop in place of the coin and the price once the item is bought.
    Node& owned = Label(buy.node(), shop::ShopManager::ownedMark, "Owned", kCenter, {0, 6},
                        {230, 100}, 56, kCream, true)
                      .node();
    owned.SetActive(false);
    nodes.owned = &owned;
    return nodes;
}

Node& BuildIngredientShop(Node& canvas, game::UIManager& ui, const Content& content) {
    Node& panel = Stretched(canvas, "ShopPanelNew");
    Node& card = PanelCard(panel, 1010, {1040, 1630}, "INGREDIENTS");
    Ref<game::UIManager> uiRef(&ui);

    // The screen's coin count is under the dim, so the card shows it too, in its form.
    CoinPill(card, "Coins", kTopLeft, {192, -242}, progress::CoinLabel::Form::Short);

    Label(card, "Hint", "New ingredients\nbring new orders", kTop, {0, -242}, {420, 110}, 38,
          kBrown);
    Button& info = ButtonNode(card, "ShowShopPanel", "UI/button-round", kTopRight, {-112, -242},
                              {140, 140}, kTeal, nullptr);
    Clicks(info);  // opens the help panel, made later
    Label(info.node(), "Label", "?", kCenter, {0, 6}, {100, 110}, 96, kWhite, true);

    const float gridHeight = 3 * kCellHeight + 2 * kCellGap;
    Node& shopNode = Rect(card, "ShopManager", kTop, {0, -(kGridTop + gridHeight / 2)},
                          {3 * kCellWidth + 2 * kCellGap, gridHeight});
    auto& shop = shopNode.AddComponent<shop::ShopManager>();
    shop.coinLabels = &ui.node();
    // Green as the unlock button of the upgrade shop when the price can be paid, red as it
    // when it cannot; a bought item's button goes quiet.
    shop.canBuyTint = kGreen;
    shop.cannotBuyTint = kRed;
    shop.ownedTint = kBrown;
    Node& items = Stretched(shopNode, "Items");
    for (size_t i = 0; i < content.shop.size(); ++i) {
        const ShopOffer& offer = content.shop[i];
        const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        const Vec2 at{(column - 1) * (kCellWidth + kCellGap),
                      gridHeight / 2 - kCellHeight / 2 - row * (kCellHeight + kCellGap)};
        shop.offers.push_back(
            BuildOffer(items, offer, content.IngredientNamed(offer.ingredient), at));
    }

    // Escape leaves each panel as its Back button does.
    PanelButton(card, "HideShopPanelNew", "UI/home", "Back", kBottom, {-250, 110}, 440, kTeal,
                [uiRef] { uiRef->HideShopPanelNew(); })
        .node()
        .AddComponent<engine::KeyShortcut>()
        .key = engine::Shortcut::Back;
    PanelButton(card, "ShowGetMorePanel", "UI/star", "Burgers", kBottom, {250, 110}, 440, kGold,
                [uiRef] { uiRef->ShowGetMorePanel(); });
    panel.SetActive(false);
    return panel;
}

// ---- the upgrade shop ---------------------------------------------------------------------

// The item button the shop copies for each item: its picture, the cover of an item not
// owned, the selection frame and the roulette's glow, all hidden until the shop decides.
Node& BuildItemTemplate(Node& templates) {
    Button& button = ButtonNode(templates, "ballButton", "UI/panel", kCenter, {0, 0},
                                {kItemButton, kItemButton}, kWhite, nullptr);
    // A copied button passes itself, and the shop it is in is the copy's.
    button.AddListener([](Button& clicked) {
        if (auto* owner = clicked.node().GetComponentInParent<shop::ShopPanelUpgrade>())
            owner->ButtonBallCallBack(clicked);
    });
    Node& node = button.node();
    Node& picture = ImageNode(node, "ballImage", "", kCenter, {0, 0}, {160, 134});
    Decoration(picture).preserveAspect = true;
    Node& cover = ImageNode(node, "imgUnlocked", "UI/panel", kCenter, {0, 0},
                            {kItemButton, kItemButton}, kCover);
    Decoration(cover);
    Decoration(ImageNode(cover, "Icon", "UI/lock", kCenter, {0, 4}, {86, 86}));
    Decoration(ImageNode(node, "imgSelected", "UI/frame", kCenter, {0, 0},
                         {kItemButton + 12, kItemButton + 12}));
    Decoration(ImageNode(node, "imgGlow", "UI/glow", kCenter, {0, 0},
                         {kItemButton + 40, kItemButton + 40}));
    for (int i = 0; i < node.ChildCount(); ++i) node.Child(i)->SetActive(false);
    return node;
}

Node& BuildUpgradeShop(Node& canvas, game::UIManager& ui, const std::function<void()>& onBack) {
    Node& panel = Stretched(canvas, "GetMorePanel");
    Node& card = PanelCard(panel, 1000, {1040, 1680}, "BURGERS");
    auto& upgrade = panel.AddComponent<shop::ShopPanelUpgrade>();
    Ref<game::UIManager> uiRef(&ui);
    upgrade.coinLabels = &ui.node();

    // The shop's own label writes the balance as a plain number (its updateCoin); the
    // pill keeps it so between the shop's own refreshes.
    upgrade.coinLabel =
        &CoinPill(card, "Coins", kTopRight, {-184, -252}, progress::CoinLabel::Form::Plain);
    Label(card, "Hint", "Tap one of\nyours to put it\non the menu", kTopLeft, {190, -330},
          {310, 170}, 36, kBrown);
    Node& preview = ImageNode(card, "ItemPreview", "", kTop, {0, -330}, {330, 275});
    Decoration(preview).preserveAspect = true;
    upgrade.ItemPreview = &preview;

    // The scroll view shows one page; its content holds the pages the shop builds, cut to
    // the view while a finger drags it.
    Node& scroll = Rect(card, "ScrollSnap", kTop, {0, -820}, kPageSize);
    AddFlat(scroll, kTray);  // catches the finger between the items, so a drag starts anywhere
    scroll.AddComponent<engine::RectMask>();
    auto& view = scroll.AddComponent<engine::ScrollRect>();
    view.horizontal = true;
    view.vertical = false;
    // The snap decides where the content comes to rest; a fling of its own would fight it.
    view.inertia = false;
    Node& holder = Rect(scroll, "PanelHolder", kCenter, {0, 0}, kPageSize);
    view.content = &holder;
    auto& snap = scroll.AddComponent<shop::ScrollSnapRect>();
    upgrade.ScrollSnap = &scroll;
    upgrade.PanelHolder = &holder;

    // Templates stay off the scroll view's content, which counts its children as pages.
    Node& templates = Rect(card, "Templates", kCenter, {0, 0}, {10, 10});
    upgrade.OnlyPanel = &Rect(templates, "OnlyPanel", kCenter, {0, 0}, kPageSize);
    upgrade.ballButton = &BuildItemTemplate(templates);
    templates.SetActive(false);

    for (const bool next : {false, true}) {
        Button& step = ButtonNode(card, next ? "NextScreen" : "PreviousScreen", "UI/button", kTop,
                                  {next ? 410.0f : -410.0f, -820}, {140, 170}, kTeal, nullptr);
        Clicks(step);  // the scroll view binds the page turn
        Node& arrow = ImageNode(step.node(), "Icon", "UI/next", kCenter, {0, 6}, {84, 84});
        Decoration(arrow);
        if (!next) arrow.SetLocalEulerAngles({0, 0, 180});
        (next ? snap.nextButton : snap.prevButton) = &step.node();
    }  // shown only when there is more than one page (the scroll view decides)
    // One icon per page; the shop has one page.
    Node& icons = Rect(card, "PageIcons", kTop, {0, -1185}, {300, 50});
    Decoration(ImageNode(icons, "Page0", "UI/star-empty", kCenter, {0, 0}, {50, 50}));
    snap.pageSelectionIcons = &icons;
    snap.unselectedPage = engine::LoadSprite("UI/star-empty");
    snap.selectedPage = engine::LoadSprite("UI/star");

    // The random unlock: green when the price can be paid and something is left, red if not.
    Node& random = Rect(card, "purchaseItemCallBack", kTop, {0, -1310}, {640, 170});
    random.AddComponent<Button>().AddListener([](Button& clicked) {
        if (auto* owner = clicked.node().GetComponentInParent<shop::ShopPanelUpgrade>())
            owner->purchaseItemCallBack(&clicked);
    });
    ImageNode(random, "ImageGreen", "UI/button", kCenter, {0, 0}, {640, 170}, kGreen);
    ImageNode(random, "ImageRed", "UI/button", kCenter, {0, 0}, {640, 170}, kRed).SetActive(false);
    Label(random, "Label", "Unlock one", kCenter, {-115, 8}, {330, 100}, 58, kWhite, true);
    Decoration(ImageNode(random, "Coin", "UI/coin", kCenter, {120, 8}, {76, 76}));
    Text& price =
        Label(random, "menuBallPrice", "10", kCenter, {225, 8}, {120, 100}, 66, kWhite, true);
    price.richText = true;
    upgrade.menuBallPrice = &price;
    upgrade.RandomButton = &random;

    Button& back = PanelButton(card, "HideGetMorePanel", "UI/home", "Back", kBottom, {0, 110}, 440,
                               kTeal, [uiRef] { uiRef->HideGetMorePanel(); });
    back.AddListener(onBack);
    back.node().AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
    panel.SetActive(false);
    return panel;
}

// ---- the help panel -----------------------------------------------------------------------

// What each set of purchases adds to PLAY's rotation, as the wallet's rules have it.
struct Opening {
    std::initializer_list<const char*> ingredients;
    const char* screens;
};
const Opening kOpenings[] = {
    {{"drink yellow"}, "screen 2"},
    {{"drink yellow", "fries"}, "screen 3"},
    {{"drink yellow", "bread", "egg"}, "screens 4, 5"},
    {{"drink yellow", "fries", "bread", "egg"}, "screen 6"},
    {{"donut pink", "donut dark"}, "screen 7"},
    {{"hot dog bottom", "hot dog middle", "hot dog top"}, "screen 8"},
};

// The name the shop shows for an ingredient.
std::string ShopLabel(const Content& content, const std::string& ingredient) {
    for (const ShopOffer& offer : content.shop)
        if (offer.ingredient == ingredient) return offer.label;
    return content.IngredientNamed(ingredient).label;
}

Node& BuildHelpPanel(Node& canvas, game::UIManager& ui, const Content& content) {
    Node& panel = Stretched(canvas, "ShopPanel");
    constexpr float kRowStep = 96;
    Node& card = PanelCard(panel, 960, {980, 1090}, "NEW ORDERS");
    Ref<game::UIManager> uiRef(&ui);
    Label(card, "Message", "Every ingredient you buy can\nbring new orders to PLAY:", kTop,
          {0, -245}, {880, 120}, 42, kBrown);
    int row = 0;
    for (const Opening& opening : kOpenings) {
        std::string names;
        for (const char* ingredient : opening.ingredients)
            names += (names.empty() ? "" : " + ") + ShopLabel(content, ingredient);
        Node& strip = FlatNode(card, "Row" + std::to_string(row + 1), kTop,
                               {0, -350 - kRowStep * static_cast<float>(row)}, {880, 84},
                               {1, 1, 1, row % 2 == 0 ? 0.75f : 0.35f});
        Decoration(strip);
        // One line each: a long list shrinks rather than wraps.
        Text& what =
            Label(strip, "Ingredients", names, kLeft, {20 + 290, 0}, {580, 56}, 36, kBrown, true);
        what.alignment = engine::TextAlignment::Left;
        Text& where = Label(strip, "Screens", opening.screens, kRight, {-20 - 115, 0}, {230, 56},
                            36, kDeepTeal, true);
        where.alignment = engine::TextAlignment::Right;
        ++row;
    }
    PanelButton(card, "HideShopPanel", "UI/check", "Got it", kBottom, {0, 110}, 440, kGreen,
                [uiRef] { uiRef->HideShopPanel(); })
        .node()
        .AddComponent<engine::KeyShortcut>()
        .key = engine::Shortcut::Back;
    panel.SetActive(false);
    return panel;
}

}  // namespace

std::string SelectedBurgerSprite() {
    int no = progress::PlayerPrefs::GetInt(progress::PrefKeys::kSelectedBallNo);
    // A number no owned item has (only a store changed outside the game holds one) shows
    // the first, as the upgrade shop does.
    if (!shop::ShopPanelUpgrade::IsSelectable(no)) no = 0;
    return shop::ShopPanelUpgrade::ItemSpritePath(no);
}

void BuildShopButton(Node& canvas, game::UIManager& ui) {
    Ref<game::UIManager> uiRef(&ui);
    // On the counter, which keeps to the bottom edge on every screen shape.
    Button& button =
        ButtonNode(canvas, "ShowShopPanelNew", "UI/button", kBottom, {-240, kCounterButtonsY},
                   {420, 170}, kTeal, [uiRef] { uiRef->ShowShopPanelNew(); });
    Decoration(ImageNode(button.node(), "Icon", "UI/coin", kLeft, {80, 8}, {92, 92}));
    Label(button.node(), "Label", "SHOP", kCenter, {50, 8}, {260, 130}, 76, kWhite, true);
    ui.shopButton = &button.node();
}

void BuildShopPanels(Node& canvas, game::UIManager& ui, const Content& content) {
    Node& ingredients = BuildIngredientShop(canvas, ui, content);

    Node* logo = canvas.Find("Logo");
    Ref<Image> hero(logo ? logo->GetComponent<Image>() : nullptr);
    Node& upgrades = BuildUpgradeShop(canvas, ui, [hero] {
        // The screen's burger is the one just picked.
        if (hero) hero->sprite = engine::LoadSprite(SelectedBurgerSprite());
    });

    // The first opening of the upgrade shop makes the gift of coins the telemetry
    // reports; later openings find the key there and leave it.
    engine::Ref<shop::ShopPanelUpgrade> upgradeShop(
        upgrades.GetComponent<shop::ShopPanelUpgrade>());
    ingredients.FindDeep("ShowGetMorePanel")->GetComponent<Button>()->AddListener([upgradeShop] {
        if (upgradeShop) upgradeShop->give10BucksForFirstTime();
    });

    Node& help = BuildHelpPanel(canvas, ui, content);
    Ref<Node> helpRef(&help);
    ingredients.FindDeep("ShowShopPanel")->GetComponent<Button>()->AddListener([helpRef] {
        helpRef->SetActive(true);
    });

    ui.shopPanelNew = &ingredients;
    ui.getMorePanel = &upgrades;
    ui.shopPanel = &help;
}

}  // namespace scenes
