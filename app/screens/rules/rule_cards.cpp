/*
 * Builds, once, the list of rule cards the rules screen shows. Each card pairs an id, a title and
 * an Arabic text with a diagram holding a hand-set position, a Shows value and the moves to draw.
 * Small helpers turn node lists into GameState and Move values: position places wire codes on an
 * otherwise default state, step makes a one-landing move, jumps makes a capture through several
 * landings, and stepsFrom makes one step per stop. buildCards fills one block per card in reading
 * order, and ruleCards keeps the result in a static for every later call.
 */
#include "rule_cards.h"

#include <initializer_list>
#include <utility>

namespace {

using Shows = RuleDiagram::Shows;

// Board wire values.
constexpr uint8_t kMan1 = 1, kMan2 = 2, kKing1 = 3, kKing2 = 4;

// Cells not listed keep GameState's default, and a node listed twice ends with its last code. For
// example, position(1, {{{6, 4}, kMan1}}) leaves side 1 to move with kMan1 at squareOf(6, 4).
GameState position(int toMove, std::initializer_list<std::pair<Node, uint8_t>> pieces) {
  GameState s;
  s.currentPlayer = toMove;
  for (const auto& [n, code] : pieces) s.cells[squareOf(n.r, n.c)] = code;
  return s;
}

// A quiet step: the path holds only the destination and nothing is captured.
Move step(Node from, Node to) {
  Move m;
  m.fromR = from.r;
  m.fromC = from.c;
  m.toR = to.r;
  m.toC = to.c;
  m.path = {to};
  return m;
}

// path lists the landings in order and must not be empty; captured lists the pieces taken, in the
// order they are jumped.
Move jumps(Node from, std::vector<Node> path, std::vector<Node> captured, bool promotes = false) {
  Move m;
  m.fromR = from.r;
  m.fromC = from.c;
  // The destination is read from path before path is moved from below; after the move it would be
  // empty.
  m.toR = path.back().r;
  m.toC = path.back().c;
  m.path = std::move(path);
  m.captured = std::move(captured);
  m.promotes = promotes;
  return m;
}

// One step per stop, all from the same node, in the order given.
std::vector<Move> stepsFrom(Node from, std::initializer_list<Node> stops) {
  std::vector<Move> moves;
  for (const Node& to : stops) moves.push_back(step(from, to));
  return moves;
}

// Each card sits in its own block, so its diagram starts from a default RuleDiagram; the push
// order is the order in which the screen numbers the cards.
std::vector<RuleCard> buildCards() {
  std::vector<RuleCard> cards;

  {
    // An empty board with nothing to move, only the lines joining (2, 2) to its eight marked
    // neighbours and (6, 5) to its four, the two counts the caption names.
    RuleDiagram d;
    d.position = position(1, {});
    d.shows = Shows::lines;
    d.focus = {{2, 2}, {6, 5}};
    d.marked = {{1, 2}, {3, 2}, {2, 1}, {2, 3}, {1, 1}, {1, 3},
                {3, 1}, {3, 3}, {5, 5}, {7, 5}, {6, 4}, {6, 6}};
    d.caption = QStringLiteral("نقطة قطرية لها ثماني جارات، ونقطة غير قطرية لها أربع");
    cards.push_back({QStringLiteral("board"), QStringLiteral("الرقعة وخطوطها"),
                     QStringLiteral("تُلعب تازرا على نقاط تقاطع الخطوط في شبكة من ٩ × ٩، أي على ٨١ نقطة. كل "
                                    "نقطة متصلة بجاراتها أفقياً وعمودياً، ونقطة من كل نقطتين على التناوب "
                                    "تمرّ بها أيضاً خطوط قطرية، ومنها المركز والزوايا الأربع؛ والخطوط "
                                    "القطرية لا تصل إلا بين هذه النقاط القطرية. فللقطعة على نقطة قطرية "
                                    "ثمانية اتجاهات، وعلى غيرها أربعة فقط."),
                     d});
  }
  {
    RuleDiagram d;
    // The full starting position; under allMoves, the three listed steps into (4, 4) must be all
    // of side 1's opening moves.
    d.position = GameState::initial();
    d.shows = Shows::allMoves;
    d.moves = {step({5, 3}, {4, 4}), step({5, 4}, {4, 4}), step({5, 5}, {4, 4})};
    d.caption = QStringLiteral("النقلات الثلاث الممكنة في أول اللعب");
    cards.push_back({QStringLiteral("start"), QStringLiteral("بداية اللعب"),
                     QStringLiteral("لكل لاعب ٤٠ قطعة، ولا يبقى فارغاً في البداية إلا المركز. البعرات، وهي "
                                    "قطع اللاعب الأول، تملأ النصف الأسفل من الرقعة والنصف الأيمن من الصف "
                                    "الأوسط وتتقدم نحو الأعلى؛ والعيدان تملأ النصف الأعلى والنصف الأيسر من "
                                    "الصف الأوسط وتتقدم نحو الأسفل. والبعرات تبدأ اللعب. وفي اللعب أونلاين "
                                    "تُدار الرقعة لمن يلعب بالعيدان فيرى قطعه في الأسفل."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{6, 4}, kMan1}, {{6, 7}, kMan1}, {{4, 6}, kMan2}});
    d.shows = Shows::allMoves;
    // Three steps from (6, 4) and one from (6, 7); under allMoves these four must be all of side
    // 1's moves here.
    d.moves = {step({6, 4}, {5, 4}), step({6, 4}, {5, 3}), step({6, 4}, {5, 5}), step({6, 7}, {5, 7})};
    d.caption = QStringLiteral("من نقطة قطرية ثلاث خطوات، ومن غيرها خطوة واحدة");
    cards.push_back({QStringLiteral("man_move"), QStringLiteral("حركة القطعة"),
                     QStringLiteral("تتقدم القطعة خطوة واحدة إلى نقطة فارغة مجاورة: إلى الأمام مباشرة من أي "
                                    "نقطة، وقُطرياً إلى الأمام من النقطة القطرية فقط. ولا تتحرك القطعة إلى "
                                    "الجانب ولا إلى الخلف إلا حين تأكل."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{4, 3}, kMan1}, {{5, 3}, kMan2}, {{4, 2}, kMan2}});
    d.shows = Shows::allMoves;
    // Two single captures from (4, 3): over (5, 3) to (6, 3), and over (4, 2) to (4, 1).
    d.moves = {jumps({4, 3}, {{6, 3}}, {{5, 3}}), jumps({4, 3}, {{4, 1}}, {{4, 2}})};
    d.caption = QStringLiteral("أكلٌ إلى الخلف وأكلٌ إلى الجانب");
    cards.push_back({QStringLiteral("man_capture"), QStringLiteral("أكل القطعة"),
                     QStringLiteral("تأكل القطعة بالقفز فوق قطعة للخصم ملاصقة لها إلى النقطة الفارغة التي "
                                    "خلفها مباشرة، في أي اتجاه من اتجاهات نقطتها: إلى الأمام وإلى الجانبين "
                                    "وإلى الخلف، وفي الاتجاهات القطرية الأربعة إذا كانت على نقطة قطرية. "
                                    "والقطعة المأكولة تُرفع من الرقعة."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{6, 2}, kKing1}, {{3, 5}, kMan1}, {{6, 6}, kMan2}, {{6, 7}, kMan2}});
    // pieceMoves holds only the king at (6, 2) to its full list, so the man at (3, 5) may have
    // moves that are not drawn.
    d.shows = Shows::pieceMoves;
    // 21 stops. The run along row 6 ends at (6, 5), beside the opposing man at (6, 6), and the
    // rising diagonal ends at (4, 4), below side 1's own man at (3, 5).
    d.moves = stepsFrom(
        {6, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {7, 2}, {8, 2}, {6, 1}, {6, 0}, {6, 3},
                 {6, 4}, {6, 5}, {5, 1}, {4, 0}, {5, 3}, {4, 4}, {7, 1}, {8, 0}, {7, 3}, {8, 4}});
    // With this many stops, RuleBoard puts the destinations in the painter's target dots instead
    // of drawing 21 arrows.
    d.movesAsDots = true;
    d.focus = {{6, 2}};
    d.caption = QStringLiteral("يقف الظايم على أي نقطة معلَّمة");
    cards.push_back({QStringLiteral("king_move"), QStringLiteral("حركة الظايم"),
                     QStringLiteral("القطعة التي تُتوَّج تصير «ظايماً». يتحرك الظايم على أي خط من خطوط "
                                    "نقطته، إلى الأمام أو إلى الخلف، فيقطع أي عدد من النقاط الفارغة "
                                    "المتتالية ويقف على أيّها شاء، ولا يتخطى في نقلته قطعةً إلا حين يأكل."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{8, 0}, kKing1}, {{5, 3}, kMan2}, {{2, 6}, kMan2}, {{0, 0}, kMan2}});
    d.shows = Shows::allMoves;
    // The same two pieces are taken four ways: landing at (4, 4) or (3, 5) after the first jump,
    // then at (1, 7) or (0, 8) after the second. The man at (0, 0) is in none of the captured
    // lists.
    d.moves = {
        jumps({8, 0}, {{4, 4}, {1, 7}}, {{5, 3}, {2, 6}}), jumps({8, 0}, {{4, 4}, {0, 8}}, {{5, 3}, {2, 6}}),
        jumps({8, 0}, {{3, 5}, {1, 7}}, {{5, 3}, {2, 6}}), jumps({8, 0}, {{3, 5}, {0, 8}}, {{5, 3}, {2, 6}})};
    d.focus = {{8, 0}};
    d.caption = QStringLiteral("أربع طرق لأكل القطعتين، والقطعة التي في الزاوية لا تؤكل");
    cards.push_back({QStringLiteral("king_capture"), QStringLiteral("أكل الظايم"),
                     QStringLiteral("يأكل الظايم من بعيد: يسير على الخط فوق النقاط الفارغة، فإن كانت أول "
                                    "قطعة يلقاها للخصم قفز فوقها ووقف على أي نقطة من النقاط الفارغة "
                                    "المتتالية خلفها. وإن كانت أول قطعة يلقاها من قطعه، أو كانت النقطة التي "
                                    "خلف قطعة الخصم مشغولة أو خارج الرقعة، فلا أكل له في ذلك الاتجاه."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{6, 4}, kMan1}, {{7, 0}, kMan1}, {{5, 4}, kMan2}});
    d.shows = Shows::allMoves;
    // Only the capture is listed, so under allMoves it must be side 1's one legal move, with no
    // step for the man at (7, 0).
    d.moves = {jumps({6, 4}, {{4, 4}}, {{5, 4}})};
    d.caption = QStringLiteral("النقلة الوحيدة الجائزة هنا هي الأكل");
    cards.push_back({QStringLiteral("compulsory"), QStringLiteral("الأكل واجب"),
                     QStringLiteral("إذا استطعت أن تأكل وجب عليك الأكل، ولا تجوز لك حينها أي نقلة عادية، "
                                    "ولو بقطعة أخرى."),
                     d});
  }
  {
    RuleDiagram d;
    d.position =
        position(1, {{{6, 4}, kMan1}, {{6, 0}, kMan1}, {{5, 4}, kMan2}, {{3, 4}, kMan2}, {{5, 0}, kMan2}});
    d.shows = Shows::allMoves;
    // The two-piece chain through (4, 4) to (2, 4). The single capture from (6, 0) over (5, 0) is
    // left out, so under allMoves it must not be legal here.
    d.moves = {jumps({6, 4}, {{4, 4}, {2, 4}}, {{5, 4}, {3, 4}})};
    d.caption = QStringLiteral("أكل القطعتين واجب، وأكل القطعة الواحدة ممنوع");
    cards.push_back({QStringLiteral("maximum"), QStringLiteral("الأكل الأكثر"),
                     QStringLiteral("إذا أمكن الأكل بأكثر من طريقة فلا يجوز إلا ما يأكل أكبر عدد من القطع. "
                                    "والعبرة بالعدد وحده: الظايم المأكول يُعدّ كالقطعة، ولا يُقدَّم الأكل "
                                    "بالظايم على الأكل بالقطعة ولا العكس. فإن تساوت طرق في العدد فاختر منها "
                                    "ما شئت."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{6, 2}, kMan1}, {{5, 2}, kMan2}, {{4, 3}, kMan2}, {{5, 5}, kMan2}});
    d.shows = Shows::allMoves;
    // Three landings and three captured pieces; the k-th landing follows the k-th capture.
    d.moves = {jumps({6, 2}, {{4, 2}, {4, 4}, {6, 6}}, {{5, 2}, {4, 3}, {5, 5}})};
    d.caption = QStringLiteral("ثلاث قفزات في نقلة واحدة");
    cards.push_back({QStringLiteral("chain"), QStringLiteral("سلسلة الأكل"),
                     QStringLiteral("الأكل سلسلة: ما دامت القطعة الآكلة تستطيع القفز من جديد من حيث وقفت "
                                    "فعليها أن تواصل، ولا يجوز التوقف في منتصف السلسلة. وتُرفع كل قطعة "
                                    "مأكولة لحظة القفز فوقها فلا تؤكل مرتين، ويجوز بعد ذلك المرور بنقطتها "
                                    "أو الوقوف عليها، وكذلك النقطة التي بدأت منها القطعة الآكلة."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = position(1, {{{2, 2}, kMan1}, {{1, 2}, kMan2}, {{0, 4}, kMan2}, {{8, 8}, kMan2}});
    d.shows = Shows::allMoves;
    // Four moves, one per final column, each marked as promoting. For c = 5 the path is (0, 2)
    // then (0, 5), taking (1, 2) and then (0, 4).
    for (int c = 5; c <= 8; ++c) d.moves.push_back(jumps({2, 2}, {{0, 2}, {0, c}}, {{1, 2}, {0, 4}}, true));
    d.caption = QStringLiteral("تُتوَّج على الصف الأعلى ثم تواصل الأكل ظايماً");
    cards.push_back({QStringLiteral("crowning"), QStringLiteral("التتويج"),
                     QStringLiteral("القطعة التي تبلغ الصف الأخير من جهة الخصم تُتوَّج ظايماً. وإن بلغته في "
                                    "أثناء سلسلة أكل تُوِّجت في الحال وواصلت الأكل ظايماً إن استطاعت، وتبقى "
                                    "ظايماً ولو أبعدتها السلسلة عن ذلك الصف."),
                     d});
  }
  {
    RuleDiagram d;
    // Side 2 to move, with its one man at (7, 0) hemmed in by side 1's men.
    d.position = position(2, {{{7, 0}, kMan2},
                              {{8, 0}, kMan1},
                              {{6, 0}, kMan1},
                              {{5, 0}, kMan1},
                              {{7, 1}, kMan1},
                              {{7, 2}, kMan1}});
    d.shows = Shows::allMoves;
    // With no moves listed, RuleBoard rings this focus node as the blocked piece.
    d.focus = {{7, 0}};
    d.caption = QStringLiteral("الدور للعيدان ولا نقلة لها: فازت البعرات");
    cards.push_back({QStringLiteral("end"), QStringLiteral("الفوز"),
                     QStringLiteral("يخسر اللاعب إذا لم تبق له قطعة، أو إذا جاء دوره ولا نقلة جائزة له، "
                                    "كأن تكون قطعه كلها محاصرة."),
                     d});
  }
  {
    RuleDiagram d;
    // Two lone kings, side 1 to move.
    d.position = position(1, {{{6, 1}, kKing1}, {{2, 4}, kKing2}});
    // quietMove asks only that the listed step is legal and neither captures nor crowns, not that
    // it is the only move.
    d.shows = Shows::quietMove;
    d.moves = {step({6, 1}, {2, 1})};
    d.caption = QStringLiteral("نقلة بلا أكل ولا تتويج: يزيد بها العدّ");
    cards.push_back({QStringLiteral("draw"), QStringLiteral("التعادل"),
                     QStringLiteral("إذا مرّت ٤٠ نقلة متتالية، تُعدّ فيها نقلات اللاعبين كليهما، دون أي أكل "
                                    "ولا تتويج، انتهت اللعبة بالتعادل. وكل أكل أو تتويج يبدأ العدّ من جديد."),
                     d});
  }
  {
    RuleDiagram d;
    d.position = GameState::initial();
    // The start position with side 2 to move; its three steps into (4, 4) come from row 3.
    d.position.currentPlayer = 2;
    d.shows = Shows::allMoves;
    d.moves = {step({3, 3}, {4, 4}), step({3, 4}, {4, 4}), step({3, 5}, {4, 4})};
    d.caption = QStringLiteral("في الجولة الثانية تبدأ العيدان");
    cards.push_back(
        {QStringLiteral("series"), QStringLiteral("سلسلة الجولات"),
         QStringLiteral("قد تكون المباراة أونلاين سلسلة من ٣ أو ٥ أو ٧ جولات. تبدأ كل جولة من وضع البداية، "
                        "وتبدأ البعرات الجولات الفردية والعيدان الجولات الزوجية. للفائز بالجولة نقطة، ولا "
                        "نقطة لأحد في الجولة المتعادلة، وإن كان للنقلة وقت محدد فمن انتهى وقته خسر الجولة. "
                        "تنتهي السلسلة بعد آخر جولاتها، أو قبل ذلك حين يزيد الفارق في النقاط على عدد "
                        "الجولات الباقية، ويفوز بها صاحب النقاط الأكثر، فإن تساويا فهي تعادل."),
         d});
  }
  return cards;
}

}  // namespace

const std::vector<RuleCard>& ruleCards() {
  // Built on the first call. The static keeps the vector for the program's life, so returned
  // references stay valid, and C++ runs this initialisation once, even across threads.
  static const std::vector<RuleCard> cards = buildCards();
  return cards;
}
