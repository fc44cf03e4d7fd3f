/*
 * Tracks one list through its life: Show stores host and background, Build or SetContent adds the
 * content layer, and row lookups answer only when all three are held and the background still sits
 * in that host. Show must come first, because Build and SetContent do nothing on a hidden list.
 */
#include "game/economy/deck_list.h"

#include "game/economy/list_blocks.h"

void DeckList::Show(eng::Node* host) {
    if (host) Show(host, ListBlocks::AddListBackground(host, m_nBackgroundTag).get());
}

void DeckList::Show(eng::Node* host, eng::Sprite* background) {
    if (!host || !background) return;
    m_pHost = host;
    m_pBackground = background;
    // Old content belonged to the previous background; until Build or SetContent runs, IsAlive is
    // false and rows read as null.
    m_pContent = nullptr;
    m_bShown = true;
}

void DeckList::Hide() {
    if (!m_bShown) return;
    if (m_pBackground) m_pBackground->removeFromParent();
    Forget();
}

void DeckList::Forget() {
    m_pHost = nullptr;
    m_pBackground = nullptr;
    m_pContent = nullptr;
    m_bShown = false;
}

bool DeckList::IsAlive() const {
    return m_bShown && m_pHost && m_pBackground && m_pContent && m_pBackground->getParent() == m_pHost.get();
}

void DeckList::Build(const std::vector<ListBlocks::BlockSlot>& slots, int wideGapTag) {
    if (!m_bShown || !m_pBackground) return;
    m_pContent = ListBlocks::BuildBlockList(m_pBackground.get(), slots, wideGapTag);
}

void DeckList::SetContent(eng::Layer* content) {
    if (m_bShown) m_pContent = content;
}

eng::Node* DeckList::Row(int tag) const { return IsAlive() ? m_pContent->getChildByTag(tag) : nullptr; }

eng::Node* DeckList::RowContent(int tag) const {
    eng::Node* row = Row(tag);
    return row ? row->getChildByTag(ListBlocks::kTagBlockContent) : nullptr;
}

eng::Node* DeckList::ResetRow(int tag, const char* picture) const {
    eng::Node* row = Row(tag);
    return row ? ListBlocks::ResetBlockContent(row, picture) : nullptr;
}
