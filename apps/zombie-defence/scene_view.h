#pragma once
// What a person sees on the running scene: the buttons they could touch (not
// covered by a window in front), the pictures and the texts, in design points.
// The autoplay player decides from this alone.
#include <string>
#include <vector>

#include "engine/core/types.h"

struct SeenButton {
    eng::Rect box;                         // on screen
    std::string picture;                   // the button's own picture
    int tag = -1;
    std::vector<std::string> texts;        // the labels on the button
    std::vector<std::string> icons;        // the small pictures on the button
    std::vector<std::string> rowTexts;     // the labels of the list row it sits in
    std::vector<std::string> rowPictures;  // the pictures of that row
    bool inList = false;                   // sits in a scrolling list
    bool inView = true;                    // its centre shows inside the list's window
    bool inWindow = false;                 // belongs to the window in front (guide, popup)
    eng::Vec2 centre() const { return {box.getMidX(), box.getMidY()}; }
};

struct SeenPicture {
    eng::Rect box;
    std::string picture;
    std::string text;  // a label's text (picture empty then)
};

struct SceneView {
    std::string screen;                  // the scene's content class: "Intro", "Main", "Game"
    std::vector<SeenButton> buttons;     // touchable, back to front
    std::vector<SeenPicture> pictures;   // every visible picture and label, back to front
    std::string window;                  // picture of the full-screen window in front, if any
    eng::Rect listView;                  // the open list's window (empty size: no list)
    float listRoomUp = 0;
    float listRoomDown = 0;

    // The label shown on a picture (the balance on "GoldBar.png" and the like); empty if none.
    std::string TextOn(const std::string& picture) const;
    const SeenPicture* Find(const std::string& picturePrefix) const;
    // A few words on what is on screen, for messages.
    std::string Describe() const;
};

// Fills the view anew; a view kept from look to look reuses its room.
void LookAtScene(SceneView* view);

// A number as the game prints it ("950", "1.25A", "3.10BB"); false when the text is not one.
bool ReadShownNumber(const std::string& text, double* value);
