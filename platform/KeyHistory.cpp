#include "KeyHistory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>

namespace vkn {

Q_LOGGING_CATEGORY(lcKeys, "vkn.keys", QtWarningMsg)

namespace {

// Longer than any repeat delay a desktop sets (X: 660 ms by default): a key
// still down by our account but quiet for this long was let go where we did
// not see it.
constexpr quint64 kLostReleaseMs = 1500;

}  // namespace

KeyHistory::KeyHistory(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

KeyHistory& KeyHistory::instance() {
  static QPointer<KeyHistory> history;
  if (history == nullptr) {
    history = new KeyHistory(QCoreApplication::instance());
  }
  return *history;
}

quint64 KeyHistory::repeatInterval() {
  const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
  return rate > 0 ? static_cast<quint64>(1000 / rate) : 40;
}

bool KeyHistory::judge(const QKeyEvent& press) const {
  if (press.isAutoRepeat()) {
    return true;
  }
  const quint64 at = press.timestamp();
  const auto key = keys_.constFind(press.key());
  if (at == 0 || key == keys_.constEnd()) {
    return false;
  }
  if (key->down) {
    return key->pressedAt != 0 && at <= key->pressedAt + kLostReleaseMs;
  }
  return key->releasedAt != 0 && at >= key->releasedAt && at - key->releasedAt <= repeatInterval();
}

bool KeyHistory::isRepeat(const QKeyEvent& press) const {
  if (&press == current_) {
    return currentIsRepeat_;
  }
  return judge(press);
}

void KeyHistory::ignoreRepeatsIn(QWidget* window) {
  ignoring_.insert(window);
  connect(window, &QObject::destroyed, this, [this, window] { ignoring_.remove(window); });
}

bool KeyHistory::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // A press comes to the native window first, then to the focused
      // widget, then, while ignored, to each of its parents: it is judged
      // once, at the widget.
      const auto* parent = qobject_cast<QWidget*>(watched);
      if (parent == nullptr) {
        return false;
      }
      const auto* press = static_cast<const QKeyEvent*>(event);
      const auto* receiver = qobject_cast<QWidget*>(currentReceiver_.data());
      const bool passedOn = press == current_ && receiver != nullptr && parent != nullptr &&
                            parent != receiver && parent->isAncestorOf(receiver);
      if (!passedOn) {
        current_ = press;
        currentReceiver_ = watched;
        currentIsRepeat_ = judge(*press);
        qCDebug(lcKeys, "press of key %#x at %llu in %s: %s", press->key(),
                static_cast<unsigned long long>(press->timestamp()),
                qPrintable(watched->objectName()), currentIsRepeat_ ? "repeat" : "real");
        Key& key = keys_[press->key()];
        key.down = true;
        key.pressedAt = press->timestamp();
      }
      if (currentIsRepeat_ && ignoring_.contains(parent->window())) {
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      const auto* release = static_cast<const QKeyEvent*>(event);
      Key& key = keys_[release->key()];
      key.down = false;
      key.releasedAt = release->timestamp();
      qCDebug(lcKeys, "release of key %#x at %llu in %s", release->key(),
              static_cast<unsigned long long>(release->timestamp()),
              qPrintable(watched->objectName()));
      return false;
    }
    case QEvent::ApplicationDeactivate:
      // Keys are let go in other programs unseen.
      for (Key& key : keys_) {
        key.down = false;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace vkn
