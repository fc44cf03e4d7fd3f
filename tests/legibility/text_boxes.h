#pragma once
// Where texts are on the screen and whether they keep to their boxes, from the
// labels' own layout (no drawing needed), in design points.
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace eng {
class Label;
class Node;
class Scene;
}  // namespace eng

// Some letter to see: not only spaces and line breaks.
bool HasInk(const std::string& text);

// Where things are on the screen, in design points: a node's own box, and the
// box a label's laid-out lines take (each line as wide as its text, as tall as
// the font's line, from the top of its ascender).
eng::Rect WorldBox(const eng::Node* node);
eng::Rect TextBox(const eng::Label* label);
// How far two boxes reach into each other, the shorter way: 0 when they only
// touch or are apart.
float Overlap(const eng::Rect& a, const eng::Rect& b);

// The texts of the running scene that leave their boxes, one line each for a
// report: a label with a fixed box whose lines run out of it; a label on a
// picture (a row, a panel, a button, a bar; not a figure, whose hints and
// damage float off it) whose lines run off it on the screen; and a label whose
// lines run under a button of its own row (a button drawn over it, in a menu
// that hangs from one of the label's ancestors) or under what that button wears.
std::vector<std::string> TextsOutOfTheirBoxes(eng::Scene* scene);
