/*
 * Plays the game by looking at the scene and touching it. BeforeFrame, called once a frame, either
 * delivers the next step of the queued gesture or, when none is queued and a look is due, reads
 * the scene and lets Act decide. Act sends windows and scenes outside the battle to AnswerWindow
 * and the battle to PlayBattle, which tries Spend first. Their moves go into gesture_ rather than
 * straight to the session, so no new decision is made until the last one is played out. What Spend
 * learns about list rows stays in rows_ between looks.
 */
#include "apps/zombie-defence/autoplay.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "apps/zombie-defence/game_session.h"
#include "apps/zombie-defence/scene_view.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Buttons that lead forward through guides, consent panels, popups and the title.
const char* const kForward[] = {"Word_Nextbt", "Agree", "block_ad_Bt", "Pink_Btn", "Popup_X", "Pu_Green_Bt"};
// Buttons a player who only plays leaves alone: links, settings, sign-in, sharing.
const char* const kLeaveAlone[] = {"Company_Bt", "KrService_Bt", "Disagree", "Setting", "Rank_AOS", "Cloud",
                                   "Pause", "gamegi_bt", "Review_Bt", "Moregame_Bt", "Sound_Bt", "Push_Bt",
                                   "EventShare", "Android_"};
// List rows it leaves alone: the cloud slot (a load would replace the game),
// cross-promotion, and the monsters' looks (nothing but looks).
const char* const kLeaveAloneCaptions[] = {"Load", "Save", "Change"};
const char* const kLeaveAloneRows[] = {"Cross_Icon", "AD_"};
// The deck's list buttons, and the pictures of its balances.
constexpr const char* kTabSelected = "MainSelect.png";
constexpr const char* kTabOther = "MainNormal.png";
constexpr const char* kWaiting = "buy_btn_t.png";  // a list button that is not ready
constexpr double kTabStaySeconds = 5.0;
constexpr int kQuestTab = 4;
constexpr double kSummonerSeconds = 3.0;
constexpr float kMaxDrag = 150.0f;
constexpr int kDragFrames = 15;
// How long Spend passes over a row whose last tap left its texts unchanged.
constexpr double kRestSeconds = 120.0;

struct Wallet {
    const char* icon;
    const char* bar;
};
// Ties the start of a price icon's name to the bar picture that shows the matching balance.
const Wallet kWallets[] = {{"Gold_icon", "GoldBar.png"}, {"Gem_icon", "GemBar.png"}, {"Devil", "DevilBar.png"}};

bool LeftAlone(const SeenButton& b) {
    for (const char* p : kLeaveAlone)
        if (StartsWith(b.picture, p)) return true;
    return false;
}

bool LeftAloneInList(const SeenButton& b) {
    for (const char* caption : kLeaveAloneCaptions)
        if (std::find(b.texts.begin(), b.texts.end(), caption) != b.texts.end()) return true;
    for (const std::string& picture : b.rowPictures)
        for (const char* p : kLeaveAloneRows)
            if (StartsWith(picture, p)) return true;
    return false;
}

bool IsReward(const SeenButton& b) {
    for (const std::string& t : b.texts)
        if (!t.empty() && t[0] == '+') return true;
    return false;
}

bool IsTab(const SeenButton& b) {
    return !b.inList && b.tag >= 1 && b.tag <= 5 && (b.picture == kTabSelected || b.picture == kTabOther);
}

}  // namespace

// "Lv.3  Man HP" -> "Man HP".
std::string AutoplayRowName(const SeenButton& b) {
    if (b.rowTexts.empty()) return "";
    const std::string& first = b.rowTexts.front();
    // The level changes with an upgrade, and a name holding it would lose what rows_ has learned
    // about the row. In the example the first space is at 4 and the name starts at 6.
    if (StartsWith(first, "Lv.")) {
        const size_t space = first.find_first_of(' ');
        if (space != std::string::npos) return first.substr(first.find_first_not_of(' ', space));
    }
    // A countdown ("Digging... 07:59:09") is not part of the name: a row known
    // by the second would be a new row every second, and remembered for good.
    const size_t clock = first.find_last_not_of("0123456789:");
    // In the example the last character that is neither digit nor colon is the space at 10. The
    // tail after it holds a colon, so the text is cut there and trimmed to "Digging...". "Stage
    // 12" has no colon in its tail and the tail of "HP:50" starts with one, so both stay whole.
    if (clock != std::string::npos && clock + 1 < first.size() && first[clock + 1] != ':' && first.find(':', clock + 1) != std::string::npos)
        return first.substr(0, first.find_last_not_of(' ', clock) + 1);
    return first;
}

namespace {

// The first number the row shows outside its button (a stat's value).
bool RowValue(const SeenButton& b, double* value) {
    for (const std::string& t : b.rowTexts) {
        // The row's texts can include the button's own, whose number may be a price.
        if (std::find(b.texts.begin(), b.texts.end(), t) != b.texts.end()) continue;
        if (ReadShownNumber(t, value)) return true;
    }
    return false;
}

}  // namespace

bool ParseAutoplayPolicy(const std::string& name, AutoplayPolicy* policy) {
    if (name == "idle") *policy = AutoplayPolicy::Idle;
    else if (name == "greedy") *policy = AutoplayPolicy::Greedy;
    else if (name == "engaged") *policy = AutoplayPolicy::Engaged;
    else return false;
    return true;
}

void AutoPlayer::BeforeFrame(GameSession* session) {
    // One step a frame, so the game sees the finger go down, move and lift in separate frames.
    if (step_ < gesture_.size()) {
        const Finger& f = gesture_[step_++];
        switch (f.kind) {
            case Finger::Kind::Began: session->touchBegan(f.at.x, f.at.y); break;
            case Finger::Kind::Moved: session->touchMoved(f.at.x, f.at.y); break;
            case Finger::Kind::Ended: session->touchEnded(f.at.x, f.at.y); break;
            case Finger::Kind::Back: session->backKey(); break;
        }
        if (step_ == gesture_.size()) {
            gesture_.clear();
            step_ = 0;
        }
        return;
    }
    const double now = session->gameTime();
    // The 1e-9 keeps a look from slipping by a frame when summed frame times fall just short of
    // nextLook_. In the background nextLook_ is not moved, so a look that is due happens on the
    // first frame back.
    if (now + 1e-9 < nextLook_ || session->inBackground()) return;
    nextLook_ = now + kLookSeconds;
    LookAtScene(&view_);
    Act(view_, now);
}

// Chooses who answers and keeps the stuck timer. Window buttons come first under every policy, so
// an idle player still closes popups. The collected pointers lead into view and are good only for
// this call.
void AutoPlayer::Act(const SceneView& view, double now) {
    std::vector<const SeenButton*> window;
    std::vector<const SeenButton*> all;
    for (const SeenButton& b : view.buttons) {
        if (b.inWindow) window.push_back(&b);
        if (!b.inList && !IsTab(b)) all.push_back(&b);
    }
    if (view.screen != screen_) {
        screen_ = view.screen;
        lastAction_ = now;  // a new scene may take a moment to show its buttons
    }
    bool acted = false;
    if (!window.empty()) acted = AnswerWindow(window, view, now);
    else if (view.screen != "Game") acted = AnswerWindow(all, view, now);
    else if (policy_ == AutoplayPolicy::Idle) acted = true;  // nothing to do is its choice
    else acted = PlayBattle(view, now);

    // The battle shows nothing to touch only while it runs by itself.
    if (acted || (view.screen == "Game" && view.window.empty())) {
        lastAction_ = now;
        reportedStuck_ = false;
    } else if (now - lastAction_ > kStuckSeconds && !reportedStuck_) {
        NoteStuck(view, now, "nothing to touch");
    }
}

// Queues one tap. Buttons matching kForward come first, in that list's order, then the others from
// last to first without those LeftAlone names. False means there was nothing to press.
bool AutoPlayer::AnswerWindow(const std::vector<const SeenButton*>& buttons, const SceneView& view, double now) {
    std::vector<const SeenButton*> order;
    for (const char* prefix : kForward) {
        std::vector<const SeenButton*> match;
        for (const SeenButton* b : buttons)
            if (StartsWith(b->picture, prefix)) match.push_back(b);
        // Of two buttons alike, the right one goes on (resume rather than leave).
        std::stable_sort(match.begin(), match.end(),
                         [](const SeenButton* a, const SeenButton* b) { return a->box.getMidX() > b->box.getMidX(); });
        order.insert(order.end(), match.begin(), match.end());
    }
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (!LeftAlone(**it) && std::find(order.begin(), order.end(), *it) == order.end()) order.push_back(*it);
    }
    if (order.empty()) {
        // With no button worth pressing, a named window gets the back key; without a window
        // nothing is done, and Act's stuck timer runs on.
        if (view.window.empty()) return false;
        gesture_.push_back({Finger::Kind::Back, {}});
        return true;
    }
    // The same window look after look: it did not go; try its next button.
    std::ostringstream key;
    key << view.screen << view.window << order.size();
    for (const SeenButton* b : order) key << b->picture << std::lround(b->box.getMidX()) << std::lround(b->box.getMidY());
    sameAnswers_ = key.str() == lastAnswer_ ? sameAnswers_ + 1 : 0;
    lastAnswer_ = key.str();
    // Compared with == so that a standing window is reported once, not at every look.
    // reportedStuck_ cannot do this, because Act clears it after each tap.
    if (sameAnswers_ == static_cast<int>(kStuckSeconds / kLookSeconds))
        NoteStuck(view, now, "the window stays after " + std::to_string(sameAnswers_) + " taps");
    // Each button gets four looks in turn: with three buttons, counts 0 to 3 tap the first, 4 to 7
    // the second, 8 to 11 the third, and 12 starts over.
    const SeenButton* pick = order[static_cast<size_t>(sameAnswers_ / 4) % order.size()];
    Tap(pick->centre());
    return true;
}

bool AutoPlayer::PlayBattle(const SceneView& view, double now) {
    // A window that comes up after the battle starts again at its first button, even if it looks
    // like the last one answered.
    sameAnswers_ = 0;
    lastAnswer_.clear();
    const SeenButton* selected = nullptr;
    std::vector<const SeenButton*> tabs;
    for (const SeenButton& b : view.buttons) {
        if (!IsTab(b)) continue;
        tabs.push_back(&b);
        if (b.picture == kTabSelected) selected = &b;
    }
    const int tab = selected != nullptr ? selected->tag : 0;
    if (tab != tab_) {
        tab_ = tab;
        tabSince_ = now;
    }
    // A move on the list restarts the stay, so the tab is left only after five seconds without
    // one.
    if (Spend(view, now)) {
        tabSince_ = now;
        return true;
    }
    if (now - lastSummoner_ >= kSummonerSeconds) {
        const SeenPicture* deck = view.Find("Deck.png");
        // Pictures reaching below the deck's top edge are skipped, since a tap there could land on
        // the deck. Without a deck the limit is 0.
        const float top = deck != nullptr ? deck->box.getMaxY() : 0.0f;
        for (const SeenPicture& p : view.pictures) {
            if (StartsWith(p.picture, "Summon_") && p.box.getMinY() >= top) {
                lastSummoner_ = now;
                Tap({p.box.getMidX(), p.box.getMidY()});
                return true;
            }
        }
    }
    if (now - tabSince_ >= kTabStaySeconds && !tabs.empty()) {
        const int last = policy_ == AutoplayPolicy::Engaged ? 5 : 3;
        // Greedy goes 1, 2, 3 and back to 1; engaged goes on to 5. With no tab selected, tab_ is 0
        // and the next is 1.
        const int next = tab_ >= last || tab_ < 1 ? 1 : tab_ + 1;
        for (const SeenButton* b : tabs) {
            if (b->tag == next) {
                tabSince_ = now;
                Tap(b->centre());
                return true;
            }
        }
    }
    return now - lastSummoner_ < kSummonerSeconds + kLookSeconds;
}

// Scores the list buttons and acts on the best one, with a tap if it is in view and a drag if not.
// On the way it updates rows_, keyed by AutoplayRowName, with what upgrades brought and which rows
// rest.
bool AutoPlayer::Spend(const SceneView& view, double now) {
    const SeenButton* best = nullptr;
    double bestScore = 0;
    std::string bestRow;
    for (const SeenButton& b : view.buttons) {
        if (!b.inList || b.inWindow || b.picture == kWaiting || LeftAloneInList(b)) continue;
        const std::string name = AutoplayRowName(b);
        double value = 0;
        const bool hasValue = RowValue(b, &value);
        Row& row = rows_[name];
        std::string looks;
        for (const std::string& t : b.rowTexts) looks += t + "|";
        // A touch that changed nothing on its row (a locked game, say) rests a while.
        if (!row.tapped.empty()) {
            // tapped holds the row's texts from just before the last tap. It is cleared either
            // way, so each tap is judged once, at the next look that reaches the row.
            if (looks == row.tapped) row.restUntil = now + kRestSeconds;
            row.tapped.clear();
        }
        if (now < row.restUntil) continue;
        const std::string level = b.rowTexts.empty() ? "" : b.rowTexts.front();
        // Learned only when the level text changed and the value rose: 100 to 110 gives a gain of
        // 0.1. Otherwise the old gain stays.
        if (hasValue && row.value > 0 && level != row.level && value > row.value) row.gain = value / row.value - 1;
        if (hasValue) {
            row.value = value;
            row.level = level;
        }

        double score = 0;
        const Wallet* wallet = nullptr;
        for (const Wallet& w : kWallets)
            for (const std::string& icon : b.icons)
                if (StartsWith(icon, w.icon)) wallet = &w;
        // "+500", and every button of the quest list, pay rather than charge.
        if (IsReward(b) || tab_ == kQuestTab) wallet = nullptr;
        // With a gain of 0.1 and a balance of 1000, a price of 200 scores 0.5 and a price of 50
        // scores 2. A button is passed over when its price or balance cannot be read or the
        // balance is too small.
        if (wallet != nullptr) {
            double price = 0;
            double balance = 0;
            bool priced = false;
            for (const std::string& t : b.texts) priced = priced || ReadShownNumber(t, &price);
            if (!priced || price <= 0 || !ReadShownNumber(view.TextOn(wallet->bar), &balance) || balance < price)
                continue;
            // What it adds for the share of the wallet it takes.
            score = row.gain * balance / price;
        } else {
            // A free touch: a skill for every player, the rest for the engaged one.
            const bool skill = !b.rowPictures.empty() && b.rowPictures.front() == "block2.png";
            if (!skill && policy_ != AutoplayPolicy::Engaged) continue;
            score = 1e300;
        }
        // The first candidate is taken at any score, even 0, and a tie keeps the earlier button.
        if (best == nullptr || score > bestScore) {
            best = &b;
            bestScore = score;
            bestRow = name;
        }
    }
    if (best == nullptr) return false;
    Row& row = rows_[bestRow];
    if (!best->inView) {
        const float mid = view.listView.getMidY();
        // With the middle at 300 and the button at 500, dy is -200, cut to -150, and to -100 if
        // listRoomDown is 100. The finger then goes from 350 to 250, centred on the list's middle.
        // The tap is left to a later look.
        float dy = std::clamp(mid - best->centre().y, -kMaxDrag, kMaxDrag);
        dy = dy > 0 ? std::min(dy, view.listRoomUp) : std::max(dy, -view.listRoomDown);
        // The list has no room to move, so PlayBattle goes on to summoners and tabs.
        if (std::fabs(dy) < 1.0f) return false;
        const eng::Vec2 from(view.listView.getMidX(), mid - dy / 2);
        Drag(from, {from.x, from.y + dy});
        return true;
    }
    row.tapped.clear();
    // Must be joined the same way as looks above, or the comparison after the tap would not hold.
    for (const std::string& t : best->rowTexts) row.tapped += t + "|";
    Tap(best->centre());
    return true;
}

void AutoPlayer::Tap(const eng::Vec2& at) {
    gesture_.push_back({Finger::Kind::Began, at});
    gesture_.push_back({Finger::Kind::Ended, at});
}

void AutoPlayer::Drag(const eng::Vec2& from, const eng::Vec2& to) {
    gesture_.push_back({Finger::Kind::Began, from});
    // The last move has f = 1 and lands on the end point. With press and release a drag takes 17
    // frames, and at 150 units it moves 10 a frame.
    for (int i = 1; i <= kDragFrames; ++i) {
        const float f = static_cast<float>(i) / kDragFrames;
        gesture_.push_back({Finger::Kind::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}});
    }
    gesture_.push_back({Finger::Kind::Ended, to});
}

void AutoPlayer::NoteStuck(const SceneView& view, double now, const std::string& why) {
    reportedStuck_ = true;
    std::ostringstream line;
    line << "autoplay: stuck at " << std::lround(now) << " s (" << why << "): " << view.Describe();
    stuck_.push_back(line.str());
    std::cerr << line.str() << "\n";
}
