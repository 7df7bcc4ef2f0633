#pragma once
// A menu model: items with texts, separators, check marks and submenus. The menu owns its
// items and their submenus. The in-editor pop-up menu control shows it; the choice comes back
// to the calling control through IControl::OnPopupMenuSelection with the (sub)menu in which the
// item was chosen, its chosen index set.
#include <memory>
#include <string>
#include <vector>

namespace iplug {

class IPopupMenu {
 public:
  class Item {
   public:
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };

    Item(const char* text, int flags = kNoFlags, int tag = -1);
    Item(const char* text, IPopupMenu* submenu);  // takes ownership of the submenu

    const std::string& GetText() const { return mText; }
    void SetText(const char* text) { mText = text ? text : ""; }
    int GetFlags() const { return mFlags; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return mFlags & kChecked; }
    bool GetIsTitle() const { return mFlags & kTitle; }
    bool GetIsSeparator() const { return mFlags & kSeparator; }
    // Separators, titles and disabled items cannot be chosen.
    bool GetIsChoosable() const { return !(mFlags & (kDisabled | kTitle | kSeparator)); }
    void SetEnabled(bool on) { SetFlag(kDisabled, !on); }
    void SetChecked(bool on) { SetFlag(kChecked, on); }
    void SetTitle(bool on) { SetFlag(kTitle, on); }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    void SetSubmenu(IPopupMenu* submenu) { mSubmenu.reset(submenu); }

   private:
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  explicit IPopupMenu(const char* rootTitle = "");
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // Appends an item (ownership taken); returns it.
  Item* AddItem(Item* item);
  Item* AddItem(const char* text, int flags = Item::kNoFlags, int tag = -1);
  // Appends an item that opens a submenu (ownership of the submenu taken).
  Item* AddItem(const char* text, IPopupMenu* submenu);
  Item* AddSeparator();
  // Removes every item and submenu; the chosen index returns to -1.
  void Clear();

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int idx) const { return idx >= 0 && idx < NItems() ? mItems[idx].get() : nullptr; }
  const std::string& GetRootTitle() const { return mRootTitle; }
  void SetRootTitle(const char* title) { mRootTitle = title ? title : ""; }

  // Check marks by index; CheckItemAlone clears the others.
  void CheckItem(int idx, bool checked);
  void CheckItemAlone(int idx);
  bool IsItemChecked(int idx) const;

  // The item chosen in this menu (-1 none); set by the pop-up menu control before the
  // selection reaches the caller.
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int idx) { mChosenItemIdx = idx; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

 private:
  std::string mRootTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
};

}  // namespace iplug
