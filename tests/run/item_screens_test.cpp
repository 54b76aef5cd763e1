// Whole 80x25 screens of one item of every group, every text at its row and
// column, on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/harness.h"

namespace dozovu::testkit {
namespace {

// An expected screen: the full-screen frame of the intros, then texts and
// boxes put at 1-based positions.
class Expected {
 public:
  // The frame runs from column 1 to 79 and from row 1 to 23, leaving column 80 and rows 24 and 25
  // blank. It is drawn first because later texts, such as the header on row 1 and the hint on row
  // 23, overwrite parts of it.
  Expected() : rows_(25, std::string(80, ' ')) { box(1, 1, 78, 22); }
  // Overwrites cells in place, so of two overlapping calls the later one wins. The text must end
  // by column 80: a longer one would lengthen the row, and no real screen row would then match it.
  Expected& put(int row, int column, const std::string& text) {
    rows_[row - 1].replace(column - 1, text.size(), text);
    return *this;
  }
  // Right edge in column left + width, bottom edge on row top + height.
  Expected& box(int left, int top, int width, int height) {
    // Width and height are distances between opposite edges, not counts of cells. A box at column
    // 38 with width 7 has corners in columns 38 and 45 and six signs between them.
    put(top, left, "+" + std::string(width - 1, '=') + "+");
    put(top + height, left, "+" + std::string(width - 1, '=') + "+");
    // Only the two side columns are written, so whatever already stands inside the box stays.
    for (int r = top + 1; r < top + height; ++r) put(r, left, "|").put(r, left + width, "|");
    return *this;
  }
  // The position is that of the first entry's first cell; the frame lies one cell outside on every
  // side. The width is taken from the first entry, so the list must not be empty and all entries
  // must be padded to one length. Five entries of 12 characters at column 30, row 15 get a frame
  // from column 29 to 42 and from row 14 to 20.
  Expected& list(int left, int top, const std::vector<std::string>& entries) {
    int width = static_cast<int>(entries[0].size());
    box(left - 1, top - 1, width + 1, static_cast<int>(entries.size()) + 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
      put(top + static_cast<int>(i), left, entries[i]);
    return *this;
  }
  const std::string& row(int r) const { return rows_[r - 1]; }

 private:
  // 25 rows of 80 characters, index 0 being screen row 1; put and row do the shift.
  std::vector<std::string> rows_;
};

// One stop of the run and what must be seen there. The list position names the first entry's cell,
// not the frame's corner, and the highlighted entry counts from 1.
struct Case {
  const char* name;
  int item;  // the run waits in this item, all before it answered right
  Expected screen;
  int listLeft, listTop, listCount, highlighted;  // 0 when the item is typed
  int cursorRow, cursorColumn;                    // typed items: where the field waits
};

// Expected screens are written out by hand, without the program's own item texts, so a wrong text
// or position there can't hide in both sides of the comparison.
std::vector<Case> cases() {
  std::vector<Case> c;
  // The first word is the intro's, and the item adds only its header and list.
  c.push_back(
      {"group 1, item 1", 1,
       Expected()
           .put(5, 5, "Jedno z peti slov znamena priblize totez,co prvni.")
           .put(6, 10, "Tvym ukolem je slovo najit.")
           .put(10, 10, "RYCHLE")
           .put(23, 10, " Vyberte sipkami a stlacte ENTER ")
           .put(1, 60, "Otazka cislo: 1")
           .list(30, 15,
                 {"    dale    ", "   prudce   ", "   spesne   ", "    silne   ", "    vpred   "}),
       30, 15, 5, 1, 0, 0});
  // Entry 3 is highlighted because it was the right answer to item 1 and the selection is carried
  // into the next list.
  c.push_back(
      {"group 1, item 2", 2,
       Expected()
           .put(5, 5, "Jedno z peti slov znamena priblize totez,co prvni.")
           .put(6, 10, "Tvym ukolem je slovo najit.")
           .put(10, 10, "ZACINAT")
           .put(23, 10, " Vyberte sipkami a stlacte ENTER ")
           .put(1, 60, "Otazka cislo: 2")
           .list(30, 15,
                 {"  nacinat   ", "    ucit    ", " pokracovat ", "  opakovat  ", " postoupit  "}),
       30, 15, 5, 3, 0, 0});
  // The field waits inside the box, which spans columns 38 to 45 on rows 14 to 16, two columns in
  // from its left edge.
  c.push_back({"group 2, item 13", 13,
               Expected()
                   .put(5, 5, "Napis na konec kazde rady cisel to,")
                   .put(6, 5, "ktere ma logicky nasledovat.")
                   .put(23, 10, " Napis jedno cislo ")
                   .put(1, 60, "Otazka cislo: 13")
                   .put(15, 10, "             3 , 7 , 11 ,")
                   .box(38, 14, 7, 2),
               0, 0, 0, 0, 15, 40});
  // Entry 4 is where the list opens after a right answer to item 21; it is not the answer to this
  // item.
  c.push_back({"group 3, item 22", 22,
               Expected()
                   .put(5, 5, "V nasledujicich vetach jsou 2 slova prehazena.")
                   .put(6, 10, "Tvym ukolem je tato slova najit.")
                   .put(23, 10, " Vyberte sipkami a stlacte ENTER ; toto opakujte dvakrat ")
                   .put(1, 60, "Otazka cislo: 22")
                   .put(10, 5, "Cukr morske z vody neziskame.")
                   .list(30, 15,
                         {"      cukr     ", "     morske    ", "       z       ",
                          "      vody     ", "   neziskame   "}),
               30, 15, 5, 4, 0, 0});
  // No box here: the field waits in column 37, right under the last number of the upper row, where
  // the missing number belongs.
  c.push_back({"group 4, item 32", 32,
               Expected()
                   .put(5, 5, "Kazda rada ma tri cisla,ve druhe vsak treti chybi.")
                   .put(6, 5, "Mas ho doplnit;vztah hornich a dolnich cisel je")
                   .put(7, 5, "ve vsech trech dvojicich stejny.")
                   .put(23, 10, " Napiste jedno cislo ")
                   .put(1, 60, "Otazka cislo: 32")
                   .put(15, 20, "         5   3   2")
                   .put(16, 20, "         5   2"),
               0, 0, 0, 0, 16, 37});
  // The box is only wide enough for three cells, columns 36 to 38, and the field starts in the
  // middle one.
  c.push_back({"group 5, item 42", 42,
               Expected()
                   .put(5, 5, "Napis na konec rady pismeno to,ktere by melo")
                   .put(6, 5, "logicky nasledovat.")
                   .put(23, 10, " Napiste jedno pismeno a stlacte ENTER")
                   .put(1, 60, "Otazka cislo: 42")
                   .put(15, 20, "       FEDCB")
                   .box(35, 14, 4, 2),
               0, 0, 0, 0, 15, 37});
  // The given words end in column 39 and the field waits further right, in column 45, with no box
  // round it.
  c.push_back({"group 6, item 52", 52,
               Expected()
                   .put(5, 5, "V nasledujici uloze ma ctvrte slovo ke tretimu stejny vztah")
                   .put(6, 5, "jako druhe k prvnimu.")
                   .put(7, 10, "Tvym ukolem je slovo dosadit.")
                   .put(23, 10, " Napiste slovo a stlacte ENTER ")
                   .put(1, 60, "Otazka cislo: 52")
                   .put(15, 5, "             spacek - ptak : ruze -"),
               0, 0, 0, 0, 15, 45});
  // The entries are padded to 38 characters because the longest one sets the frame. Ten of them
  // fill rows 12 to 21, so the bottom edge on row 22 lies directly above the screen frame's own
  // edge. The highlight on entry 5 outlives the typed items in between.
  c.push_back(
      {"group 7, item 61", 61,
       Expected()
           .put(5, 5, "Z nasledujicich prislovi vyber to,ktere vyznamem")
           .put(6, 5, "nejlepe odpovida zadanemu prislovi.")
           .put(23, 10, " Vyberte sipkami a stlacte ENTER ")
           .put(1, 60, "Otazka cislo: 61")
           .put(9, 10, "Neni ruze bez trni.")
           .list(
               20, 12,
               {"Vypustene slovo parem koni nepochytas.", "Po ucinku zla rada.                   ",
                "Kdo zavaha neji.                      ", "Rychle do toho a pul je hotovo.       ",
                "Zadny uceny z nebe nezpadl.           ", "Na hruby pytel,hruba zaplata.         ",
                "Neni kostelicka bez kazanicka.        ", "Zdani klame.                          ",
                "Drze celo lepsi nez popluzeny dvur.   ",
                "Stom ohybej dokud je mlady.           "}),
       20, 12, 10, 5, 0, 0});
  c.push_back({"group 8, item 71", 71,
               Expected()
                   .put(5, 5, "V teto skupine jsou slovni priklady.")
                   .put(6, 5, "Odpovez na ne cislem  (desetinna carka se znaci  '.' ).")
                   .put(23, 10, " Napiste cislo ")
                   .put(1, 60, "Otazka cislo: 71")
                   .put(9, 5, "Kolik kilometru uleti letadlo za sedm hodin,ma-li ")
                   .put(10, 5, "hodinovou rychlost 800 km ?")
                   .box(35, 20, 10, 2),
               0, 0, 0, 0, 21, 37});
  // Item 72's three lines are blanked: none of its third line is left.
  c.push_back({"group 8, item 73", 73,
               Expected()
                   .put(5, 5, "V teto skupine jsou slovni priklady.")
                   .put(6, 5, "Odpovez na ne cislem  (desetinna carka se znaci  '.' ).")
                   .put(23, 10, " Napiste cislo ")
                   .put(1, 60, "Otazka cislo: 73")
                   .put(9, 5, "Sest stroju vyrobi tisic hrnku za tri dny.Kolik takovych stroju")
                   .put(10, 5, "vyrobi tisic hrnku za pul dne ?")
                   .box(35, 20, 10, 2),
               0, 0, 0, 0, 21, 37});
  return c;
}

TEST(ItemScreensTest, OneItemOfEveryGroup) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Harness h;
    ASSERT_TRUE(h.stopInItem(c.item));
    // Row 1 columns 5 to 27 hold the countdown; the rest is compared whole.
    std::string top = h.row(1);
    // Index 4 is column 5. The label is checked here on its own, since the next step wipes it
    // together with the time.
    EXPECT_EQ(top.substr(4, 12), "Zbyva casu: ");
    // The time left depends on how long the run took to get here, so these 23 cells are turned
    // into the plain border that the expected row has in the same place.
    top.replace(4, 23, std::string(23, '='));
    EXPECT_EQ(top, c.screen.row(1)) << h.dump();
    for (int r = 2; r <= 25; ++r)
      EXPECT_EQ(h.row(r), c.screen.row(r)) << "row " << r << "\n" << h.dump();
    if (c.listCount > 0) {
      for (int i = 1; i <= c.listCount; ++i) {
        // Attribute 0x07 is light grey on black and 0x70 the reverse, so the selected entry is the
        // one not reversed. The first cell stands for the whole entry.
        EXPECT_EQ(h.attr(c.listTop + i - 1, c.listLeft), i == c.highlighted ? 0x07 : 0x70) << i;
      }
      EXPECT_EQ(h.attr(c.listTop - 1, c.listLeft - 1), 0x70) << "the frame in reverse colours";
    } else {
      // The cursor is checked only for typed items, where it shows the place the answer will go.
      EXPECT_TRUE(h.console.screen().cursorVisible);
      EXPECT_EQ(h.console.screen().row, c.cursorRow);
      EXPECT_EQ(h.console.screen().column, c.cursorColumn);
    }
  }
}

TEST(ItemScreensTest, BlankRunsEraseTheLongerListBefore) {
  struct BlankCase {
    int item;
    std::vector<int> rows;  // rows below the new list that must be blank in columns 20 to 63
  };
  // Item 25's list has a sixth entry, so its bottom edge was on row 21, while the five entries of
  // item 26 end with an edge on row 20. Before item 29 the list had seven entries and reached row
  // 22, so two rows must have been erased.
  for (const BlankCase& c : {BlankCase{26, {21}}, BlankCase{29, {21, 22}}}) {
    SCOPED_TRACE(c.item);
    Harness h;
    ASSERT_TRUE(h.stopInItem(c.item));
    EXPECT_EQ(h.cells(20, 29, 45), "+===============+") << "the new list's bottom edge";
    for (int r : c.rows)
      EXPECT_EQ(h.cells(r, 20, 63), std::string(44, ' ')) << "row " << r << "\n" << h.dump();
    // Row 21 is also read from frame edge to frame edge, so that leftovers outside the list's own
    // columns would show.
    EXPECT_EQ(h.cells(21, 2, 78), std::string(77, ' '));
  }
}

}  // namespace
}  // namespace dozovu::testkit
