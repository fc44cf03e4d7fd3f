/*
 * Keeps one small panel on screen in step with the host's current notice. MakePanel builds the
 * title and lines and sizes the box around them, and update decides on each call whether to build,
 * move or drop that panel. The held panel outlives scene changes, and the notice's serial tells
 * whether it is still the right one.
 */
#include "apps/zombie-defence/notice_view.h"


#include "engine/core/director.h"
#include "engine/core/label.h"
#include "game/common/kestu_common.h"

namespace {

constexpr float kWidth = 300.0f;
constexpr float kPadding = 10.0f;
constexpr float kGap = 4.0f;
constexpr float kTop = 630.0f;  // just under the top bar

// The text gets 300 - 2 * 10 = 280 units of width. The anchor is the top centre, which the
// stacking in MakePanel relies on.
eng::RefPtr<eng::Label> MakeLine(const std::string& text, float size, const eng::Color4B& color) {
    auto label = KestuCommon::LabelSystemOrTTF(text, KestuCommon::GetFont(), size, eng::Size(kWidth - 2 * kPadding, 0),
                                               eng::TextHAlignment::CENTER, eng::TextVAlignment::TOP);
    label->setTextColor(color);
    label->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    return label;
}

eng::RefPtr<eng::Node> MakePanel(const host::DesktopHost::Notice& notice) {
    std::vector<eng::RefPtr<eng::Label>> labels;
    labels.push_back(MakeLine(notice.title, 16, eng::Color4B(255, 214, 90, 255)));
    for (const std::string& line : notice.lines) labels.push_back(MakeLine(line, 13, eng::Color4B(240, 240, 240, 255)));
    // Each label adds its height and a gap, and the gap after the last one is taken off again. A
    // title 20 high with two lines of 16 gives 20 + 24 + 20 + 20 - 4 = 80.
    float height = 2 * kPadding;
    for (const auto& label : labels) height += label->getContentSize().height + kGap;
    height -= kGap;

    auto panel = eng::LayerColor::create(eng::Color4B(16, 20, 32, 230), kWidth, height);
    const float width = eng::Director::getInstance()->getWinSize().width;
    panel->setPosition((width - kWidth) / 2, kTop - height);
    panel->setTag(NoticeView::kTag);
    // y is the top of the next label. In a panel 80 high the labels start at 70, 46 and 26, and
    // the last ends at 10, the bottom padding.
    float y = height - kPadding;
    for (const auto& label : labels) {
        label->setPosition(kWidth / 2, y);
        y -= label->getContentSize().height + kGap;
        panel->addChild(label);
    }
    return panel;
}

}  // namespace

void NoticeView::update(const host::DesktopHost::Notice* notice) {
    if (notice == nullptr) {
        if (panel_) panel_->removeFromParent();
        panel_ = nullptr;
        return;
    }
    // The panel is rebuilt only for a new serial, so a notice changed under the same serial keeps
    // its old text. The test of panel_ matters too, as serial_ keeps its value after the panel is
    // taken away.
    if (!panel_ || notice->serial != serial_) {
        if (panel_) panel_->removeFromParent();
        panel_ = MakePanel(*notice);
        serial_ = notice->serial;
    }
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // With no running scene the panel stays held in panel_ and a later call attaches it.
    if (scene == nullptr || panel_->getParent() == scene) return;
    // A new scene came in: the notice stays on top of it.
    if (panel_->getParent() != nullptr) panel_->removeFromParentAndCleanup(false);
    scene->addChild(panel_, kZOrder);
}
