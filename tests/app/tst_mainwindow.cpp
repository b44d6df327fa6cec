// The main window right after start-up: layout, texts, menu, pictures, focus
// order and the empty board.
#include <QDirIterator>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include "GameWindow.h"
#include "MainWindowLayout.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

// A line of the window's own texts as the font draws it: what a control
// with this font paints, glyph for glyph, whatever family name it reports.
QImage drawn(const QFont& font) {
  const QString sample = QStringLiteral("Игрок 1 0:0 ВельмоКрестикиНолики Xx0 ёЁйЙ");
  const QFontMetrics metrics(font);
  // The 8 spare pixels leave a margin of 4 on each side of the text: it starts at x = 4, with its
  // baseline at 4 plus the ascent.
  QImage image(metrics.horizontalAdvance(sample) + 8, metrics.height() + 8, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels: without the fill, two drawings of the same glyphs
  // could compare as different.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(4, 4 + metrics.ascent()), sample);
  return image;
}

// The size is set in pixels, not points, so that the screen's resolution does not come into the
// comparison.
QFont verdanaAsked(int pixelSize) {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(pixelSize);
  return font;
}

// The control draws what a font asking for "Verdana" at that size draws:
// Verdana where it is installed, else the system's stand-in for it.
void verifyDrawnAsVerdana(const QWidget* control, int pixelSize) {
  // A failed check in this helper returns from the helper alone: the test is marked as failed, but
  // its caller goes on with the next control.
  QCOMPARE(control->font().pixelSize(), pixelSize);
  QVERIFY2(drawn(control->font()) == drawn(verdanaAsked(pixelSize)),
           qPrintable(QStringLiteral("%1 draws %2, Verdana is drawn as %3")
                          .arg(control->objectName(), QFontInfo(control->font()).family(),
                               QFontInfo(verdanaAsked(pixelSize)).family())));
}

#ifndef Q_OS_WIN
// A font configuration of two DejaVu faces in which DejaVu Serif is renamed
// "Verdana" as it is read: a desktop where Verdana is installed, whose
// glyphs differ from the usual stand-in's. No cache folder: nothing is
// written, the two files are read at each start.
bool writeVerdanaInstalledConfig(const QString& folder) {
  QString sans;
  QString serif;
  // The pattern also matches bold, condensed and mono faces, such as DejaVuSans-Bold.ttf, so the
  // exact file names are compared below.
  for (QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("DejaVuS*.ttf")},
                       QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (it.fileName() == QLatin1String("DejaVuSans.ttf")) {
      sans = path;
    } else if (it.fileName() == QLatin1String("DejaVuSerif.ttf")) {
      serif = path;
    }
  }
  if (sans.isEmpty() || serif.isEmpty()) {
    return false;
  }
  QFile config(folder + QStringLiteral("/fonts.conf"));
  if (!config.open(QIODevice::WriteOnly)) {
    return false;
  }
  // The folder takes the place of %1 as the only font directory, so a program under this
  // configuration sees the two linked faces and none of the system's others.
  config.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>%1</dir>
  <match target="scan">
    <test name="family"><string>DejaVu Serif</string></test>
    <edit name="family" mode="assign" binding="same"><string>Verdana</string></edit>
  </match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
</fontconfig>
)")
                   .arg(folder)
                   .toUtf8());
  // The links go into the folder that the configuration names, which must not hold files of these
  // names yet, as QFile::link does not overwrite. A link that cannot be made counts as a failure,
  // like a missing font.
  return QFile::link(sans, folder + QStringLiteral("/sans.ttf")) &&
         QFile::link(serif, folder + QStringLiteral("/serif.ttf"));
}
#endif

// Marks the child process that installedVerdanaIsDrawn starts. Its presence alone counts, not its
// value: with it set, the test does the drawing checks instead of starting a child again.
constexpr char VerdanaInstalledVariable[] = "VKN_TEST_VERDANA_INSTALLED";

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Each test, and each row, that looks at the window builds a GameWindow of
// its own, so no mark, resize or font change carries over to the next.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("readOnly");
    const int center = Qt::AlignHCenter;
    QTest::newRow("EditScore") << "EditScore" << layout::EditScoreBounds << "0:0" << 16 << center
                               << true;
    QTest::newRow("Player1") << "Player1" << layout::Player1Bounds << "Игрок 1" << 13
                             << int(Qt::AlignRight) << false;
    QTest::newRow("Player2") << "Player2" << layout::Player2Bounds << "Игрок 2" << 13
                             << int(Qt::AlignLeft) << false;
    // The last column means nothing for the two labels: controls() reads it only for line edits.
    QTest::newRow("Label1") << "Label1" << layout::Label1Bounds << "Игрок 1" << 21 << center
                            << true;
    QTest::newRow("Label2") << "Label2" << layout::Label2Bounds << "Игрок 2" << 21 << center
                            << true;
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(int, fontHeight);
    QFETCH(int, alignment);
    QFETCH(bool, readOnly);
    GameWindow window;
    auto* control = window.base->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), bounds);
    verifyDrawnAsVerdana(control, fontHeight);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      QCOMPARE(edit->text(), text);
      // alignment() also carries the vertical flags, such as AlignVCenter, so they are masked off
      // before the horizontal part is compared.
      QCOMPARE(int(edit->alignment() & Qt::AlignHorizontal_Mask), alignment);
      QCOMPARE(edit->isReadOnly(), readOnly);
      QCOMPARE(edit->maxLength(), 32767);  // Qt's largest: no limit of our own
    } else {
      auto* label = qobject_cast<QLabel*>(control);
      QVERIFY(label);
      QCOMPARE(label->text(), text);
      QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    }
  }

  void windowAndOtherControls() {
    GameWindow window;
    QCOMPARE(window.base->windowTitle(), QStringLiteral("ВельмоКрестикиНолики"));
    // The central widget is measured, not the window, whose height also takes in the menu bar.
    QCOMPARE(window.base->centralWidget()->size(),
             QSize(layout::ClientWidth, layout::ClientHeight));
    verifyDrawnAsVerdana(window.base.get(), 16);
    QCOMPARE(window.find<QWidget>("Image3")->geometry(), layout::Image3Bounds);
    QCOMPARE(window.find<QWidget>("Image1")->geometry(), layout::Image1Bounds);
    QCOMPARE(window.find<QWidget>("Image2")->geometry(), layout::Image2Bounds);
    auto* trophy = window.find<QPushButton>("BitBtn10");
    QCOMPARE(trophy->geometry(), layout::BitBtn10Bounds);
    QVERIFY(trophy->text().isEmpty());
    QVERIFY(!trophy->icon().isNull());
    auto* strip = window.find<QWidget>("Panel1");
    QCOMPARE(strip->geometry(), layout::Panel1Bounds);
    // grab() paints the strip into a pixmap, so this reads the colour really drawn, not the one a
    // palette or style sheet asks for.
    QCOMPARE(strip->grab().toImage().pixelColor(200, 2), QColor(Qt::yellow));
    QCOMPARE(shownPicture(window.find<QLabel>("Image1")), 4);
    QCOMPARE(shownPicture(window.find<QLabel>("Image2")), 4);
    QCOMPARE(window.find<QLabel>("Image1")->pixmap().size(), QSize(100, 100));
    QVERIFY(!window.form1->isVisible());

    // The layout's places hold together: every control inside the client
    // area, and no two overlapping.
    const QRect client(0, 0, layout::ClientWidth, layout::ClientHeight);
    const QStringList controls = {"Panel1",  "Label1", "Label2", "EditScore", "Player1",
                                  "Player2", "Image1", "Image2", "BitBtn10",  "Image3"};
    for (const QString& name : controls) {
      const QRect bounds = window.find<QWidget>(qPrintable(name))->geometry();
      QVERIFY2(client.contains(bounds), qPrintable(name));
      // Every pair is tried from both sides, and a control is excused only from itself. Controls
      // that merely touch pass: a QRect at x = 0 of width 10 ends at pixel 9 and does not
      // intersect one that starts at 10.
      for (const QString& other : controls) {
        QVERIFY2(other == name ||
                     !bounds.intersects(window.find<QWidget>(qPrintable(other))->geometry()),
                 qPrintable(name + QStringLiteral(" overlaps ") + other));
      }
    }

    // Nothing is anchored: a larger window leaves every control where it was.
    window.base->resize(700, 900);
    QCOMPARE(window.find<QWidget>("Image3")->geometry(), layout::Image3Bounds);
    QCOMPARE(trophy->geometry(), layout::BitBtn10Bounds);
  }

  // Verdana is the main window's alone: the records window, and a message
  // box or anything else made after it, keep the desktop's font, and the
  // application reads the desktop's font anew when the desktop's theme
  // changes.
  void desktopFontKeptOutsideTheMainWindow() {
    // Taken before the window exists, so that a font set for the whole application while it is
    // built would show up below.
    const QFont desktop = QApplication::font();
    QCOMPARE(desktop, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    GameWindow window;
    QCOMPARE(QApplication::font(), desktop);
    QCOMPARE(window.form1->TableofRecords->font(), desktop);
    // A widget without a parent takes the application's font, as a message box made later would.
    QCOMPARE(QWidget().font(), desktop);
    verifyDrawnAsVerdana(window.find<QWidget>("Player1"), 13);

    // Courier plays the part of an outdated application font: if the theme change were ignored,
    // the comparison after it would still find Courier.
    QGuiApplication::setFont(QFont(QStringLiteral("Courier"), 30));  // read before a change
    QEvent themeChange(QEvent::ThemeChange);
    // sendEvent delivers the event before it returns, so the fonts can be compared at once.
    QApplication::sendEvent(window.base.get(), &themeChange);
    QCOMPARE(QApplication::font(), desktop);
    verifyDrawnAsVerdana(window.base.get(), 16);
    // A new application font is passed on to existing widgets, so the window and a control in it
    // are both checked again for Verdana.
    verifyDrawnAsVerdana(window.find<QWidget>("Player1"), 13);
  }

  // Where Verdana is installed, the window draws Verdana itself, not the
  // stand-in of a desktop without it: run again in a child under a font
  // configuration that has a "Verdana" unlike DejaVu Sans.
  void installedVerdanaIsDrawn() {
    // This branch runs in the child. The family being known shows that the font configuration made
    // by the parent was taken up.
    if (qEnvironmentVariableIsSet(VerdanaInstalledVariable)) {
      QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Verdana")));
      QFont standIn(QStringLiteral("DejaVu Sans"));
      standIn.setPixelSize(16);
      QVERIFY(drawn(verdanaAsked(16)) != drawn(standIn));
      GameWindow window;
      verifyDrawnAsVerdana(window.base.get(), 16);
      // The first entry spells out std::pair because the list takes its element type from it; the
      // shorter entries are converted to that type.
      for (auto [name, pixelSize] : {std::pair{"EditScore", 16},
                                     {"Player1", 13},
                                     {"Player2", 13},
                                     {"Label1", 21},
                                     {"Label2", 21}}) {
        verifyDrawnAsVerdana(window.find<QWidget>(name), pixelSize);
      }
      return;
    }
#ifdef Q_OS_WIN
    QSKIP("fonts are not configured through fontconfig here");
#else
    // The folder is deleted when this object goes out of scope, so it has to outlive the child,
    // which reads its fonts from there.
    QTemporaryDir fonts;
    if (!writeVerdanaInstalledConfig(fonts.path())) {
      QSKIP("DejaVu Sans and DejaVu Serif (fonts-dejavu-core) are not both installed");
    }
    QProcess child;
    // setProcessEnvironment replaces the child's whole environment, so the additions are made to a
    // copy of the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(VerdanaInstalledVariable), QStringLiteral("1"));
    // The child uses the same platform plugin as this process, even if that was chosen by an
    // option on the command line.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    // fontconfig reads the file named here in place of the system's configuration. It does so as a
    // program sets up its fonts, hence a new process.
    environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                       fonts.path() + QStringLiteral("/fonts.conf"));
    child.setProcessEnvironment(environment);
    // With both channels merged, readAll() also returns what the child wrote to its error output,
    // for the failure message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A test function's name as an argument makes Qt Test run that function alone.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("installedVerdanaIsDrawn")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // The exit code has a meaning only after a normal exit, so the kind of exit is looked at
    // first.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // A skipped test also exits with 0, so the output is searched as well: a child that skipped
    // has drawn nothing.
    QVERIFY2(!output.contains("SKIP"), output.constData());
#endif
  }

  void menu_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");
    QTest::newRow("MenuItem1") << "MenuItem1"
                               << "Программа" << false;
    QTest::newRow("MenuItem11") << "MenuItem11"
                                << "Выход" << false;
    QTest::newRow("MenuItem2") << "MenuItem2"
                               << "Настройки" << false;
    QTest::newRow("MenuItem21") << "MenuItem21"
                                << "первым ходит" << false;
    QTest::newRow("MenuItem211") << "MenuItem211"
                                 << "Игрок 1" << true;
    QTest::newRow("MenuItem212") << "MenuItem212"
                                 << "Игрок 2" << false;
    QTest::newRow("MenuItem22") << "MenuItem22"
                                << "соперник" << false;
    QTest::newRow("MenuItem221") << "MenuItem221"
                                 << "друг" << true;
    QTest::newRow("MenuItem222") << "MenuItem222"
                                 << "вельмотрон" << false;
    // Ticked although the friend is the opponent at the start: the character keeps a tick of its
    // own beside that of MenuItem221 or MenuItem222.
    QTest::newRow("MenuItem2221") << "MenuItem2221"
                                  << "Пухтик" << true;
    QTest::newRow("MenuItem2222") << "MenuItem2222"
                                  << "Тигрёша" << false;
    QTest::newRow("MenuItem2223") << "MenuItem2223"
                                  << "Лёва" << false;
    QTest::newRow("MenuItem2224") << "MenuItem2224"
                                  << "Ляля" << false;
    QTest::newRow("MenuItem23") << "MenuItem23"
                                << "сбросить рекорды" << false;
    QTest::newRow("MenuItem3") << "MenuItem3"
                               << "Справка" << false;
    QTest::newRow("MenuItem31") << "MenuItem31"
                                << "О программе" << false;
  }
  void menu() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, checked);
    GameWindow window;
    QAction* action = window.base->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->isChecked(), checked);
    QVERIFY(action->shortcut().isEmpty());
    // In an action's text a single & marks the next letter as its Alt key, so none may stand in a
    // caption.
    QVERIFY(!action->text().contains(QLatin1Char('&')));
    const bool hasIcon = name == QLatin1String("MenuItem11") || name == QLatin1String("MenuItem31");
    // Compares two booleans, so an icon on any other row fails the test just as a missing one on
    // these two does.
    QCOMPARE(!action->icon().isNull(), hasIcon);
  }

  void tabOrderCycles() {
    GameWindow window;
    // The focus starts in EditScore, the last of the cycle, so the first Tab wraps round to
    // Player1. The fifth arrives there again, which shows that the cycle is closed.
    const QStringList expected = {"Player1", "Player2", "BitBtn10", "EditScore", "Player1"};
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EditScore"));
    for (const QString& name : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    for (const char* never : {"Panel1", "Label1", "Label2", "Image1", "Image2", "Image3"}) {
      QCOMPARE(window.find<QWidget>(never)->focusPolicy(), Qt::NoFocus);
    }
  }

  void emptyBoardAndDefaults() {
    GameWindow window;
    const QImage board = window.boardPixels();
    QCOMPARE(board.size(), QSize(300, 300));
    // Samples every third pixel, from 3 to 294, along the four edges and the four inner lines at
    // 100 and 200, which part the 300 pixels into three cells each way.
    for (int i = 3; i < 297; i += 3) {
      QVERIFY(isDark(board.pixel(0, i)) && isDark(board.pixel(299, i)));
      QVERIFY(isDark(board.pixel(i, 0)) && isDark(board.pixel(i, 299)));
      QVERIFY(isDark(board.pixel(100, i)) && isDark(board.pixel(200, i)));
      QVERIFY(isDark(board.pixel(i, 100)) && isDark(board.pixel(i, 200)));
    }
    for (int cell = 1; cell <= 9; ++cell) {
      const Rect r = cellGeometry(cell).clearing;
      // Stays two pixels inside the clearing on each side and looks at every second pixel both
      // ways.
      for (int y = r.y1 + 2; y < r.y2 - 2; y += 2) {
        for (int x = r.x1 + 2; x < r.x2 - 2; x += 2) {
          QVERIFY2(board.pixel(x, y) == qRgb(255, 255, 255), "cell not white");
        }
      }
    }
    const GameState& state = window.state();
    QCOMPARE(state.boardText(), std::string("---------"));
    // These defaults have to agree with the items that menu_data expects ticked: MenuItem211,
    // MenuItem221 and MenuItem2221.
    QVERIFY(state.Player1Turn && state.FriendMode);
    QCOMPARE(state.Level, 1);
    QCOMPARE(state.Score1 + state.Score2, 0);
    QCOMPARE(state.LevelThreshold, DefaultLevelThresholds);
    QVERIFY(state.boardEmpty());
  }

  void placeMark() {
    GameWindow window;
    Game& game = window.base->game();
    game.PlaceMark(5, Mark1);
    // Cells count from 1, so cell 5 is the fifth character of the text, at index 4, while Occupied
    // is indexed by the cell number itself.
    QCOMPARE(window.boardText(), std::string("----X----"));
    QVERIFY(window.state().Occupied[5]);
    QVERIFY(!window.state().Player1Turn);
    game.PlaceMark(9, Mark2);
    QVERIFY(window.state().Player1Turn);
    game.PlaceMark(1, Mark2);  // the turn follows the mark, not the old turn
    // Two second marks in a row both leave the turn with player 1; a turn simply flipped by each
    // mark would be player 2's here.
    QVERIFY(window.state().Player1Turn);
    const QImage board = window.boardPixels();
    bool inked = false;
    // The square from 110 to 189 keeps ten pixels away from the lines at 100 and 200, so that a
    // dark pixel found in it comes from the mark and not from the grid.
    for (int y = 110; y < 190; ++y) {
      for (int x = 110; x < 190; ++x) {
        inked = inked || isDark(board.pixel(x, y));
      }
    }
    QVERIFY2(inked, "the X is drawn in cell 5");
  }

  void closingEndsTheProgramWithZero() {
    GameWindow window;
    // The timer fires only once exec() below runs, so the window closes inside the event loop that
    // its closing has to end.
    QTimer::singleShot(0, window.base.get(), &QWidget::close);
    // Should closing fail to end the event loop, this ends it with another
    // code, and the test fails at once instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(60000);
    // exec() returns the code the loop was ended with: 0 when the closed window ends it, 99 when
    // the watchdog does.
    QCOMPARE(QApplication::exec(), 0);
  }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
