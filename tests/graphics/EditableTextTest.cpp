// The editing model of the editor's text fields: caret, selection and the editing keys, by
// whole UTF-8 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/EditableText.h"

namespace gfxtest {
namespace {

using iplug::EditableText;
using iplug::EVKey;
using iplug::IKeyPress;

// Keys as a compact script: "<" Left, ">" Right, "^" Home, "$" End, "B" Backspace, "D" Delete,
// "A" Ctrl+A; a "+" before a move holds Shift; "'x" types the character x; "'é" types é whole.
std::vector<IKeyPress> Script(const std::string& s) {
  std::vector<IKeyPress> keys;
  bool shift = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    auto key = [&](EVKey k) {
      keys.emplace_back(k, "", shift);
      shift = false;
    };
    switch (c) {
      case '+': shift = true; break;
      case '<': key(EVKey::Left); break;
      case '>': key(EVKey::Right); break;
      case '^': key(EVKey::Home); break;
      case '$': key(EVKey::End); break;
      case 'B': key(EVKey::Backspace); break;
      case 'D': key(EVKey::Delete); break;
      case 'A': keys.emplace_back(EVKey::Char, "a", false, true); break;
      case '\'': {
        size_t n = 1;
        while (i + 1 + n < s.size() && (static_cast<unsigned char>(s[i + 1 + n]) & 0xC0) == 0x80) ++n;
        const std::string ch = s.substr(i + 1, n);
        keys.push_back(ch == " " ? IKeyPress(EVKey::Space, " ") : IKeyPress::Char(ch.c_str()));
        i += n;
        break;
      }
      default: ADD_FAILURE() << "bad script " << s; break;
    }
  }
  return keys;
}

TEST(EditableText, KeysEditAtTheCaretAndSelect) {
  struct Case {
    const char* start;  // selected at first, caret at its end
    const char* keys;
    const char* text;
    int selStart, selEnd;  // caret at selEnd unless the selection runs backwards (see keys)
  } cases[] = {
      {"Untitled", "'x", "x", 1, 1},                          // typing replaces the selection
      {"Untitled", "<'x", "xUntitled", 1, 1},                 // Left collapses to the start
      {"Untitled", ">'x", "Untitledx", 9, 9},                 // Right collapses to the end
      {"abcdef", "^>>'X", "abXcdef", 3, 3},                   // Home, then insert in the middle
      {"abcdef", "^>>D", "abdef", 2, 2},                      // Delete erases forwards
      {"abcdef", "^>>B", "acdef", 1, 1},                      // Backspace erases backwards
      {"abcdef", "$<<+<+<", "abcdef", 2, 4},                  // Shift+Left selects backwards
      {"abcdef", "^>+>+>'X", "aXdef", 2, 2},                  // a selection is replaced
      {"abcdef", "^>+>+>B", "adef", 1, 1},                    // Backspace erases the selection
      {"abcdef", "^>+>+>D", "adef", 1, 1},                    // so does Delete
      {"abcdef", "^>>+$", "abcdef", 2, 6},                    // Shift+End
      {"abcdef", "$<<+^", "abcdef", 0, 4},                    // Shift+Home
      {"abcdef", "^A", "abcdef", 0, 6},                       // Ctrl+A selects all
      {"abc", "^D$D", "bc", 2, 2},                            // Delete at the end does nothing
      {"abc", "^B", "abc", 0, 0},                             // Backspace at the start neither
      {"K\xC3\xB6ln", "$<<B", "Kln", 1, 1},                   // ö goes whole
      {"K\xC3\xB6ln", "^>D", "Kln", 1, 1},
      {"K\xC3\xB6ln", "^>+>", "K\xC3\xB6ln", 1, 3},           // Shift+Right over ö: two bytes
      {"a", "$'\xE2\x82\xAC'b", "a\xE2\x82\xAC" "b", 5, 5},   // € typed in one piece
      {"ab", "$' ", "ab ", 3, 3},                             // Space
  };
  for (const Case& c : cases) {
    EditableText t;
    t.SetText(c.start, true);
    for (const IKeyPress& k : Script(c.keys)) EXPECT_TRUE(t.OnKey(k)) << c.start << " " << c.keys;
    EXPECT_EQ(t.Text(), c.text) << c.start << " " << c.keys;
    EXPECT_EQ(t.SelectionStart(), c.selStart) << c.start << " " << c.keys;
    EXPECT_EQ(t.SelectionEnd(), c.selEnd) << c.start << " " << c.keys;
  }
}

TEST(EditableText, LimitsControlCharactersWordsAndOtherKeys) {
  EditableText chars(4, 0);
  chars.SetText("ab", false);
  EXPECT_TRUE(chars.Insert("\xC3\xA9\xC3\xA9"));  // four characters, six bytes
  EXPECT_FALSE(chars.Insert("x"));
  EXPECT_EQ(chars.Text(), "ab\xC3\xA9\xC3\xA9");
  chars.MoveTo(0, false);
  chars.MoveTo(2, true);
  EXPECT_FALSE(chars.Insert("xyz"));  // in place of two: five
  EXPECT_TRUE(chars.Insert("xy"));    // in place of two: still four
  EXPECT_EQ(chars.Text(), "xy\xC3\xA9\xC3\xA9");
  EditableText bytes(0, 4);
  bytes.SetText("abc", false);
  EXPECT_FALSE(bytes.Insert("\xC3\xA9"));  // five bytes: refused whole, not cut inside é
  EXPECT_TRUE(bytes.Insert("d"));
  EXPECT_FALSE(bytes.Insert("\t"));
  EXPECT_FALSE(bytes.Insert(""));
  EXPECT_EQ(bytes.Text(), "abcd");

  // A caret placed inside a character goes back to its start.
  EditableText t;
  t.SetText("K\xC3\xB6ln", false);
  t.MoveTo(2, false);
  EXPECT_EQ(t.Caret(), 1);

  struct Word {
    int at;
    int start, end;
  } words[] = {{0, 0, 4}, {2, 0, 4}, {4, 4, 6}, {5, 4, 6}, {6, 6, 7}, {7, 7, 15}, {14, 7, 15}, {15, 7, 15}};
  t.SetText("Talk  -\xC3\xA9t\xC3\xA9_2x", false);  // "Talk", two blanks, "-", "été_2x"
  for (const Word& w : words) {
    t.SelectWordAt(w.at);
    EXPECT_EQ(t.SelectionStart(), w.start) << w.at;
    EXPECT_EQ(t.SelectionEnd(), w.end) << w.at;
  }

  // Keys that are no editing keys are left to others.
  for (const IKeyPress& k : {IKeyPress(EVKey::Enter), IKeyPress(EVKey::Escape), IKeyPress(EVKey::Up),
                             IKeyPress(EVKey::Tab), IKeyPress(EVKey::Char, "s", false, true)})
    EXPECT_FALSE(t.OnKey(k));
}

}  // namespace
}  // namespace gfxtest
