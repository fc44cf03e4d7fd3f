#pragma once
// Art that the intro and the title scene share: the starry night sky, the
// candle-lit scenery with its portal, and looping frame animations.
#include <string>
#include <vector>

#include "engine/core/sprite.h"

namespace SceneArt {

// A sprite of the picture anchored at its bottom-left corner, at `at` on parent.
eng::Sprite* AddSprite(eng::Node* parent, const std::string& picture, const eng::Vec2& at, int z);
// Shows the pictures one after another forever, `delay` seconds each.
void LoopFrames(eng::Node* node, const std::vector<std::string>& frames, float delay);
// "BG2_Star1.png" at (0, 390), twinkling with "BG2_Star2.png".
eng::Sprite* AddStars(eng::Node* parent, int z);
// The sky and its stars at zSky, then "Bg_Intro.png" at zScene carrying the
// two flickering candles and the turning portal. Returns the scenery.
eng::Sprite* AddScenery(eng::Node* parent, int zSky, int zScene);
// "Summon_Walk01.png" to "Summon_Walk04.png".
const std::vector<std::string>& SummonerWalkFrames();

}  // namespace SceneArt
