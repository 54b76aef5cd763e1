// The 80 items as constant tables, one row per item. Every text is printed
// exactly as written here: leading and trailing blanks position a text or
// erase what a longer text of an earlier item left at the same place.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "items/item.h"

namespace dozovu {
namespace {

// Where the answer of each typed group is collected.
struct FieldAt {
  int row;
  int column;
};
constexpr FieldAt kSeriesField{15, 40};
constexpr FieldAt kPairField{16, 37};
constexpr FieldAt kLetterField{15, 37};
constexpr FieldAt kAnalogyField{15, 45};
constexpr FieldAt kProblemField{21, 37};

Item choiceItem(int number, std::vector<ScreenText> stimulus, std::vector<BlankRun> blanks,
                std::vector<std::string> entries, AnswerRule rule) {
  Item item;
  item.number = number;
  item.stimulus = std::move(stimulus);
  item.blanks = std::move(blanks);
  item.entries = std::move(entries);
  item.rule = std::move(rule);
  return item;
}

Item typedItem(int number, std::vector<ScreenText> stimulus, std::vector<BlankRun> blanks,
               AnswerBox box, FieldAt field, AnswerRule rule) {
  Item item;
  item.number = number;
  item.stimulus = std::move(stimulus);
  item.blanks = std::move(blanks);
  item.answerBox = box;
  item.fieldRow = field.row;
  item.fieldColumn = field.column;
  item.rule = std::move(rule);
  return item;
}

// Group 1, synonyms: the word at row 10, column 10; five entries of 12.
ItemGroup synonymGroup() {
  struct Row {  // NOLINT(clang-analyzer-optin.performance.Padding): columns as in the source rows
    int number;
    const char* word;
    const char* entries[5];
    int key;
  };
  static constexpr Row kRows[] = {
      // clang-format off
    {1,  "RYCHLE",      {"    dale    ", "   prudce   ", "   spesne   ", "    silne   ", "    vpred   "}, 3},
    {2,  "ZACINAT",     {"  nacinat   ", "    ucit    ", " pokracovat ", "  opakovat  ", " postoupit  "}, 1},
    {3,  "TEMNO   ",    {"    chlad   ", "     tma    ", "     zima   ", "  stmivani  ", "   vecer    "}, 2},
    {4,  "SCHOVAT",     {"    uteci   ", "   klamat   ", " predstirat ", "   ukryt    ", "    lhat    "}, 4},
    {5,  "HRUBE      ", {"   prudce   ", "   drsne    ", "    zle     ", " zlomyslne  ", "   silne    "}, 2},
    {6,  "ROZUMNE   ",  {"  peclive   ", "  zretelne  ", "  pozorne   ", "  ochotne   ", "srozumitelne"}, 5},
    {7,  "NADAVAT    ", {"   chvalit  ", "   trestat  ", "   hubovat  ", "    tlouci  ", "   odmenit  "}, 3},
    {8,  "ROZUMET   ",  {"  dokazat   ", " presvedcit ", " vysvetlit  ", "   ukazat   ", " pochopit   "}, 5},
    {9,  "MOCNY     ",  {"   prudky   ", "    silny   ", "  nadherny  ", "   hruby    ", "  nasilny   "}, 2},
    {10, "ODVAHA    ",  {"    sila    ", "   pycha    ", "    pile    ", " tloustka   ", " srdnatost  "}, 5},
      // clang-format on
  };
  ItemGroup group;
  group.number = 1;
  group.introLines = {
      {5, 5, "Jedno z peti slov znamena priblize totez,co prvni."},
      {6, 10, "Tvym ukolem je slovo najit."},
  };
  group.prompt = " Vyberte sipkami a stlacte ENTER ";
  group.listLeft = 30;
  group.listTop = 15;
  group.listWidth = 12;
  for (const Row& row : kRows) {
    Item item = choiceItem(row.number, {{10, 10, row.word}}, {},
                           std::vector<std::string>(std::begin(row.entries), std::end(row.entries)),
                           pickIndex(row.key));
    // The group intro already shows the first word.
    item.stimulusOnIntro = &row == &kRows[0];
    group.items.push_back(std::move(item));
  }
  return group;
}

// Group 2, number series: 25 characters ending at column 34, no line end,
// so the answer box follows on the same row.
ItemGroup seriesGroup() {
  struct Row {
    int number;
    const char* series;
    double key;
  };
  static constexpr Row kRows[] = {
      // clang-format off
    {11, "              3 , 5 , 7 ,", 9},
    {12, "           28 , 21 , 14 ,", 7},
    {13, "             3 , 7 , 11 ,", 15},
    {14, "           45 , 36 , 27 ,", 18},
    {15, "         2 , 4 , 8 , 16 ,", 32},
    {16, "      2 , 2 , 3 , 5 , 8 ,", 12},
    {17, "        81 , 27 , 9 , 3 ,", 1},
    {18, "         1 , 4 , 9 , 16 ,", 25},
    {19, "     3 , 6 , 5 , 10 , 9 ,", 18},
    {20, "       288,144,148,74,76,", 38},
      // clang-format on
  };
  ItemGroup group;
  group.number = 2;
  group.introLines = {
      {5, 5, "Napis na konec kazde rady cisel to,"},
      {6, 5, "ktere ma logicky nasledovat."},
  };
  group.prompt = " Napis jedno cislo ";
  for (const Row& row : kRows) {
    group.items.push_back(typedItem(row.number, {{15, 10, row.series, false}}, {},
                                    AnswerBox::kSeries, kSeriesField, numberEquals({row.key})));
  }
  return group;
}

// Group 3, swapped words: the sentence at row 10, column 5; one entry of 15
// per word. The blank runs of items 26 and 29 erase the bottom of the longer
// list (and its frame) of the item before.
ItemGroup swappedGroup() {
  struct Row {
    int number;
    const char* sentence;
    std::vector<BlankRun> blanks;
    std::vector<std::string> entries;
    int first, second;
  };
  const Row rows[] = {
      // clang-format off
    {21, "Plyn je jen vzduch.              ", {},
         {"     plyn      ", "      je       ", "     jen       ", "    vzduch     "}, 1, 4},
    {22, "Cukr morske z vody neziskame.     ", {},
         {"      cukr     ", "     morske    ", "       z       ", "      vody     ", "   neziskame   "}, 2, 3},
    {23, "Kazdy strany ma tri trojuhelnik.", {},
         {"     kazdy     ", "     strany    ", "      ma       ", "      tri      ", " trojuhelnik   "}, 2, 5},
    {24, "Nebudte ironicky rozhovoru nikdy v.", {},
         {"    nebudte    ", "   ironicky    ", "   rozhovoru   ", "     nikdy     ", "       v       "}, 2, 5},
    {25, "Verneho jsme ztratili naseho bohuzel psa.", {},
         {"    verneho    ", "      jsme     ", "    ztratili   ", "     naseho    ", "     bohuzel   ",
          "       psa     "}, 1, 5},
    {26, "Pestra rika matce: dite kytice.               ", {{21, 20, 45}},
         {"    pestra     ", "     rika      ", "    matce:     ", "     dite      ", "    kytice     "}, 1, 4},
    {27, "By vse jak nebezi bezeti melo.                    ", {},
         {"      by       ", "      vse      ", "      jak      ", "     nebezi    ", "     bezeti    ",
          "      melo     "}, 1, 4},
    {28, "V tovarne je hostem rozhlas na knofliky.", {},
         {"       v       ", "    tovarne    ", "      je       ", "    hostem     ", "    rozhlas    ",
          "      na       ", "   knofliky    "}, 1, 4},
    {29, "Hlave ma na Honza klobouk.                   ", {{21, 20, 44}, {22, 20, 44}},
         {"     hlave     ", "      ma       ", "      na       ", "     Honza     ", "    klobouk    "}, 1, 4},
    {30, "Remesla nemohl zabranit konjunkture paragraf.", {},
         {"    remesla    ", "     nemohl    ", "    zabranit   ", "  konjunkture  ", "   paragraf    "}, 1, 5},
      // clang-format on
  };
  ItemGroup group;
  group.number = 3;
  group.introLines = {
      {5, 5, "V nasledujicich vetach jsou 2 slova prehazena."},
      {6, 10, "Tvym ukolem je tato slova najit."},
  };
  group.prompt = " Vyberte sipkami a stlacte ENTER ; toto opakujte dvakrat ";
  group.listLeft = 30;
  group.listTop = 15;
  group.listWidth = 15;
  for (const Row& row : rows) {
    Item item = choiceItem(row.number, {{10, 5, row.sentence}}, row.blanks, row.entries,
                           pickPair(row.first, row.second));
    // The group's first list opens on entry 1, whatever the lists before left.
    item.opensOnEntry = &row == &rows[0] ? 1 : 0;
    // A right answer to 22, 23 or 24 sends the next list back to its first
    // entry.
    item.resetSelectionWhenCorrect = row.number >= 22 && row.number <= 24;
    group.items.push_back(std::move(item));
  }
  return group;
}

// Group 4, number pairs: two rows of 19 from column 20; the answer goes
// under the third upper number.
ItemGroup pairGroup() {
  struct Row {
    int number;
    const char* upper;
    const char* lower;
    double key;
  };
  static constexpr Row kRows[] = {
      // clang-format off
    {31, "         3   5   1 ", "         5   7     ", 3},
    {32, "         5   3   2 ", "         5   2     ", 1},
    {33, "         3   4   7 ", "         6   8     ", 14},
    {34, "         4   7   9 ", "        11  14     ", 16},
    {35, "        12   3  18 ", "         4   1     ", 6},
    {36, "         2   9   3 ", "         6  27     ", 9},
    {37, "        24 100 144 ", "         6  25     ", 36},
    {38, "        13   7   4 ", "         8   2     ", -1},
    {39, "        27  75   9 ", "        18  50     ", 6},
    {40, "        45  24  12 ", "        60  32     ", 16},
      // clang-format on
  };
  ItemGroup group;
  group.number = 4;
  group.introLines = {
      {5, 5, "Kazda rada ma tri cisla,ve druhe vsak treti chybi."},
      {6, 5, "Mas ho doplnit;vztah hornich a dolnich cisel je"},
      {7, 5, "ve vsech trech dvojicich stejny."},
  };
  group.prompt = " Napiste jedno cislo ";
  for (const Row& row : kRows) {
    group.items.push_back(typedItem(row.number, {{15, 20, row.upper}, {16, 20, row.lower}}, {},
                                    AnswerBox::kNone, kPairField, numberEquals({row.key})));
  }
  return group;
}

// Group 5, letter series: 12 letters ending at column 31; the next letter in
// either case.
ItemGroup letterGroup() {
  struct Row {
    int number;
    const char* letters;
    const char* small;
    const char* capital;
  };
  static constexpr Row kRows[] = {
      // clang-format off
    {41, "   AXYBXYCXY", "d", "D"},
    {42, "       FEDCB", "a", "A"},
    {43, "    ECDDCEBF", "a", "A"},
    {44, "ABBCBDEFBCHI", "j", "J"},
    {45, "      DVCWBX", "a", "A"},
    {46, "GRCDEGRFGGRH", "g", "G"},
    {47, "BHCDGEFGFHIJ", "k", "K"},
    {48, "    ADGBEHCF", "i", "I"},
    {49, "       LOMPN", "q", "Q"},
    {50, "CDECGHIGKLMK", "o", "O"},
      // clang-format on
  };
  ItemGroup group;
  group.number = 5;
  group.introLines = {
      {5, 5, "Napis na konec rady pismeno to,ktere by melo"},
      {6, 5, "logicky nasledovat."},
  };
  group.prompt = " Napiste jedno pismeno a stlacte ENTER";
  for (const Row& row : kRows) {
    group.items.push_back(typedItem(row.number, {{15, 20, row.letters}}, {}, AnswerBox::kLetter,
                                    kLetterField, textEquals({row.small, row.capital})));
  }
  return group;
}

// Group 6, word analogies: 36 characters ending at column 40, then a blank
// run over the previous answer; keys in capitals, judged upper-cased.
ItemGroup analogyGroup() {
  struct Row {  // NOLINT(clang-analyzer-optin.performance.Padding): columns as in the source rows
    int number;
    const char* analogy;
    BlankRun blank;
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      // clang-format off
    {51, "            kamna - teplo : lampa - ", {15, 45, 27}, {"SVETLO", "JAS"}},
    {52, "             spacek - ptak : ruze - ", {15, 40, 22}, {"KVETINA", "ROSTLINA"}},
    {53, "             cas - hodiny : teplo - ", {15, 45, 27}, {"TEPLOMER"}},
    {54, "       kniha - spisovatel : stroj - ", {15, 45, 27}, {"KONSTRUKTER", "STROJNI KONSTRUKTER"}},
    {55, "           dum - mistnost : kniha - ", {15, 45, 29}, {"STRANKA", "STRANA", "LIST"}},
    {56, "          armada - vojak : spolek - ", {15, 45, 28}, {"CLEN"}},
    {57, "                 vuz - kun : auto - ", {15, 45, 26}, {"MOTOR"}},
    {58, "    setrnost - lakomstvi : odvaha - ", {15, 45, 23}, {"HAZARD"}},
    {59, "              rana - ruze : pohyb - ", {15, 45, 24}, {"ENERGIE"}},
    {60, "   duvera - lehkovernost : smutek - ", {15, 45, 25}, {"DEPRESE"}},
      // clang-format on
  };
  ItemGroup group;
  group.number = 6;
  group.introLines = {
      {5, 5, "V nasledujici uloze ma ctvrte slovo ke tretimu stejny vztah"},
      {6, 5, "jako druhe k prvnimu."},
      {7, 10, "Tvym ukolem je slovo dosadit."},
  };
  group.prompt = " Napiste slovo a stlacte ENTER ";
  for (const Row& row : rows) {
    group.items.push_back(typedItem(row.number, {{15, 5, row.analogy}}, {row.blank},
                                    AnswerBox::kNone, kAnalogyField, upperTextEquals(row.keys)));
  }
  return group;
}

// Group 7, proverbs: the proverb at row 9, column 10; all items share one
// list of ten proverbs.
ItemGroup proverbGroup() {
  struct Row {  // NOLINT(clang-analyzer-optin.performance.Padding): columns as in the source rows
    int number;
    const char* proverb;
    int key;
  };
  static constexpr Row kRows[] = {
      // clang-format off
    {61, "Neni ruze bez trni.", 7},
    {62, "Kuj zelezo dokud je zhave.", 3},
    {63, "Ohybej me,mamko,dokud ja jsem Janko.", 10},
    {64, "Dvakrat mer a jednou rez.             ", 1},
    {65, "Saty nedelaji muze.           ", 8},
    {66, "Po bitve je kazdy generalem.", 2},
    {67, "Odvaznemu stesti preje.        ", 4},
    {68, "Lina huba,hole nestesti.", 9},
    {69, "Jak se do lesa vola,tak se z lesa ozyva.", 6},
    {70, "Komu neni shury dano,v apatice nekoupi.    ", 5},
      // clang-format on
  };
  ItemGroup group;
  group.number = 7;
  group.introLines = {
      {5, 5, "Z nasledujicich prislovi vyber to,ktere vyznamem"},
      {6, 5, "nejlepe odpovida zadanemu prislovi."},
  };
  group.prompt = " Vyberte sipkami a stlacte ENTER ";
  group.listLeft = 20;
  group.listTop = 12;
  group.listWidth = 38;
  group.sharedEntries = {
      // clang-format off
    "Vypustene slovo parem koni nepochytas.",
    "Po ucinku zla rada.                   ",
    "Kdo zavaha neji.                      ",
    "Rychle do toho a pul je hotovo.       ",
    "Zadny uceny z nebe nezpadl.           ",
    "Na hruby pytel,hruba zaplata.         ",
    "Neni kostelicka bez kazanicka.        ",
    "Zdani klame.                          ",
    "Drze celo lepsi nez popluzeny dvur.   ",
    "Stom ohybej dokud je mlady.           ",
      // clang-format on
  };
  for (const Row& row : kRows) {
    group.items.push_back(
        choiceItem(row.number, {{9, 10, row.proverb}}, {}, {}, pickIndex(row.key)));
  }
  return group;
}

// Group 8, word problems: lines from row 9 at column 5, at most 66
// characters each; the point is the decimal separator.
ItemGroup problemGroup() {
  struct Row {
    int number;
    std::vector<std::string> lines;
    AnswerRule rule;
  };
  const Row rows[] = {
      // clang-format off
    {71, {"Kolik kilometru uleti letadlo za sedm hodin,ma-li ",
          "hodinovou rychlost 800 km ?"},
     numberEquals({5600})},
    {72, {"Prodavac smichal velke mnozstvi bonbonu peti barev,od kazde barvy",
          "presne stejny pocet.Kolik bonbonu si musi dite koupit naslepo,aby",
          "melo jistotu,ze aspon tri z nich budou stejne barvy ?"},
     numberEquals({11})},
    {73, {"Sest stroju vyrobi tisic hrnku za tri dny.Kolik takovych stroju",
          "vyrobi tisic hrnku za pul dne ?"},
     numberEquals({36})},
    {74, {"Nadrz ve tvaru kvadru pojme 400 krychlovych metru vody,je 10 metru",
          "dlouha a 5 metru siroka.Kolik metru je vysoka ?"},
     numberEquals({8})},
    {75, {"Muz plati za byt osminu sveho platu a za jidlo ctyrikrat tolik.",
          "Zbyva mu 360 korun.Kolik korun cini jeho plat ?"},
     numberEquals({960})},
    {76, {"Lodni posadka o 250 muzich ma zasoby jidla na sest mesicu.Na kolik",
          "mesicu by tyto zasoby stacily 600 muzum ?"},
     numberEquals({2.5})},
    {77, {"Tri kamaradi snedli rovnym dilem chlebicky.Prvni jich prinesl pet,",
          "druhy tri a treti zadny.Treti zaplatil za svuj dil 8 korun a ty si",
          "prvni dva spravedlive rozdelili.Kolik korun dostal druhy ?"},
     numberEquals({1})},
    {78, {"Vlak vyjede v sest hodin rano a do stanice vzdalene 150 km dorazi",
          "v devet hodin.Ve vagonu dlouhem 33.3 m lita po celou cestu sem a",
          "tam moucha rychlosti 60 km/h.Kolik kilometru moucha za celou",
          "cestu uleti ?"},
     numberEquals({180})},
    // 800 for the leaves between the covers as the volumes stand, 802 with
    // the first and the last leaf themselves.
    {79, {"Na polici stoji v obvyklem poradi vedle sebe deset dilu slovniku,",
          "kazdy dil ma 100 listu.Knihomol se prokousal od prvniho listu",
          "prvniho dilu az k poslednimu listu desateho dilu.Kolika listy se",
          "prokousal ?"},
     numberEquals({800, 802})},
    {80, {"Napis tri devitky tak,aby davaly vyslednou cislici 11.Muzes",
          "pouzit pouze zakladni matematicke operatory (+ - : *)."},
     textEquals({"99/9", "99:9", "99\\9"})},
      // clang-format on
  };
  ItemGroup group;
  group.number = 8;
  group.introLines = {
      {5, 5, "V teto skupine jsou slovni priklady."},
      {6, 5, "Odpovez na ne cislem  (desetinna carka se znaci  '.' )."},
  };
  group.prompt = " Napiste cislo ";
  for (const Row& row : rows) {
    std::vector<ScreenText> stimulus;
    int lineRow = 9;
    for (const std::string& line : row.lines) stimulus.push_back({lineRow++, 5, line});
    Item item = typedItem(row.number, std::move(stimulus), {}, AnswerBox::kProblem, kProblemField,
                          row.rule);
    // The last problem stays on the screen; the others are blanked after
    // their answer.
    item.clearsProblemText = &row != &rows[std::size(rows) - 1];
    group.items.push_back(std::move(item));
  }
  return group;
}

}  // namespace

const std::vector<ItemGroup>& itemGroups() {
  static const std::vector<ItemGroup> groups = [] {
    std::vector<ItemGroup> all = {synonymGroup(), seriesGroup(),  swappedGroup(), pairGroup(),
                                  letterGroup(),  analogyGroup(), proverbGroup(), problemGroup()};
    for (ItemGroup& g : all) {
      for (Item& i : g.items) i.group = g.number;
    }
    return all;
  }();
  return groups;
}

}  // namespace dozovu
