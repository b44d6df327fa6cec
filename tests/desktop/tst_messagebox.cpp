// The real message box, as the game shows it: every character of its text is
// on the screen, whatever the text's words, and the text stays as given.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "QtDesktop.h"

using namespace vkn;

namespace {

// What the user saw of a message box.
struct Shown {
  QString boxText;
  QString labelText;
  QImage firstSight;  // the text's area, as far as it lies inside the box
  QImage atRest;      // the same once the box has handled what it posted itself
  int layoutRequestsAtRest = 0;
  QFont font;
  QColor paper;
  QColor ink;
  int lineSpacing = 0;
  bool appeared = false;
};

// Counts a widget's layout requests.
class LayoutRequests : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::LayoutRequest ? 1 : 0;
    return false;
  }
};

QLabel* textLabel(const QMessageBox* box) {
  return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QImage textArea(QMessageBox* box) {
  return box->grab(textLabel(box)->geometry() & box->rect()).toImage();
}

// Shows text in the game's message box and notes what is shown when it comes
// up and once it has come to rest (the events it had posted itself, such as
// its layout requests, have all been handled), then closes it with its OK
// button. A box that has not gone within a minute is closed.
Shown showAndLook(const QString& text) {
  Shown shown;
  LayoutRequests layoutRequests;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    const QLabel* label = box ? textLabel(box) : nullptr;
    if (label == nullptr || !box->isVisible() || shown.appeared) {
      return;
    }
    shown.appeared = true;
    shown.boxText = box->text();
    shown.labelText = label->text();
    shown.firstSight = textArea(box);
    shown.font = label->font();
    shown.paper = label->palette().color(QPalette::Window);
    shown.ink = label->palette().color(QPalette::WindowText);
    shown.lineSpacing = QFontMetrics(label->font()).lineSpacing();
    box->installEventFilter(&layoutRequests);
    look.stop();
    // A zero timer fires once the events posted before it are handled: the
    // box is at rest then, and should post no more layout requests after.
    QTimer::singleShot(0, box, [&shown, &layoutRequests, box] {
      shown.atRest = textArea(box);
      layoutRequests.count = 0;
      QTimer::singleShot(0, box, [&shown, &layoutRequests, box] {
        shown.layoutRequestsAtRest = layoutRequests.count;
        box->button(QMessageBox::Ok)->click();
      });
    });
  });
  look.start();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    }
  });
  watchdog.start(60000);
  QtDesktop desktop;
  desktop.showMessage(nullptr, text);
  return shown;
}

// How much ink an image holds: how far its pixels are from the paper, summed.
double inkOf(const QImage& image, const QColor& paper) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int paperGray = qGray(paper.rgb());
  double ink = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      ink += std::abs(qGray(line[x]) - paperGray);
    }
  }
  return ink;
}

// The ink of the whole text, each of its lines drawn unbroken: what the box
// must show, wherever it breaks the lines.
double inkOfWholeText(const Shown& shown, const QString& text, qreal devicePixelRatio) {
  const QStringList lines = text.split(u'\n');
  const QFontMetrics metrics(shown.font);
  int width = 0;
  for (const QString& line : lines) {
    width = std::max(width, metrics.horizontalAdvance(line));
  }
  QImage image(QSize(width + 20, int(lines.size()) * shown.lineSpacing + 20) * devicePixelRatio,
               QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(shown.paper);
  QPainter painter(&image);
  painter.setFont(shown.font);
  painter.setPen(shown.ink);
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(QPoint(10, 10 + i * shown.lineSpacing + metrics.ascent()), lines[i]);
  }
  painter.end();
  return inkOf(image, shown.paper);
}

QString repeated(const QString& part, int times) {
  QString text;
  for (int i = 0; i < times; ++i) {
    text += part;
  }
  return text;
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void wholeTextIsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");  // the lines the text takes, or 0 when the box decides
    QString cyrillic;
    for (int i = 0; i < 200; ++i) {
      cyrillic += QChar(0x0430 + i % 32);
    }
    QTest::newRow("200 Cyrillic letters, no space")
        << QStringLiteral("Ура победил ") + cyrillic << 0;
    // A face, a family joined by zero-width joiners, a flag.
    const QString emoji = QString::fromUtf8(
        "\xF0\x9F\x98\x80"
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
        "\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA");
    QTest::newRow("emoji name") << QStringLiteral("Ура победил ") + repeated(emoji, 40) << 0;
    QTest::newRow("long name with spaces")
        << QStringLiteral("Ура победил ") + repeated(QStringLiteral("Вельмотрон Пухтикович "), 30)
        << 0;
    QTest::newRow("short name") << QStringLiteral("Ура победил Игрок 1") << 1;
    QTest::newRow("markup shown as typed") << QStringLiteral("Ура победил <b>Лёва</b>&amp;") << 1;
    QTest::newRow("About") << QStringLiteral(
                                  "ВельмоКрестикиНолики\n"
                                  "Автор: команда ВельмоКрестикиНолики\n"
                                  "Сайт https://velmo.example.org\n"
                                  "дата сборки 6 августа 2012")
                           << 4;
  }
  void wholeTextIsShown() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    const Shown shown = showAndLook(text);
    QVERIFY2(shown.appeared, "no message box came up");
    QVERIFY2(!shown.atRest.isNull(), "the message box went by itself");
    QCOMPARE(shown.boxText, text);
    QCOMPARE(shown.labelText, text);
    // The box settles: it does not lay itself out again and again.
    QCOMPARE(shown.layoutRequestsAtRest, 0);

    const double whole = inkOfWholeText(shown, text, shown.atRest.devicePixelRatio());
    QVERIFY(whole > 0);
    for (const QImage& seen : {shown.firstSight, shown.atRest}) {
      const double ink = inkOf(seen, shown.paper);
      QVERIFY2(std::abs(ink - whole) <= 0.06 * whole,
               qPrintable(QStringLiteral("%1% of the text's ink is in the box")
                              .arg(qRound(100 * ink / whole))));
    }
    if (lines > 0) {
      const double shownLines =
          double(shown.atRest.height()) / shown.atRest.devicePixelRatio() / shown.lineSpacing;
      QVERIFY2(std::abs(shownLines - lines) < 0.5,
               qPrintable(QStringLiteral("%1 lines shown").arg(shownLines)));
    }
  }
};

QTEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
