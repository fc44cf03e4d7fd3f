#pragma once
// Intro: the first scene of every launch. The maker's logo over the menu music,
// on the third day of play the data-use notice, the privacy consent panel the
// player's region asks for (Korea, or the EU and the UK), the title card, and
// then the title scene. Only the consent panels take input.
#include <string>

#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

class Intro : public eng::Layer {
public:
    static constexpr int kTagConsentPanel = 6;
    // Depths on the layer. The EU panel covers the title card, the Korean one
    // lies under it.
    static constexpr int kZTitleCard = 7000;
    static constexpr int kZTitleCardStars = 6000;
    static constexpr int kZEuBackdrop = 9001;
    static constexpr int kZKrBackdrop = 5000;
    static constexpr int kZConsentPanel = 9002;
    // "nDayCount" on which the data guide shows.
    static constexpr int kGuideDay = 3;

    // A scene holding one intro layer (none when its set-up fails).
    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<Intro> create();
    const char* typeName() const override { return "Intro"; }
    // A temporary id for a first-time player, the logo, the battle-active flag cleared.
    bool init() override;

    // Region tests on the host's language and country. Korean wins over the EU.
    static bool IsKoreanPlayer();
    static bool IsEuPlayer();

    void ShowCompanyLogo();
    // One-shot timers of the intro.
    void GuideData(float dt);
    void MakeGDPRPopup(float dt);
    void MakeKRPopup(float dt);
    void GoMainScene(float dt);
    // End of the title card: the title scene takes over.
    void GoMainSceneReal(eng::Node* sender);

    // EU panel answers; both mark the panel answered.
    void Agree(eng::Ref* sender);
    void DisAgree(eng::Ref* sender);
    // Korean panel: accepts both terms.
    void KrAgree(eng::Ref* sender);
    // Privacy and terms pages; the panel stays.
    void GoApplovin(eng::Ref* sender);
    void GoMobvistar(eng::Ref* sender);
    void GoUnityAds(eng::Ref* sender);
    void GoAdmobAds(eng::Ref* sender);
    void GoService(eng::Ref* sender);
    void GoPrivacy(eng::Ref* sender);

    // The white backdrop of the logo and the data guide.
    eng::Sprite* GetLogoBackdrop() const { return m_pLogoBg; }

private:
    // Built only through eng::make (create, createScene).
    template <class T, class... Args>
    friend eng::RefPtr<T> eng::make(Args&&...);
    Intro() = default;

    // What follows the logo or the data guide, after its wait.
    void ScheduleNext(bool afterGuide);
    // The server time, the pending reminder and the game's full-screen ad,
    // once per launch outside the data-guide day and on the guide itself.
    void StartLaunchChecks();
    // "Sound By : " and the sound library's address, centred at the bottom.
    eng::Label* AddSoundCredit();
    // The shared backdrop and the empty panel of either consent popup.
    eng::Sprite* MakeConsentPanel(int backdropZ);
    // Answers of both panels: the panel goes and the title card starts.
    void CloseConsent();
    // The EU answer to the host ("Data_OK") and the record.
    void AnswerEu(bool agreed);
    void OpenLink(const std::string& link);

    eng::Sprite* m_pLogoBg = nullptr;
    // The scenery behind a consent panel; it goes with the panel.
    eng::Node* m_pConsentBackdrop = nullptr;
};
