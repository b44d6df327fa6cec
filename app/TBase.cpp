/*
 * Builds the main window and ties it to the Game object that holds the state of play. The
 * constructor makes the controls, then the menu, then the Game, which gets this window as its host
 * and the board canvas. Mouse presses on the board go straight to the Game. In the other direction
 * showMarks(), showSetting() and showCharacter() read game_->state() and bring the menu marks,
 * player 2's box and the pictures in line with it, so the window's controls follow the state
 * rather than keep a second copy of it.
 */
#include "TBase.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

#include "BoardCanvas.h"
#include "CharacterItems.h"
#include "Characters.h"
#include "EditingDoneFilter.h"
#include "MainWindowLayout.h"
#include "MenuBarKey.h"
#include "MenuItem.h"
#include "NameEdit.h"
#include "Pictures.h"
#include "PlayerNames.h"
#include "Shown.h"
#include "StartPlace.h"
#include "UnbookedRetry.h"
#include "WindowFontWhileBuilding.h"

namespace vkn {

TBase::TBase(Desktop& desktop, RecordsFile& records) : desktop_(desktop), records_(records) {
  setObjectName(QStringLiteral("Base"));
  setWindowTitle(QString::fromUtf8(shown::GameName));
  setFont(layout::windowFont());
  {
    // The inner block ends this object's life as soon as the controls are built, before the menu
    // is made.
    const WindowFontWhileBuilding building(*this);
    buildControls();
  }
  buildMenu();
  // Needs buildControls() to have run, since it takes the canvas by reference. The mouse handler
  // is set only afterwards because it calls through game_.
  game_ = std::make_unique<Game>(static_cast<GameHost&>(*this), *Image3_, desktop_);
  Image3_->setMouseDownHandler([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                      int y) { game_->Image3MouseDown(button, shift, x, y); });
  nameForAssistiveTechnology();
  // The menu bar gets the height the window's layout gives it at this width,
  // which a style may make differ from its size hint (Windows' own style: one
  // pixel more, which would cut the client area short by that pixel).
  const int menuBarHeight = menuBar()->heightForWidth(layout::ClientWidth);
  // The menu bar's height is added to the client area's, so that the board and boxes keep their
  // full 581 pixels: a bar of 22 gives a window 603 high. Where the bar reports no height for the
  // width (zero or less), its size hint is used.
  resize(
      layout::ClientWidth,
      layout::ClientHeight + (menuBarHeight > 0 ? menuBarHeight : menuBar()->sizeHint().height()));
  StartPlace::apply(this, QPoint(layout::WindowLeft, layout::WindowTop), clientScroller_);
  // Comes after buildMenu() and the making of game_, because it starts the game's state and then
  // sets the marks of the menu items from it.
  FormCreate();
  // Rounds not booked at once, retried; what the records met, told.
  unbookedRetry_ = new UnbookedRetry(records_, this, [this] { showRecordsProblems(); });
}

TBase::~TBase() = default;

void TBase::buildControls() {
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("client"));
  // On a screen too small for the window the client area scrolls, its
  // controls keeping their places and sizes.
  clientScroller_ =
      scrollingClient(client_, QSize(layout::ClientWidth, layout::ClientHeight), this);
  setCentralWidget(clientScroller_);

  Panel1_ = layout::makePanel(client_);
  Label1_ = layout::makeLabel(client_, QStringLiteral("Label1"), layout::Label1Bounds,
                              defaultPlayerName(1));
  Label2_ = layout::makeLabel(client_, QStringLiteral("Label2"), layout::Label2Bounds,
                              defaultPlayerName(2));

  EditScore_ = new QLineEdit(client_);
  layout::place(EditScore_, QStringLiteral("EditScore"), layout::EditScoreBounds, 16);
  // scoreText() is called on the class, as game_ does not exist yet while the controls are being
  // built.
  EditScore_->setText(Game::scoreText(0, 0));
  EditScore_->setAlignment(Qt::AlignCenter);
  EditScore_->setReadOnly(true);

  Player1_ = new NameEdit(client_);
  layout::place(Player1_, QStringLiteral("Player1"), layout::Player1Bounds, 13);
  Player1_->setText(defaultPlayerName(1));
  Player1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Player2_ = new NameEdit(client_);
  layout::place(Player2_, QStringLiteral("Player2"), layout::Player2Bounds, 13);
  Player2_->setText(defaultPlayerName(2));
  Player2_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  Image1_ = layout::makePicture(client_, QStringLiteral("Image1"), layout::Image1Bounds);
  Image2_ = layout::makePicture(client_, QStringLiteral("Image2"), layout::Image2Bounds);

  BitBtn10_ = new QPushButton(client_);
  layout::place(BitBtn10_, QStringLiteral("BitBtn10"), layout::BitBtn10Bounds, 16);
  BitBtn10_->setIcon(pictures::trophyGlyph());
  BitBtn10_->setIconSize(QSize(layout::TrophyIconSide, layout::TrophyIconSide));
  BitBtn10_->setFocusPolicy(Qt::StrongFocus);
  BitBtn10_->setAutoDefault(false);
  connect(BitBtn10_, &QPushButton::clicked, this, &TBase::BitBtn10Click);

  Image3_ = new BoardCanvas(client_);
  layout::place(Image3_, QStringLiteral("Image3"), layout::Image3Bounds);

  // Each call puts its second control right after its first, so Tab goes from the score to the two
  // names, then to the button, and the last call leads from the button to the score again.
  setTabOrder(EditScore_, Player1_);
  setTabOrder(Player1_, Player2_);
  setTabOrder(Player2_, BitBtn10_);
  setTabOrder(BitBtn10_, EditScore_);

  connect(Player1_, &NameEdit::EditingDone, this, &TBase::Player1EditingDone);
  connect(Player2_, &NameEdit::EditingDone, this, &TBase::Player2EditingDone);
  // A press on a control that takes no focus ends the editing of a name box
  // first, as leaving the box would.
  auto* editingDone = new EditingDoneFilter(this);
  for (QWidget* control :
       std::initializer_list<QWidget*>{Image3_, Image1_, Image2_, Label1_, Label2_, Panel1_}) {
    editingDone->watch(control);
  }
  // The window is not shown yet, so Qt keeps this as the control that gets the focus once the
  // window becomes active.
  EditScore_->setFocus();
}

void TBase::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  openMenuBarWithF10(bar);
  // The two helpers differ in the parent: item() hangs an entry under another entry, top() puts
  // one on the bar itself. Object names are plain Latin letters and digits, while captions are
  // UTF-8 text.
  auto item = [](const char* name, const char* caption, MenuItem* parent) {
    return new MenuItem(QString::fromLatin1(name), QString::fromUtf8(caption), parent);
  };
  auto top = [bar](const char* name, const char* caption) {
    return new MenuItem(QString::fromLatin1(name), QString::fromUtf8(caption), bar);
  };

  MenuItem* program = top("MenuItem1", shown::MenuProgram);
  MenuItem* exitItem = item("MenuItem11", shown::MenuExit, program);
  exitItem->action()->setIcon(pictures::exitIcon());
  connect(exitItem, &MenuItem::Click, this, &TBase::MenuItem11Click);

  MenuItem* settings = top("MenuItem2", shown::MenuSettings);
  MenuItem* firstMover = item("MenuItem21", shown::MenuFirstMover, settings);
  MenuItem211_ = item("MenuItem211", shown::MenuPlayer1, firstMover);
  MenuItem212_ = item("MenuItem212", shown::MenuPlayer2, firstMover);
  connect(MenuItem211_, &MenuItem::Click, this, &TBase::MenuItem211Click);
  connect(MenuItem212_, &MenuItem::Click, this, &TBase::MenuItem212Click);

  MenuItem* opponent = item("MenuItem22", shown::MenuOpponent, settings);
  MenuItem221_ = item("MenuItem221", shown::MenuFriend, opponent);
  MenuItem222_ = item("MenuItem222", shown::MenuComputer, opponent);
  for (MenuItem* radio : {MenuItem221_, MenuItem222_}) {
    radio->setRadioItem(true, 2);
  }
  connect(MenuItem221_, &MenuItem::Click, this, &TBase::MenuItem221Click);
  connect(MenuItem222_, &MenuItem::Click, this, &TBase::MenuItem222Click);

  constexpr std::array<void (TBase::*)(), 4> characterClicks = {
      &TBase::MenuItem2221Click, &TBase::MenuItem2222Click, &TBase::MenuItem2223Click,
      &TBase::MenuItem2224Click};
  // The level decides the slot, not the place in the table: level 3 gives index 2, so MenuItem2223
  // with MenuItem2223Click. Characters must hold each level from 1 to 4 once, because showMarks()
  // uses the slot of every one of them.
  for (const Character& character : Characters) {
    const auto index = static_cast<std::size_t>(character.level - 1);
    MenuItem* choice = item(CharacterItemNames[index], character.name, MenuItem222_);
    choice->setRadioItem(true, 1);
    characterItems_[index] = choice;
    connect(choice, &MenuItem::Click, this, characterClicks[index]);
  }

  MenuItem* reset = item("MenuItem23", shown::MenuResetRecords, settings);
  connect(reset, &MenuItem::Click, this, &TBase::MenuItem23Click);

  MenuItem* help = top("MenuItem3", shown::MenuHelp);
  MenuItem* about = item("MenuItem31", shown::MenuAbout, help);
  about->action()->setIcon(pictures::infoIcon());
  connect(about, &MenuItem::Click, this, &TBase::MenuItem31Click);
}

// The game's own FormCreate() runs first, since showMarks() reads the state it leaves. Both sides
// start with the human picture.
void TBase::FormCreate() {
  game_->FormCreate();
  ShowPlayerPicture(Image1_, HumanPicture);
  ShowPlayerPicture(Image2_, HumanPicture);
  showMarks();
}

void TBase::showMarks() {
  const GameState& state = game_->state();
  MenuItem211_->setChecked(marksPlayer(state.firstMover, 1));
  MenuItem212_->setChecked(marksPlayer(state.firstMover, 2));
  MenuItem221_->setChecked(state.FriendMode);
  MenuItem222_->setChecked(!state.FriendMode);
  // The other characters are unmarked before the chosen one is marked: at level 3, slots 0, 1 and
  // 3 are cleared and then slot 2 is set. Level must be from 1 to 4, since Level - 1 is used as an
  // index.
  for (const Character& character : Characters) {
    if (character.level != state.Level) {
      characterItems_[static_cast<std::size_t>(character.level - 1)]->setChecked(false);
    }
  }
  characterItems_[static_cast<std::size_t>(state.Level - 1)]->setChecked(true);
}

// Expects the game's state to hold the new setting already. The marks are redrawn for any setting;
// player 2's name and picture change only for a new opponent or character. tellSetting() comes
// last, when the window already shows the result.
void TBase::showSetting(Setting changed) {
  showMarks();
  const GameState& state = game_->state();
  if (changed == Setting::Opponent) {
    // Player 2's name can be typed only against a friend. Switching to the friend puts the default
    // name back, so a name typed there earlier is not restored.
    Player2_->setReadOnly(!state.FriendMode);
    if (state.FriendMode) {
      Player2_->setText(defaultPlayerName(2));
      ShowPlayerPicture(Image2_, HumanPicture);
    } else {
      showCharacter();
    }
  } else if (changed == Setting::Character) {
    showCharacter();
  }
  tellSetting(changed);
}

// Player 2's box and picture both follow the level: level 3 shows picture 2.
void TBase::showCharacter() {
  const int level = game_->state().Level;
  Player2_->setText(QString::fromUtf8(characterOfLevel(level).name));
  ShowPlayerPicture(Image2_, characterPicture(level));
}

void TBase::ShowPlayerPicture(QLabel* image, int index) {
  image->setPixmap(pictures::imageListPicture(index));
  // The pixmap does not tell which picture it is, so the index is kept on the label as a property.
  image->setProperty(kPictureIndex, index);
  // Until accessibilityNamed_ is set, the label's accessible name is left as it is.
  if (accessibilityNamed_) {
    image->setAccessibleName(pictureName(index));
  }
}

// Any number other than 1 gives player 2's name, exactly as it stands in the box.
QString TBase::playerName(int player) const {
  return player == 1 ? Player1_->text() : Player2_->text();
}

void TBase::showScore(const QString& text) {
  EditScore_->setText(text);
}

void TBase::Refresh() {
  // repaint() draws at once, where update() would wait for the event loop, so a change is visible
  // even while a handler is still running.
  repaint();
}

}  // namespace vkn
