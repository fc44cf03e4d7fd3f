#pragma once
// DeckList: the bookkeeping of one list shown in the battle scene's deck: its
// host, its background and its content layer, and the rows found again by tag.
// All three are held, so a host torn down with its scene never leaves them
// dangling.
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"

namespace ListBlocks {
struct BlockSlot;
}

class DeckList {
public:
    // backgroundTag: the tag of the list's background in its host.
    explicit DeckList(int backgroundTag) : m_nBackgroundTag(backgroundTag) {}

    // A fresh background in host (the old one of the same tag replaced); shown.
    void Show(eng::Node* host);
    // A background the owner laid out in host itself; shown.
    void Show(eng::Node* host, eng::Sprite* background);
    // When shown: the background removed, everything forgotten.
    void Hide();
    // Nothing shown, nothing held (a fresh record).
    void Forget();
    bool IsShown() const { return m_bShown; }
    // Shown, built and still in its host.
    bool IsAlive() const;

    // Slots stacked from the top down in a scroll list on the background (see
    // ListBlocks::BuildBlockList). Nothing when not shown.
    void Build(const std::vector<ListBlocks::BlockSlot>& slots, int wideGapTag);
    // Or a content layer the owner stacked itself on the background.
    void SetContent(eng::Layer* content);
    // The background while shown, else null.
    eng::Sprite* Background() const { return m_pBackground.get(); }
    // A row of the live list, or null.
    eng::Node* Row(int tag) const;
    // A row's content (tag 97), or null.
    eng::Node* RowContent(int tag) const;
    // A row's content replaced by a fresh picture; null when the row is not there.
    eng::Node* ResetRow(int tag, const char* picture) const;

private:
    int m_nBackgroundTag;
    eng::RefPtr<eng::Node> m_pHost;
    eng::RefPtr<eng::Sprite> m_pBackground;
    eng::RefPtr<eng::Layer> m_pContent;
    bool m_bShown = false;
};
