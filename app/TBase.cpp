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
#include "PendingRounds.h"
#include "Pictures.h"
#include "PlayerNames.h"
#include "StartPlace.h"
#include "WindowFontWhileBuilding.h"

namespace vkn {

TBase::TBase(Platform& platform, RecordsFile& records) : platform_(platform), records_(records) {
  setObjectName(QStringLiteral("Base"));
  setWindowTitle(QStringLiteral("ВельмоКрестикиНолики"));
  setFont(layout::windowFont());
  {
    const WindowFontWhileBuilding building(*this);
    buildControls();
  }
  buildMenu();
  game_ = std::make_unique<Game>(static_cast<GameHost&>(*this), *Image3_, platform_);
  Image3_->setMouseDownHandler([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                      int y) { game_->Image3MouseDown(button, shift, x, y); });
  nameForAssistiveTechnology();
  // The menu bar gets the height the window's layout gives it at this width,
  // which a style may make differ from its size hint (Windows' own style: one
  // pixel more, which would cut the client area short by that pixel).
  const int menuBarHeight = menuBar()->heightForWidth(layout::ClientWidth);
  resize(
      layout::ClientWidth,
      layout::ClientHeight + (menuBarHeight > 0 ? menuBarHeight : menuBar()->sizeHint().height()));
  StartPlace::apply(this, QPoint(layout::WindowLeft, layout::WindowTop), clientScroller_);
  FormCreate();
  // Rounds not booked at once, retried; what the records met, told.
  pendingRounds_ = new PendingRounds(records_, this, [this] { showRecordsProblems(); });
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
  EditScore_->setFocus();
}

void TBase::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  openMenuBarWithF10(bar);
  auto item = [](const char* name, const char* caption, MenuItem* parent) {
    return new MenuItem(QString::fromLatin1(name), QString::fromUtf8(caption), parent);
  };

  auto* program = new MenuItem(QStringLiteral("MenuItem1"), QStringLiteral("Программа"), bar);
  MenuItem* exitItem = item("MenuItem11", "Выход", program);
  exitItem->action()->setIcon(pictures::exitIcon());
  connect(exitItem, &MenuItem::Click, this, &TBase::MenuItem11Click);

  auto* settings = new MenuItem(QStringLiteral("MenuItem2"), QStringLiteral("Настройки"), bar);
  MenuItem* firstMover = item("MenuItem21", "первым ходит", settings);
  MenuItem211_ = item("MenuItem211", "Игрок 1", firstMover);
  MenuItem212_ = item("MenuItem212", "Игрок 2", firstMover);
  MenuItem211_->setChecked(true);
  MenuItem212_->setChecked(false);
  connect(MenuItem211_, &MenuItem::Click, this, &TBase::MenuItem211Click);
  connect(MenuItem212_, &MenuItem::Click, this, &TBase::MenuItem212Click);

  MenuItem* opponent = item("MenuItem22", "соперник", settings);
  MenuItem221_ = item("MenuItem221", "друг", opponent);
  MenuItem222_ = item("MenuItem222", "вельмотрон", opponent);
  for (MenuItem* radio : {MenuItem221_, MenuItem222_}) {
    radio->setRadioItem(true, 2);
  }
  MenuItem222_->setChecked(false);
  MenuItem221_->setChecked(true);
  connect(MenuItem221_, &MenuItem::Click, this, &TBase::MenuItem221Click);
  connect(MenuItem222_, &MenuItem::Click, this, &TBase::MenuItem222Click);

  constexpr std::array<void (TBase::*)(), 4> characterClicks = {
      &TBase::MenuItem2221Click, &TBase::MenuItem2222Click, &TBase::MenuItem2223Click,
      &TBase::MenuItem2224Click};
  for (const Character& character : Characters) {
    const auto index = static_cast<std::size_t>(character.level - 1);
    MenuItem* choice = item(CharacterItemNames[index], character.name, MenuItem222_);
    choice->setRadioItem(true, 1);
    choice->setChecked(false);
    characterItems_[index] = choice;
    connect(choice, &MenuItem::Click, this, characterClicks[index]);
  }
  characterItems_[0]->setChecked(true);

  MenuItem* reset = item("MenuItem23", "сбросить рекорды", settings);
  connect(reset, &MenuItem::Click, this, &TBase::MenuItem23Click);

  auto* help = new MenuItem(QStringLiteral("MenuItem3"), QStringLiteral("Справка"), bar);
  MenuItem* about = item("MenuItem31", "О программе", help);
  about->action()->setIcon(pictures::infoIcon());
  connect(about, &MenuItem::Click, this, &TBase::MenuItem31Click);
}

void TBase::FormCreate() {
  game_->FormCreate();
  ShowPlayerPicture(Image1_, HumanPicture);
  ShowPlayerPicture(Image2_, HumanPicture);
}

void TBase::ShowPlayerPicture(QLabel* image, int index) {
  image->setPixmap(pictures::imageListPicture(index));
  image->setProperty(kPictureIndex, index);
  if (accessibilityNamed_) {
    image->setAccessibleName(pictureName(index));
  }
}

QString TBase::playerName(int player) const {
  return player == 1 ? Player1_->text() : Player2_->text();
}

void TBase::showScore(const QString& text) {
  EditScore_->setText(text);
}

bool TBase::player1MovesFirstChecked() const {
  return MenuItem211_->isChecked();
}
bool TBase::player2MovesFirstChecked() const {
  return MenuItem212_->isChecked();
}

void TBase::Refresh() {
  repaint();
}

}  // namespace vkn
