/*
 * Builds a popup menu as an ordered list of items: text items with flags and a tag, items that
 * open a submenu, and separators, which are items with empty text and the separator flag. Check
 * marks are set by item index. Clear empties the list and resets the chosen index to -1.
 */
#include "platform/graphics/IPopupMenu.h"

namespace iplug {

IPopupMenu::Item::Item(const char* text, int flags, int tag) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}

IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu) : mText(text ? text : ""), mSubmenu(submenu) {}

IPopupMenu::IPopupMenu(const char* rootTitle) : mRootTitle(rootTitle ? rootTitle : "") {}

// Returns the same pointer it was given, so a caller can go on adjusting the item after adding it.
IPopupMenu::Item* IPopupMenu::AddItem(Item* item) {
  mItems.emplace_back(item);
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int flags, int tag) {
  return AddItem(new Item(text, flags, tag));
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu) { return AddItem(new Item(text, submenu)); }

IPopupMenu::Item* IPopupMenu::AddSeparator() { return AddItem(new Item("", Item::kSeparator)); }

void IPopupMenu::Clear() {
  mItems.clear();
  mChosenItemIdx = -1;
}

// When GetItem finds no item at idx, nothing changes.
void IPopupMenu::CheckItem(int idx, bool checked) {
  if (Item* item = GetItem(idx)) item->SetChecked(checked);
}

void IPopupMenu::CheckItemAlone(int idx) {
  // Sets every item's mark: only idx ends up checked, and an idx outside 0 .. NItems()-1 leaves
  // all items unchecked.
  for (int i = 0; i < NItems(); ++i) mItems[i]->SetChecked(i == idx);
}

bool IPopupMenu::IsItemChecked(int idx) const {
  const Item* item = GetItem(idx);
  return item && item->GetChecked();
}

}  // namespace iplug
