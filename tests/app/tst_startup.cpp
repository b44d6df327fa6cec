// What the program sets for the whole application before its windows come:
// its name and icon, and nothing of the desktop's look.
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include "Startup.h"

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void desktopLookIsKept() {
    // A desktop whose style is not Qt's default one, with a dark scheme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    const QString style = QApplication::style()->name();

    vkn::prepareApplication();

    QCOMPARE(QApplication::style()->name(), style);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0xee, 0xee, 0xee));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("ВельмоКрестикиНолики"));
    QVERIFY(!QApplication::windowIcon().isNull());
  }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
