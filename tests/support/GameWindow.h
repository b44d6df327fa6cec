/*
 * Runs the game's main and records windows inside the test process, in a temporary current folder,
 * and lets a test play with synthetic mouse events. Clicks go to the board widget, and their
 * effect is read back from the game state, the board's pixels or the records file. Both windows
 * share one fake desktop and one records object. The free functions turn pictures and the records
 * table into values a test can compare.
 */
#pragma once

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "DesktopFileLayer.h"
#include "FakeDesktop.h"
#include "GameTestAccess.h"
#include "Pictures.h"
#include "RecordsFile.h"
#include "RecordsGrid.h"
#include "RecordsOracle.h"
#include "RecordsWindow.h"
#include "TBase.h"

namespace vkn::testing {

// Makes a shown window the active one: at once where Qt still lets a test
// set it, else as the desktop grants it.
inline void activate(QWidget* window) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  // This only asks for activation, so the wait follows; its result is dropped, and after 60
  // seconds the test goes on with the window possibly inactive.
  window->activateWindow();
  (void)QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 60000);
#else
  QApplication::setActiveWindow(window);
#endif
}

class GameWindow {
 public:
  // The current folder changes before the windows are made, so a relative name they open, such as
  // records.dat, lands in the temporary folder.
  GameWindow() : previousDir_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    base = std::make_unique<TBase>(desktop, records);
    form1 = std::make_unique<TForm1>(base.get(), desktop, records);
    base->setRecordsWindow(form1.get());
    base->show();
    (void)QTest::qWaitForWindowExposed(base.get(), 60000);
    activate(base.get());
  }
  // form1 goes first because it was built with a pointer to base. The old folder is restored
  // before dir_ is destroyed, so the process does not stand in a folder being removed.
  ~GameWindow() {
    form1.reset();
    base.reset();
    QDir::setCurrent(previousDir_);
  }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  template <typename T>
  T* find(const char* name) const {
    return base->findChild<T*>(QString::fromLatin1(name));
  }
  BoardCanvas* board() const { return find<BoardCanvas>("Image3"); }
  QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
  QAction* item(const char* name) const { return find<QAction>(name); }
  const GameState& state() const { return base->game().state(); }
  void setPosition(std::string_view board, bool player1Turn) const {
    GameTestAccess::setPosition(base->game(), board, player1Turn);
  }

  void pressAt(int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) const {
    QTest::mousePress(board(), button, modifiers, QPoint(x, y));
    QTest::mouseRelease(board(), button, modifiers, QPoint(x, y));
  }
  void click(int cell) const {
    // Aims at the middle of the cell's hit area, rounded down: edges 10 and 15 give 12.
    const Rect area = cellGeometry(cell).hitArea;
    pressAt((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
  }
  void play(const QList<int>& cells) const {
    for (int cell : cells) {
      click(cell);
    }
  }
  std::string boardText() const { return state().boardText(); }
  QImage boardPixels() const { return board()->boardPixels(); }

  // Empty both for an empty file and for one that cannot be opened.
  QByteArray recordsFile() const {
    QFile file(QStringLiteral("records.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString dirPath() const { return dir_.path(); }

  // Declaration order matters: files takes desktop and records takes files, so each is built
  // after, and destroyed before, what it uses.
  FakeDesktop desktop;
  DesktopFileLayer files{desktop};
  RecordsFile records{QStringLiteral("records.dat"), files};
  std::unique_ptr<TBase> base;
  std::unique_ptr<TForm1> form1;

 private:
  QTemporaryDir dir_;
  QString previousDir_;
};

// Which of the player pictures (0..4) a picture control shows, by its pixels;
// -1 when it is none of them.
inline int shownPicture(const QLabel* image) {
  const QImage shown = image->pixmap().toImage();
  for (int index = 0; index < pictures::kImageListCount; ++index) {
    if (shown == pictures::imageListPicture(index).toImage()) {
      return index;
    }
  }
  return -1;
}

// The records window's table as a string grid addresses it: row 0 the header
// row, column 0 the record's number; cells joined by '|'.
inline QStringList recordsTable(const TForm1& form) {
  const QAbstractItemModel* model = form.TableofRecords->model();
  // The empty first cell stands over the number column, so the header line starts with '|'. Two
  // records give three lines.
  QStringList header{QString()};
  for (int column = 0; column < model->columnCount(); ++column) {
    header.append(model->headerData(column, Qt::Horizontal).toString());
  }
  QStringList rows{header.join(QLatin1Char('|'))};
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells{model->headerData(row, Qt::Vertical).toString()};
    for (int column = 0; column < model->columnCount(); ++column) {
      cells.append(model->index(row, column).data().toString());
    }
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

// Grey 127 is dark, 128 is not.
inline bool isDark(QRgb pixel) {
  return qGray(pixel) < 128;
}

}  // namespace vkn::testing
