// The window system the game asks Qt for, by the desktop session.
#include <QtTest>

#include "PlatformChoice.h"

// Checks the choice of window system in two ways: as a plain function of session values, and
// through its effect on the process environment. The table rows feed vkn::preferredPlatform a
// made-up session and a Qt version, so those cases depend neither on the desktop nor on the Qt
// running the test. The last test builds real PlatformChoice objects instead, so the variables
// must be set before each one is constructed.
class PlatformChoiceTest : public QObject {
  Q_OBJECT
 private slots:
  void preferredPlatform_data() {
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("currentDesktop");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QByteArray>("preferred");
    // An empty expected value means that no platform is preferred and Qt decides.
    const QByteArray qtOwn;
    QTest::newRow("GNOME, Wayland, Qt 6.4: XWayland")
        << QByteArray() << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0")
        << "6.4.2" << QByteArray("xcb");
    QTest::newRow("Ubuntu's GNOME, Qt 6.4: XWayland")
        << QByteArray() << QByteArray("wayland") << QByteArray("ubuntu:GNOME") << QByteArray(":0")
        << "6.4.2" << QByteArray("xcb");
    // The desktop variable is a colon-separated list, and here GNOME is its second entry. With
    // 6.7.3 against 6.8.2 in the next row, the two rows enclose the version where the answer
    // changes.
    QTest::newRow("GNOME Classic, Qt 6.7: XWayland")
        << QByteArray() << QByteArray("wayland") << QByteArray("GNOME-Classic:GNOME")
        << QByteArray(":1") << "6.7.3" << QByteArray("xcb");
    QTest::newRow("GNOME, Qt 6.8 tells modality: its own choice")
        << QByteArray() << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0")
        << "6.8.2" << qtOwn;
    QTest::newRow("GNOME without XWayland: its own choice")
        << QByteArray() << QByteArray("wayland") << QByteArray("GNOME") << QByteArray() << "6.4.2"
        << qtOwn;
    QTest::newRow("the user's choice stands")
        << QByteArray("wayland") << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0")
        << "6.4.2" << qtOwn;
    QTest::newRow("GNOME on X: its own choice")
        << QByteArray() << QByteArray("x11") << QByteArray("GNOME") << QByteArray(":0") << "6.4.2"
        << qtOwn;
    QTest::newRow("Plasma, Wayland: its own choice")
        << QByteArray() << QByteArray("wayland") << QByteArray("KDE") << QByteArray(":0") << "6.4.2"
        << qtOwn;
    QTest::newRow("sway: its own choice")
        << QByteArray() << QByteArray("wayland") << QByteArray("sway") << QByteArray(":0")
        << "6.4.2" << qtOwn;
    // A plain substring search would wrongly match this one; an entry has to equal GNOME as a
    // whole.
    QTest::newRow("a name that only contains GNOME: its own choice")
        << QByteArray() << QByteArray("wayland") << QByteArray("NotGNOME") << QByteArray(":0")
        << "6.4.2" << qtOwn;
  }
  void preferredPlatform() {
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, currentDesktop);
    QFETCH(QByteArray, display);
    QFETCH(QString, qt);
    QFETCH(QByteArray, preferred);
    // All four members are given as byte arrays, so a swapped order would still compile and only
    // fail rows.
    const vkn::DesktopSession session{qpaPlatform, sessionType, currentDesktop, display};
    QCOMPARE(vkn::preferredPlatform(session, QVersionNumber::fromString(qt)), preferred);
  }

  // The choice is Qt's to read while the application is made, and gone
  // after; a choice of the user's stays as it was.
  void askedOnlyUntilDone() {
#ifndef Q_OS_LINUX
    QSKIP("the choice is made on Linux only");
#endif
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    qputenv("DISPLAY", ":0");
    // A value inherited from the caller would count as the user's choice and hide the one under
    // test.
    qunsetenv("QT_QPA_PLATFORM");
    {
      vkn::PlatformChoice choice;
      // This goes by the Qt running the test, so one run covers just one of the branches.
      if (QLibraryInfo::version() < QVersionNumber(6, 8)) {
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
      } else {
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
      }
      choice.done();
      QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
    // Set before construction, this plays the user's own choice, which done() must leave in place.
    qputenv("QT_QPA_PLATFORM", "wayland");
    vkn::PlatformChoice choice;
    choice.done();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
  }
};

// No application object is made, so Qt does not pick a platform before the test changes the
// variables.
QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "tst_platformchoice.moc"
