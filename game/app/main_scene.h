#pragma once
// Main: the title scene. The first launch plays a short story that ends in a
// start button; afterwards the animated title screen shows the party before the
// portal, a "Game Start" button and, while not signed in, a sign-in button.
// Start walks the party into the portal and opens the battle scene. With the
// direct-to-game flag it is only the pass-through into a fresh battle scene
// (how a special game restarts the battle).
#include <string>
#include <vector>

#include "engine/core/edit_box.h"
#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

class TopLayer;

class Main : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTagStoryStartMenu = 13;
    static constexpr int kTagStory = 12;      // everything of the story intro
    static constexpr int kZTopLayer = 7000;
    static constexpr int kZButtons = 1000;
    static constexpr int kZStoryStart = 2000;
    static constexpr int kZSky = 2000;        // the god and his cloud
    // "nGameCount" past this starts again from 10.
    static constexpr int kMaxGameCount = 9999999;

    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<Main> create();
    const char* typeName() const override { return "Main"; }
    bool init() override;

    // The first-launch story and its start button.
    void ShowIntro();
    void MakeStartBtn(eng::Node* sender);
    void BackGroundReal(eng::Ref* sender);
    // The title screen.
    void MakeBackGround();

    // "Game Start": the party walks into the portal, then GoMainReal.
    void PlayGame(eng::Ref* sender);
    void GoMainReal(eng::Node* sender);
    // Straight on to a new battle scene.
    void GoDirectGame(float dt);
    void PlayLogin(eng::Ref* sender);

    // The back key.
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // Text input callbacks: the title has no text input of its own.
    void editBoxEditingDidBegin(eng::EditBox*) override {}
    void editBoxEditingDidEnd(eng::EditBox*) override {}
    void editBoxTextChanged(eng::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::EditBox*) override {}

    // "nGameCount" one game on.
    static int NextGameCount(int count);

    // The buttons, for tests and scripts: null until they are built.
    eng::MenuItem* GetStartButton() const { return m_pStartBtn; }
    eng::MenuItem* GetLoginButton() const { return m_pLoginBtn; }
    eng::MenuItem* GetStoryStartButton() const { return m_pStoryStartBtn; }
    bool IsStarted() const { return m_bStarted; }
    TopLayer* GetTopLayer() const { return m_pTopLayer; }

private:
    // Built only through eng::make (create, createScene).
    template <class T, class... Args>
    friend eng::RefPtr<T> eng::make(Args&&...);
    Main() = default;
    ~Main() override;

    void MakeTopLayer();
    // The start buttons of the story and the title screen.
    eng::RefPtr<eng::MenuItemImage> MakeStartButton(const std::string& caption, eng::MenuCallback callback);
    // A walking figure at scale 1.3, its depth by its height on screen.
    eng::Sprite* AddFigure(eng::Node* parent, const std::string& picture, const eng::Vec2& at,
                           const std::vector<std::string>& frames);
    // The party of both screens: the heroes, the summoner, the workers, the god and his cloud.
    void AddParty(eng::Node* parent);
    // Counts the game and opens a fresh battle scene.
    void OpenBattle();

    bool m_bStarted = false;
    eng::Vector<eng::Sprite> m_arMonster;  // opened monsters that join the start
    eng::Sprite* m_pMan = nullptr;
    eng::Sprite* m_pWoman = nullptr;
    eng::Sprite* m_pSummon = nullptr;
    eng::Sprite* m_pWorker1 = nullptr;
    eng::Sprite* m_pWorker2 = nullptr;
    eng::Sprite* m_pGod = nullptr;
    eng::Sprite* m_pCloud = nullptr;
    TopLayer* m_pTopLayer = nullptr;
    eng::MenuItem* m_pStartBtn = nullptr;
    eng::MenuItem* m_pLoginBtn = nullptr;
    eng::MenuItem* m_pStoryStartBtn = nullptr;
};
