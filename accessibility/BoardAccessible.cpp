#include "BoardAccessible.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWindow>

#include "Accessibility.h"
#include "Announcement.h"
#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "Game.h"
#include "Spoken.h"
#include "TextSegments.h"
#include "WinLines.h"

namespace vkn {

namespace {

QPoint cellCentre(int cell) {
  const Rect area = cellGeometry(cell).hitArea;
  return {(area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2};
}

// One cell of the board: its name says its number and its mark; its press
// action is a click at its centre. Its name is its text too, as one word: a
// screen reader's review reads a text anew each time (Orca's flat review
// keeps the names it found when it began), so the board reviewed is the board
// as it is, and it steps through a text word by word, so one step reads one
// whole cell.
class CellAccessible final : public CellOf<BoardCanvas>,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface {
 public:
  CellAccessible(BoardCanvas* board, int cell) : CellOf(board), cell_(cell) {}

  bool isValid() const override { return !owner_.isNull(); }

  QString text(QAccessible::Text t) const override {
    const BoardLink* board = link();
    // Without a board or its link there is no round to read, and the name is empty.
    if (t == QAccessible::Name && board) {
      return board->cellName(cell_);
    }
    return {};
  }
  QRect rect() const override {
    if (!owner_) {
      return {};
    }
    // The inside of the cell, without the grid lines around it.
    const Rect area = cellGeometry(cell_).hitArea;
    // Both edges are left out: with x1 = 10 and x2 = 20 the rectangle starts at 11 and is 9 wide,
    // so it covers 11 to 19.
    return {owner_->mapToGlobal(QPoint(area.x1 + 1, area.y1 + 1)),
            QSize(area.x2 - area.x1 - 1, area.y2 - area.y1 - 1)};
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!owner_ || !owner_->isVisible()) {
      state.invisible = true;
    }
    return state;
  }

  // The bases lie at different addresses within the object and the result is a bare void*, so each
  // case must cast to the exact interface asked for.
  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::TableCellInterface:
        return static_cast<QAccessibleTableCellInterface*>(this);
      case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface*>(this);
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      default:
        return nullptr;
    }
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  // Cell 6 gives column (6 - 1) % 3 = 2 and row (6 - 1) / 3 = 1, both counted from 0.
  int columnIndex() const override { return (cell_ - 1) % 3; }
  int rowIndex() const override { return (cell_ - 1) / 3; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // QAccessibleActionInterface
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      if (BoardLink* board = link()) {
        board->pressCell(cell_);
      }
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // QAccessibleTextInterface: the name, read-only, with no caret or selection.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    return accessibility::textRange(name(), startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    return accessibility::textPiece(name(), offset, type, accessibility::Piece::Before, startOffset,
                                    endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    return accessibility::textPiece(name(), offset, type, accessibility::Piece::After, startOffset,
                                    endOffset);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    return accessibility::textPiece(name(), offset, type, accessibility::Piece::At, startOffset,
                                    endOffset);
  }
  int characterCount() const override { return static_cast<int>(name().size()); }
  // The cell's own place for each character: its text is not drawn.
  QRect characterRect(int offset) const override {
    // The end offset is not a character, so it gets an empty rectangle.
    return offset >= 0 && offset < characterCount() ? rect() : QRect();
  }
  // All characters share the cell's rectangle, so a point inside can only be told as the first
  // one.
  int offsetAtPoint(const QPoint& point) const override { return rect().contains(point) ? 0 : -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    accessibility::attributeRun(name(), offset, startOffset, endOffset);
    return {};
  }

 private:
  BoardLink* link() const {
    return owner_ ? owner_->findChild<BoardLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  }
  QString name() const {
    const BoardLink* board = link();
    return board ? board->cellReviewText(cell_) : QString();
  }

  int cell_;
};

}  // namespace

// BoardLink

namespace {

// A client that has not read an announcement by the time this many newer ones
// have gone out finds it gone.
constexpr std::size_t kKeptAnnouncements = 16;

}  // namespace

BoardLink::BoardLink(BoardCanvas& board, Game& game) : QObject(&board), board_(board), game_(game) {
  setObjectName(QStringLiteral("boardAccessibility"));
  game_.setListener(this);
  // With this as owner, a wait for a client ends with the link, and the lambda cannot run on a
  // destroyed one.
  accessibility::whenActive(this, [this] { telling_ = true; });
}

BoardLink::~BoardLink() {
  for (QAccessible::Id id : announcements_) {
    QAccessible::deleteAccessibleInterface(id);
  }
}

QString BoardLink::cellName(int cell) const {
  return spoken::cellName(cell, game_.state().Cells[cell]);
}

QString BoardLink::cellReviewText(int cell) const {
  return spoken::cellReviewText(cell, game_.state().Cells[cell]);
}

QString BoardLink::status() const {
  const RoundEnd end = roundEnd(game_.state());
  if (!end.lines.empty()) {
    return lineWords(end);
  }
  if (end.result == RoundResult::Draw) {
    return spoken::draw();
  }
  return turn();
}

QString BoardLink::turn() const {
  return spoken::turn(game_.state().Player1Turn ? Mark1 : Mark2);
}

QString BoardLink::lineWords(const RoundEnd& end) {
  QStringList lines;
  for (const CompletedLine& completed : end.lines) {
    const auto& [a, b, c] = completed.line->cells;
    lines.append(spoken::line(completed.mark, {a, b, c}));
  }
  return spoken::lines(lines);
}

void BoardLink::pressCell(int cell) {
  if (cell < 1 || cell > 9) {
    return;
  }
  // The link is the call's context object, so Qt drops a queued press if the link is destroyed
  // first.
  QMetaObject::invokeMethod(
      this, [this, cell] { click(cell); }, Qt::QueuedConnection);
}

void BoardLink::click(int cell) {
  // A modal window (a message, the records) keeps the mouse from the board.
  const QWidget* modal = QApplication::activeModalWidget();
  // Tested here and not in pressCell(), since a window may open or the board be disabled while the
  // press waits in the queue. A modal window that is the board's own does not block it.
  if (!board_.isVisible() || !board_.isEnabled() || (modal && modal != board_.window())) {
    return;
  }
  // A click beside an open menu only closes the menu.
  if (QApplication::activePopupWidget()) {
    // Menus can be nested, and closing one may leave its parent open as the next active popup, so
    // this repeats until none is left.
    while (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    }
    return;
  }
  // Through the application as the mouse's press comes, so that its filters
  // see it: the name box's editing-done first, and the game's input blocker.
  const QPointF local = cellCentre(cell);
  const QPointF scene = board_.mapTo(board_.window(), local.toPoint());
  const QPointF global = board_.mapToGlobal(local.toPoint());
  // The last button argument is the state after the event: left held for the press, none for the
  // release. sendEvent() delivers at once and takes no ownership, so the events can live on the
  // stack.
  QMouseEvent press(QEvent::MouseButtonPress, local, scene, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&board_, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, scene, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&board_, &release);
}

void BoardLink::tell(const QString& words) {
  if (!telling_) {
    return;
  }
  if (!words.isEmpty()) {
    told_.append(words);
  }
  if (!sayQueued_) {
    sayQueued_ = true;
    QMetaObject::invokeMethod(this, &BoardLink::sayNow, Qt::QueuedConnection);
  }
}

void BoardLink::sayNow() {
  sayQueued_ = false;
  QStringList words = told_;
  const GameState& state = game_.state();
  if (roundStartsAt_ >= 0) {
    words.insert(roundStartsAt_, spoken::newRound());
    words.append(turn());
  } else if (movesTold_ && state.FriendMode && roundEnd(state).result == RoundResult::None) {
    // Both players share the board: after each move, whose move is next.
    words.append(turn());
  }
  told_.clear();
  roundStartsAt_ = -1;
  movesTold_ = false;
  if (!words.isEmpty()) {
    say(spoken::sentences(words));
  }
}

void BoardLink::say(const QString& words) {
  auto* announcement = new Announcement(&board_);
  announcements_.push_back(QAccessible::registerAccessibleInterface(announcement));
  if (announcements_.size() > kKeptAnnouncements) {
    QAccessible::deleteAccessibleInterface(announcements_.front());
    announcements_.pop_front();
  }
  announcement->say(words);
}

// The cells' events only once a client has asked for the board: until then
// nobody can be listening for them. The announcements go out whenever a
// client is connected (one need not have looked at the board).
void BoardLink::markPlaced(int cell) {
  lastPlaced_ = cell;
  tell(spoken::move(game_.state().Cells[cell], cell));
  movesTold_ = telling_;
  if (!accessible_) {
    return;
  }
  QAccessibleEvent named(accessible_->cell(cell), QAccessible::NameChanged);
  accessibility::announce(named);
  QAccessibleTableModelChangeEvent changed(&board_, QAccessibleTableModelChangeEvent::DataChanged);
  const int row = (cell - 1) / 3;
  const int column = (cell - 1) % 3;
  changed.setFirstRow(row);
  changed.setLastRow(row);
  changed.setFirstColumn(column);
  changed.setLastColumn(column);
  accessibility::announce(changed);
  QAccessibleEvent status(&board_, QAccessible::DescriptionChanged);
  accessibility::announce(status);
}

void BoardLink::occupiedCellClicked(int cell) {
  // Orca 43's click on the cell under review comes two or three times (it
  // clicks again when the pointer seems not to have moved yet, and then
  // presses the cell): the cell just played is not told as taken.
  if (cell != lastPlaced_) {
    tell(spoken::cellTaken(cell, game_.state().Cells[cell]));
  }
}

void BoardLink::roundEnded() {
  if (telling_) {
    // Before the message: the marks, how the round ended and the score it
    // leaves are said now. One move may complete two lines, each with its
    // message: the first tells both.
    if (!lineTold_) {
      lineTold_ = true;
      const GameState& state = game_.state();
      const RoundEnd end = roundEnd(state);
      tell(end.result == RoundResult::Draw ? spoken::draw() : lineWords(end));
      const Game::Score after = Game::scoreAfter(state, end.result);
      tell(spoken::score(Game::scoreText(after.player1, after.player2)));
    }
    sayNow();
  }
  if (!accessible_) {
    return;
  }
  QAccessibleEvent status(&board_, QAccessible::DescriptionChanged);
  accessibility::announce(status);
}

void BoardLink::boardCleared() {
  lineTold_ = false;
  lastPlaced_ = 0;
  if (telling_) {
    roundStartsAt_ = told_.size();
    tell({});
  }
  if (!accessible_) {
    return;
  }
  for (int cell = 1; cell <= 9; ++cell) {
    QAccessibleEvent named(accessible_->cell(cell), QAccessible::NameChanged);
    accessibility::announce(named);
  }
  QAccessibleTableModelChangeEvent reset(&board_, QAccessibleTableModelChangeEvent::ModelReset);
  accessibility::announce(reset);
  QAccessibleEvent status(&board_, QAccessible::DescriptionChanged);
  accessibility::announce(status);
}

void BoardLink::scoreReset(bool changed) {
  if (changed) {
    tell(spoken::scoreReset(Game::scoreText(0, 0)));
  }
}

// BoardAccessible

BoardAccessible::BoardAccessible(BoardCanvas* board, BoardLink* link)
    : QAccessibleWidget(board, QAccessible::Table), link_(link) {
  // From here on the link raises the cells' and the table's events; the destructor takes this
  // pointer back.
  link_->setAccessible(this);
}

BoardAccessible::~BoardAccessible() {
  // The link may be destroyed before this interface, in which case the QPointer is null.
  if (link_) {
    link_->setAccessible(nullptr);
  }
  // Cells never asked for have id 0 and were not registered. The others are released by id, as
  // Qt's registry holds them.
  for (QAccessible::Id id : cells_) {
    if (id != 0) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }
  if (outside_ != 0) {
    QAccessible::deleteAccessibleInterface(outside_);
  }
}

QAccessibleInterface* BoardAccessible::cell(int cell) const {
  // A cell number outside the board is a fault of ours: the game ends at once
  // rather than take a neighbour's id (or memory) for the cell's.
  if (cell < 1 || cell > 9) {
    qFatal("no cell %d on the board", cell);
  }
  QAccessible::Id& id = cells_[static_cast<std::size_t>(cell - 1)];
  if (id == 0) {
    id = QAccessible::registerAccessibleInterface(
        new CellAccessible(static_cast<BoardCanvas*>(widget()), cell));
  }
  return QAccessible::accessibleInterface(id);
}

QString BoardAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name: {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? spoken::boardName() : name;
    }
    case QAccessible::Description:
      return link_ ? link_->status() : QString();
    default:
      return QAccessibleWidget::text(t);
  }
}

QAccessible::Role BoardAccessible::role() const {
  return QAccessible::Table;
}

int BoardAccessible::childCount() const {
  return 9;
}

QAccessibleInterface* BoardAccessible::child(int index) const {
  return index >= 0 && index < 9 ? cell(index + 1) : nullptr;
}

int BoardAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int index = 0; index < 9; ++index) {
    const QAccessible::Id id = cells_[static_cast<std::size_t>(index)];
    // Compares with cells already made and creates none: a cell that cell() has not yet handed out
    // cannot be the one asked about.
    if (id != 0 && QAccessible::accessibleInterface(id) == child) {
      return index;
    }
  }
  return -1;
}

QAccessibleInterface* BoardAccessible::childAt(int x, int y) const {
  const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
  // Qualified with the namespace because the member cellAt(row, column) would otherwise hide the
  // free function. A hit of 0 means the point is on no cell.
  const int hit = vkn::cellAt(at.x(), at.y());
  return hit != 0 ? cell(hit) : nullptr;
}

void* BoardAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) {
    return static_cast<QAccessibleTableInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* BoardAccessible::cellAt(int row, int column) const {
  if (row < 0 || row > 2 || column < 0 || column > 2) {
    return OutsideCell::of(const_cast<BoardAccessible*>(this), outside_);
  }
  // Row 1, column 2 is cell 1 * 3 + 2 + 1 = 6.
  return cell(row * 3 + column + 1);
}

QString BoardAccessible::columnDescription(int column) const {
  return column >= 0 && column < 3 ? spoken::columnName(column) : QString();
}

QString BoardAccessible::rowDescription(int row) const {
  return row >= 0 && row < 3 ? spoken::rowName(row) : QString();
}

}  // namespace vkn
