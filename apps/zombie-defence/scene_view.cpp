/*
 * Reads the running scene the way a player sees it: which pictures, texts and buttons are on
 * screen and where. LookAtScene resets the view and sends a Looker through the nodes in draw
 * order, and the Looker fills the view while it keeps a stack of transforms. The view's own
 * methods then search or describe that result. Strings in the picture list are reused from one
 * look to the next, so the list is cut to length only at the end. ReadShownNumber turns a number
 * as the game prints it back into a value.
 */
#include "apps/zombie-defence/scene_view.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "engine/core/director.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/scroll_view.h"
#include "engine/core/sprite.h"
#include "game/common/kestu_common.h"

namespace {

// What a look asks of a node's class, found once per class: a dynamic_cast for
// each question and node was most of what a look cost.
enum Kind : unsigned { kSprite = 1, kNineSprite = 2, kButton = 4, kButtonImage = 8, kLabel = 16, kList = 32, kMenu = 64 };

// The answer depends only on the node's exact class, so it is kept for the life of the program.
// The list is shared by all calls without a lock, so looks belong on one thread. The node must not
// be null.
unsigned KindOf(const eng::Node* node) {
    static std::vector<std::pair<const std::type_info*, unsigned>> known;
    const std::type_info* type = &typeid(*node);
    for (const auto& k : known) {
        if (k.first == type) return k.second;
    }
    unsigned kind = 0;
    if (dynamic_cast<const eng::Sprite*>(node) != nullptr) kind |= kSprite;
    if (dynamic_cast<const eng::Scale9Sprite*>(node) != nullptr) kind |= kNineSprite;
    if (dynamic_cast<const eng::MenuItem*>(node) != nullptr) kind |= kButton;
    if (dynamic_cast<const eng::MenuItemImage*>(node) != nullptr) kind |= kButtonImage;
    if (dynamic_cast<const eng::Label*>(node) != nullptr) kind |= kLabel;
    if (dynamic_cast<const eng::ScrollView*>(node) != nullptr) kind |= kList;
    if (dynamic_cast<const eng::Menu*>(node) != nullptr) kind |= kMenu;
    known.emplace_back(type, kind);
    return kind;
}

// The node as a T when its class is one (kind is T's bit); null otherwise.
template <class T, class N>
T* As(N* node, Kind kind) {
    // The cast is unchecked, so the bit passed as kind has to belong to T. A wrong pair would give
    // a bad pointer and no null.
    return node != nullptr && (KindOf(node) & kind) != 0 ? static_cast<T*>(node) : nullptr;
}

// Null means that the node is no picture at all. A picture without a name gives a pointer to an
// empty string, so callers test for both.
const std::string* PictureOf(const eng::Node* node) {
    const unsigned kind = KindOf(node);
    if ((kind & kSprite) != 0) return &static_cast<const eng::Sprite*>(node)->getPictureName();
    if ((kind & kNineSprite) != 0) return &static_cast<const eng::Scale9Sprite*>(node)->getPictureName();
    return nullptr;
}

bool Shown(const eng::Node* node) { return node->isVisible() && node->getDisplayedOpacity() > 0; }

// Labels and pictures of a subtree that a person can see.
void Gather(const eng::Node* node, std::vector<std::string>* texts, std::vector<std::string>* pictures) {
    for (const auto& child : node->getChildren()) {
        // A hidden child takes its whole subtree with it, so its descendants aren't looked at.
        if (!Shown(child.get())) continue;
        if (const auto* label = As<const eng::Label>(child.get(), kLabel)) {
            if (texts != nullptr && !label->getString().empty()) texts->push_back(label->getString());
        } else if (const std::string* picture = PictureOf(child.get())) {
            if (pictures != nullptr && !picture->empty()) pictures->push_back(*picture);
        }
        // The walk also goes on below labels and pictures, since they can have children of their
        // own. The node it started from is never added, only what lies under it.
        Gather(child.get(), texts, pictures);
    }
}

// Looks through the whole subtree below the node but not at the node itself. Visibility plays no
// part.
bool HasButton(const eng::Node* node) {
    for (const auto& child : node->getChildren()) {
        if ((KindOf(child.get()) & kButton) != 0 || HasButton(child.get())) return true;
    }
    return false;
}

// Nine tenths each way is enough: on a 400 by 800 screen a box of 360 by 720 covers it. Only the
// size counts, the position isn't checked.
bool CoversScreen(const eng::Rect& box, const eng::Size& screen) {
    return box.size.width >= screen.width * 0.9f && box.size.height >= screen.height * 0.9f;
}

class Looker : public eng::NodeVisitor {
public:
    Looker(SceneView* view, eng::Size screen) : view_(view), screen_(screen) {}

    bool enter(eng::Node* node) override {
        const bool shown = node->getDisplayedOpacity() > 0;
        // A faded node is still entered when a button lies below it, because buttons are judged by
        // their own opacity. Its level is marked as not shown, so its picture or text is left out.
        if (!shown && !HasButton(node)) return false;
        // World transforms build up on the way down instead of from the root for each node.
        const eng::AffineTransform local = node->getNodeToParentTransform();
        // Each level is the parent's transform joined with the node's own, and the first node
        // starts the stack. The push happens only when enter returns true, so leave must be called
        // for just those nodes or the stack goes out of step.
        world_.push_back({world_.empty() ? local : world_.back().transform.concat(local), shown});
        return true;
    }
    void leave(eng::Node* node) override { world_.pop_back(); }

    void visit(eng::Node* node) override {
        // Pictures first: most of a scene is sprites.
        if (const std::string* picture = PictureOf(node)) {
            // Pictures without a name are dropped because an empty picture marks an entry as text
            // in the view's list.
            if (!world_.back().shown || picture->empty()) return;
            const eng::Rect box = Box(node);
            See(box, *picture, kNoText);
            // A full-screen window with buttons of its own covers everything behind it.
            if (CoversScreen(box, screen_) && HasButton(node)) {
                // Nodes come in draw order, so the buttons collected so far lie behind this
                // window. Later ones are drawn over it and are added as usual. The pictures behind
                // it stay in the list.
                view_->buttons.clear();
                view_->window = *picture;
                window_ = node;
            }
            return;
        }
        // Buttons are handled before the shown test below, so one under a faded parent still
        // counts.
        if (auto* item = As<eng::MenuItem>(node, kButton)) {
            See(item);
            return;
        }
        if (!world_.back().shown) return;
        if (const auto* label = As<const eng::Label>(node, kLabel)) {
            See(Box(node), kNoText, label->getString());
        } else if (const auto* list = As<const eng::ScrollView>(node, kList)) {
            view_->listView = list->getViewRect();
            // With offsets allowed from -300 to 0 and y at -100, the room up is 100 and the room
            // down is 200. When a scene has several lists, the last one visited is kept.
            const float y = list->getContentOffset().y;
            view_->listRoomUp = list->getMaxContainerOffset().y - y;
            view_->listRoomDown = y - list->getMinContainerOffset().y;
        }
    }

    // Pictures seen so far; the view's list beyond them is left from the last look.
    size_t seenPictures() const { return seen_; }

private:
    // Filled in place: the strings of the last look are written over, not made anew.
    void See(const eng::Rect& box, const std::string& picture, const std::string& text) {
        // The list grows only when this look has seen more entries than the last one left behind.
        if (seen_ == view_->pictures.size()) view_->pictures.emplace_back();
        SeenPicture& p = view_->pictures[seen_++];
        p.box = box;
        p.picture = picture;
        p.text = text;
    }

    void See(eng::MenuItem* item) {
        const auto* menu = As<const eng::Menu>(item->getParent(), kMenu);
        // A button counts only if it could be pressed: it is enabled, so is its menu if it has
        // one, and its own opacity isn't 0.
        if (!item->isEnabled() || (menu != nullptr && !menu->isEnabled()) || item->getOpacity() == 0) return;
        SeenButton button;
        button.box = Box(item);
        button.tag = item->getTag();
        if (const auto* image = As<const eng::MenuItemImage>(item, kButtonImage)) {
            if (const eng::Sprite* normal = image->getNormalImage()) button.picture = normal->getPictureName();
        }
        Gather(item, &button.texts, &button.icons);
        // The icons exclude the button's own normal and pressed pictures.
        if (!button.icons.empty() && button.icons.front() == button.picture) button.icons.erase(button.icons.begin());
        // This runs after the first erase, since both tests look only at the front of the list.
        if (!button.icons.empty() && button.icons.front().find("_t.png") != std::string::npos)
            button.icons.erase(button.icons.begin());
        // Climbs from the button towards the root to find the window and the list that it belongs
        // to. The root has no parent and isn't tested.
        for (const eng::Node* n = item; n->getParent() != nullptr; n = n->getParent()) {
            if (n == window_) button.inWindow = true;
            const eng::Node* up = n->getParent();
            const auto* list = As<const eng::ScrollView>(up->getParent(), kList);
            // A row is a direct child of the list's container, so n is the row when its parent is
            // that container. Testing inList keeps the innermost list if lists are nested.
            if (list != nullptr && list->getContainer() == up && !button.inList) {
                button.inList = true;
                Gather(n, &button.rowTexts, &button.rowPictures);
                // Gather leaves out the node it starts from, so the row's own picture is put in
                // front by hand.
                if (const std::string* picture = PictureOf(n)) button.rowPictures.insert(button.rowPictures.begin(), *picture);
                const eng::Rect view = list->getViewRect();
                // The centre decides, so a button cut off at the edge of the list still counts as
                // in view while its middle is inside.
                button.inView = view.containsPoint(button.centre());
            }
        }
        view_->buttons.push_back(std::move(button));
    }

    // Uses the top of the stack, so it gives the right box only for the node being visited.
    eng::Rect Box(const eng::Node* node) const {
        const eng::Size size = node->getContentSize();
        return world_.back().transform.apply(eng::Rect(0, 0, size.width, size.height));
    }

    SceneView* view_;
    eng::Size screen_;
    struct Level {
        eng::AffineTransform transform;  // node to screen
        bool shown;                      // not faded out
    };
    std::vector<Level> world_;
    const eng::Node* window_ = nullptr;
    size_t seen_ = 0;
    static const std::string kNoText;
};

const std::string Looker::kNoText;

}  // namespace

// Gives the first text in draw order whose centre lies inside the picture's box. The result is
// empty if the picture isn't on screen or carries no text.
std::string SceneView::TextOn(const std::string& picture) const {
    const SeenPicture* on = Find(picture);
    if (on == nullptr) return "";
    for (const SeenPicture& p : pictures) {
        if (p.picture.empty() && on->box.containsPoint({p.box.getMidX(), p.box.getMidY()})) return p.text;
    }
    return "";
}

// Matches the start of the name, so "button" finds "button_ok.png", and an empty prefix finds the
// first picture. The pointer leads into the view's list and is good only until the next look.
const SeenPicture* SceneView::Find(const std::string& picturePrefix) const {
    for (const SeenPicture& p : pictures) {
        if (!p.picture.empty() && p.picture.compare(0, picturePrefix.size(), picturePrefix) == 0) return &p;
    }
    return nullptr;
}

std::string SceneView::Describe() const {
    std::ostringstream out;
    out << "screen " << screen;
    if (!window.empty()) out << ", window " << window;
    out << ", " << buttons.size() << " buttons:";
    for (const SeenButton& b : buttons) {
        out << " [" << b.picture;
        for (const std::string& t : b.texts) out << " \"" << t << "\"";
        out << " at " << std::lround(b.box.getMidX()) << "," << std::lround(b.box.getMidY());
        if (!b.inView) out << " out of view";
        out << "]";
    }
    int shown = 0;
    for (const SeenPicture& p : pictures) {
        // shown goes up only for entries that are text, so at most the first six texts are
        // printed.
        if (p.picture.empty() && !p.text.empty() && shown++ < 6) out << " \"" << p.text << "\"";
    }
    return out.str();
}

void LookAtScene(SceneView* view) {
    view->screen.clear();
    view->buttons.clear();
    view->window.clear();
    // The visitor sets the list fields only when it meets a list, so without this reset a scene
    // that has none would show the last one's values.
    view->listView = eng::Rect();
    view->listRoomUp = view->listRoomDown = 0;
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (scene == nullptr) {
        view->pictures.clear();
        return;
    }
    // The first child's class names the screen, and the scene's own class is used only when it has
    // no children.
    view->screen = scene->getChildren().empty() ? scene->typeName() : scene->getChildren().front()->typeName();
    Looker looker(view, director->getWinSize());
    eng::visitInDrawOrder(scene, looker);
    // Drops what is left over from a longer look: after 50 entries last time and 30 now, the last
    // 20 go. Otherwise Find and TextOn would still see them.
    view->pictures.resize(looker.seenPictures());
}

bool ReadShownNumber(const std::string& text, double* value) {
    // Each suffix's power of a thousand, learnt from the game's own printing.
    static const std::map<std::string, double> suffixes = [] {
        std::map<std::string, double> found;
        double power = 1000;
        // A double can hold 1000 to the 102nd but not to the 103rd, so the isfinite test ends the
        // loop before k gets to 200.
        for (int k = 1; k < 200 && std::isfinite(power); ++k, power *= 1000) {
            const std::string shown = KestuCommon::TransNumberPostfix(power);
            const size_t at = shown.find_first_not_of("0123456789.-");
            // Stops at the first power printed without a suffix or with one already known, so no
            // suffix is ever given a second meaning.
            if (at == std::string::npos || shown == "inf" || found.count(shown.substr(at)) != 0) break;
            found[shown.substr(at)] = power;
        }
        return found;
    }();
    char* end = nullptr;
    // strtod leaves end at the first character it can't use, and the rest is the suffix. With a
    // suffix learnt for 1000, a 2.5 before it gives 2500.
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    const std::string suffix(end);
    if (suffix.empty()) {
        *value = number;
        return true;
    }
    auto it = suffixes.find(suffix);
    // The suffix must match exactly, so even a blank after it fails. value is left alone then.
    if (it == suffixes.end()) return false;
    *value = number * it->second;
    return true;
}
