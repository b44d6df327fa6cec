#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>

class QKeyEvent;
class QWidget;

namespace vkn {

// What each key of the keyboard has done, as the application has seen it, to
// tell a key's real presses from the repeats of a key held down.
//
// Qt marks repeats with a flag, but it cannot always: under X a held key
// comes as press, release, press, release, ..., and Qt recognises a repeat
// only when the next press is already waiting as the release is read, which
// on a busy machine it often is not. So a press also counts as a repeat when
//  - it follows the key's last release within the platform's repeat
//    interval (a repeat's release and press carry one time), or
//  - the key is still down from its last press, seen somewhere in the
//    application (a release that went to no window of ours is taken for
//    lost once the key has been quiet for longer than any repeat delay).
// Under X the window system's own events are read too: a release the server
// sent but Qt never delivered (it went to a message box that Enter had just
// closed, on a busy machine) still lets the key go, and the next press is
// judged by its distance from that release.
// Events without a time (made by a program) are judged by the flag alone.
//
// Each judgement is logged in the category "vkn.keys" (debug, off unless
// QT_LOGGING_RULES turns it on).
//
// In a window that takes held keys for no answer (a message box closed by
// Enter), presses that are repeats are swallowed: a key that went down
// before the window came up never acts in it.
Q_DECLARE_LOGGING_CATEGORY(lcKeys)

class KeyHistory final : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  // The application's one history, made on first use; it watches every key
  // event of the application from then on.
  static KeyHistory& instance();

  // Whether a press is a repeat of a key held down. For the press being
  // delivered, the answer is the one given when it first arrived.
  bool isRepeat(const QKeyEvent& press) const;

  // Repeated presses delivered to window or its children are swallowed
  // while it lives.
  void ignoreRepeatsIn(QWidget* window);

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  explicit KeyHistory(QObject* parent);

  struct Key {
    bool down = false;
    quint64 pressedAt = 0;  // times of the window system, ms; 0: unknown
    quint64 releasedAt = 0;
    quint32 scanCode = 0;  // the window system's code of the key; 0: unknown
  };

  bool judge(const QKeyEvent& press) const;
  static quint64 repeatInterval();

  QHash<int, Key> keys_;
  // The latest releases of each key code as the window system sent them,
  // delivered by Qt or not, oldest first.
  QHash<quint32, QList<quint64>> sentReleases_;
  // The press being delivered: Qt passes a press that a widget ignores on to
  // its parents, and each delivery comes through here.
  const QKeyEvent* current_ = nullptr;
  QPointer<QObject> currentReceiver_;
  bool currentIsRepeat_ = false;
  QSet<QWidget*> ignoring_;
};

}  // namespace vkn
