#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "Game.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QScrollArea;

namespace vkn {

class BoardCanvas;
class MenuItem;
class NameEdit;
class UnbookedRetry;
class Desktop;
class RecordsFile;
class TForm1;

// The main window: the board, the two players with their names and pictures,
// the score, the trophy button and the menu. The handlers are thin: the round
// itself is Game's, the records are the records library's.
class TBase final : public QMainWindow, private GameHost {
  Q_OBJECT
 public:
  // The desktop gives the message boxes, the pause and the tick; the records
  // file books every round. Both must outlive the window.
  TBase(Desktop& desktop, RecordsFile& records);
  ~TBase() override;

  Game& game() { return *game_; }
  void setRecordsWindow(TForm1* recordsWindow) { Form1_ = recordsWindow; }

  // Shows picture 0..4 of the player pictures: the four characters, then a human.
  void ShowPlayerPicture(QLabel* image, int index);

  void FormCreate();

  // The handlers of the menu, the name boxes and the trophy button
  // (TBaseHandlers.cpp).
  void SaveRecords() override;
  void BitBtn10Click();
  void MenuItem11Click();
  void MenuItem211Click();
  void MenuItem212Click();
  void MenuItem221Click();
  void MenuItem222Click();
  void MenuItem2221Click();
  void MenuItem2222Click();
  void MenuItem2223Click();
  void MenuItem2224Click();
  void MenuItem23Click();
  void MenuItem31Click();
  void Player1EditingDone();
  void Player2EditingDone();

 private:
  // GameHost
  QString playerName(int player) const override;
  void showScore(const QString& text) override;
  void showSetting(Setting changed) override;
  void Refresh() override;
  QWidget* messageParent() override { return this; }

  void buildControls();
  // Names for screen readers (TBaseAccessibility.cpp).
  void nameForAssistiveTechnology();
  void nameControls();
  // Tells a screen reader what a command did, with the round's next
  // announcement.
  void tell(const QString& words);
  // Tells a screen reader the setting a menu command changed, as shown.
  void tellSetting(Setting changed);
  // Whom picture 0..4 shows: a character's name, or "игрок".
  static QString pictureName(int index);
  void buildMenu();
  // The settings' marks in the menu, as the game's state has them.
  void showMarks();
  // Player 2's box and picture show the character of the game's level.
  void showCharacter();
  void editingDone(NameEdit* box, int player);
  // Tells the player, once each, what the records met beside the file that
  // keeps rounds from being saved safely (TBaseHandlers.cpp).
  void showRecordsProblems();

  Desktop& desktop_;
  RecordsFile& records_;

  QScrollArea* clientScroller_ = nullptr;
  QWidget* client_ = nullptr;
  QFrame* Panel1_ = nullptr;
  QLabel* Label1_ = nullptr;
  QLabel* Label2_ = nullptr;
  QLineEdit* EditScore_ = nullptr;
  NameEdit* Player1_ = nullptr;
  NameEdit* Player2_ = nullptr;
  QLabel* Image1_ = nullptr;
  QLabel* Image2_ = nullptr;
  QPushButton* BitBtn10_ = nullptr;
  BoardCanvas* Image3_ = nullptr;

  MenuItem* MenuItem211_ = nullptr;
  MenuItem* MenuItem212_ = nullptr;
  MenuItem* MenuItem221_ = nullptr;
  MenuItem* MenuItem222_ = nullptr;
  std::array<MenuItem*, 4> characterItems_ = {};  // by level

  std::unique_ptr<Game> game_;
  UnbookedRetry* unbookedRetry_ = nullptr;
  TForm1* Form1_ = nullptr;
  // The picture a player picture shows, 0..4, kept on the control.
  static constexpr const char* kPictureIndex = "pictureIndex";
  bool accessibilityNamed_ = false;  // names given: pictures rename as they change
};

}  // namespace vkn
