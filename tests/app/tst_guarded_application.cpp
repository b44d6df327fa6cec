// An error that escapes an event handler reaches a message box, and the
// program goes on.

#include <QPushButton>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "FakeDesktop.h"
#include "GuardedApplication.h"

// Throws out of a button's click handler on purpose and checks that the application object turns
// each exception into one message on the desktop it was given, then goes on delivering events. The
// test casts qApp to GuardedApplication, so main() has to build that class itself, where
// QTEST_MAIN would make a plain QApplication.
class GuardedApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void errorInAHandlerIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("runtime error") << 0 << QStringLiteral("нет места <b>на</b> диске");
    // The wording of bad_alloc is up to the standard library, so the row asks for it.
    QTest::newRow("out of memory") << 1 << QString::fromLatin1(std::bad_alloc().what());
    QTest::newRow("not an exception class") << 2 << QStringLiteral("unknown error");
  }

  void errorInAHandlerIsShownAndTheProgramGoesOn() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    vkn::testing::FakeDesktop desktop;
    static_cast<vkn::GuardedApplication*>(qApp)->setDesktop(&desktop);

    QPushButton button(QStringLiteral("бросить"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] {
      // Only the first click throws; the second just counts, so the message list must stay at one.
      if (++clicks == 1) {
        switch (kind) {
          case 0:
            throw std::runtime_error("нет места <b>на</b> диске");
          case 1:
            throw std::bad_alloc();
          default:
            throw 42;
        }
      }
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button, 60000));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(desktop.messages, QStringList{message});
    // The button and the loop still work: the next click is handled.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(desktop.messages.size(), 1);
    // The fake desktop is a local of this test, so the application has to let go of it before it
    // is destroyed.
    static_cast<vkn::GuardedApplication*>(qApp)->setDesktop(nullptr);
  }
};

int main(int argc, char** argv) {
  vkn::GuardedApplication app(argc, argv);
  GuardedApplicationTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_guarded_application.moc"
